/*
 * Takes sounds from the page to files and into another process, checking both the page's rows and
 * the store's files. The download fetches the C major loop, the first drag drops that very file,
 * and the key-matched drags compare their copy with it, so these steps build on one another. The
 * bulk job then moves to the tabla sounds and freezes the service to hold back the links while it
 * pauses the job. Steps set the play preferences and filters they need and wait until the page has
 * taken them on.
 */
#include "HarnessShellRoad.h"
#include "HarnessRoadParts.h"
#include "HarnessDesktop.h"
#include "PageDriver.h"
#include "ShellEditor.h"
#include "editor/LinuxFileDrag.h"
#include "store/CloudStore.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace HarnessRoadParts;

// The road's files: a download with its progress ring, the file dragged into another program,
// the C major loop's key-matched copy made on the first drag and dropped on the second, and a bulk job of chosen
// sounds paused while its links are on the way and resumed.

namespace
{
// Turns the ids into an array that can be pasted into a script: a and b become ["a", "b"], on one
// line.
juce::String idArray (const juce::StringArray& ids)
{
    juce::Array<juce::var> array;
    for (const auto& id : ids)
        array.add (id);
    return juce::JSON::toString (juce::var (array), true);
}

juce::String uriOf (const juce::File& file)
{
    return juce::URL (file).toString (false);
}
} // namespace

// Answers the lines that the drop target printed. A row that is not on screen gives an empty list
// too; its failed check tells that case from a drag that dropped nothing.
juce::StringArray RoadHarness::dragRowToTarget (const juce::String& id, bool expectDrop)
{
    const auto name = rowOf (id) + " .sound-name";
    bool found = false;
    const auto from = editor->screenPoint (editor->exists (name) ? name : rowOf (id), found, editor->exists (name) ? 0.5 : 0.3, 0.5);

    if (! report.check ("the row of " + id + " is on screen to be dragged", found))
        return {};

    return dropTarget.dragFrom (from, expectDrop, editor->page());
}

bool RoadHarness::downloadWithRing()
{
    section ("4. the row's download button: the progress ring, then downloaded");
    auto& store = program->getCloudStore();

    // The C major loop serves here because no step has played it so far: a played sound is
    // downloaded automatically, and the button would have nothing to do.
    if (! report.check ("the loop is not downloaded yet", store.getDownloadedFile (chordsC) == juce::File()))
        return false;

    // Drops what earlier rings left in the record. The trailing true gives the script a plain
    // value to answer.
    evaluate ("(window.__road.rings = [], true)");

    if (! report.check ("the row's download button is clicked", editor->click (rowOf (chordsC) + " [data-role=row-download]")))
        return false;

    const bool done = waitPage ("document.querySelector(" + literal (rowOf (chordsC)) + ")?.dataset.downloaded === '1'",
                                "the row becomes downloaded", 60000);
    // Only this row's rings, as numbers, in the order in which the probe saw them change.
    const auto rings = juce::JSON::parse (evaluate ("window.__road.rings.filter(r => r.id === " + literal (chordsC) + ").map(r => Number(r.v))"));
    bool ringSeen = false, inRange = true;

    if (auto* values = rings.getArray())
        for (const auto& v : *values)
        {
            // One entry is enough to show that the ring appeared, which polling from here could
            // miss on a fast download. Each value must still be in range.
            ringSeen = true;
            inRange = inRange && (((double) v >= 0.0 && (double) v <= 1.0) || (double) v == -1.0);
        }

    report.check ("its progress ring showed while it downloaded, with data-progress -1 or 0..1", ringSeen && inRange, juce::JSON::toString (rings));
    report.check ("and the ring is gone once downloaded", evaluate ("!!document.querySelector(" + literal (rowOf (chordsC) + " [data-role=progress-ring]") + ")") == "false");

    const auto file = store.getDownloadedFile (chordsC);
    report.check ("the file is in the library folder", file.existsAsFile() && file.isAChildOf (store.getLibraryFolder()), file.getFullPathName());
    report.check ("in the pack's folder, under the catalogue's file name",
                  file.getFileName() == "Velvet Chords C 90.wav" && file.getFullPathName().contains ("Velvet Keys"), file.getFullPathName());
    // Four bars at 90 BPM: 10.67 s at 44.1 kHz.
    const auto length = wavLength (file);
    // Four bars of four beats are 16 beats; 16 * 60 / 90 is 10.667 s, or 470400 samples at 44.1
    // kHz. The 441 samples allowed are 10 ms.
    report.check ("it is a WAV of the loop's four bars", std::abs ((double) length - 4 * 4 * 60.0 / 90.0 * 44100.0) < 441.0, juce::String (length));

    if (done)
        shots ("downloaded");

    // Both are needed by the drags: the row must know of the download and the file must exist.
    return done && file.existsAsFile();
}

// A press carried out of a row must not leave the page's texts highlighted as a selection.
void RoadHarness::checkNoTextSelected()
{
    // No selection reads as an empty string, which comes back as JSON, hence the comparison with
    // two quote marks.
    const auto selected = evaluate ("String(window.getSelection())");
    report.check ("the drag leaves no text selected on the page", selected == "\"\"", selected);
}

bool RoadHarness::dragIntoOtherProgram()
{
    section ("5. the downloaded sound dragged into another program");

    // Unmatched: a drag of the file itself.
    if (evaluate ("document.querySelector('[data-role=play-sync]')?.checked") == "true")
        editor->click ("[data-role=play-sync]");

    // Step 3 turned sync on. The drag must wait until the preference is off, or a matched copy
    // could be offered in place of the file.
    waitPage ("window.velmoranthPage.userData.current()?.prefs.play.sync === false", "sync is off again", 5000);

    if (! startDropTarget())
        return false;

    const auto file = program->getCloudStore().getDownloadedFile (chordsC);
    const auto lines = dragRowToTarget (chordsC, true);
    // Compared line by line, so a second file or an action other than copy fails the check.
    const juce::StringArray expected { "actions copy", uriOf (file), "end" };
    checkNoTextSelected();
    return report.check ("the other program receives the file's path, offered as a copy", lines == expected,
                         "got " + lines.joinIntoString (" | ") + "; expected " + expected.joinIntoString (" | "));
}

bool RoadHarness::dragKeyMatchedCopy()
{
    section ("6. a key-matched copy: made on the first drag, dropped on the second");

    if (! startDropTarget())
        return false;

    const juce::String name = "Velvet Chords C 90";
    // From C to D is two semitones up: the copy is in D.
    chooseInSelect ("[data-role=play-key]", "D");

    if (evaluate ("document.querySelector('[data-role=play-match-key]')?.checked") != "true")
        report.check ("\"Match key\" is clicked", editor->click ("[data-role=play-match-key]"));

    // All three are checked together: with sync off the copy differs from the loop in key but not
    // in tempo, which the length check below relies on.
    if (! waitPage ("(p => p?.key === 'D' && p.matchKey === true && p.sync === false)(window.velmoranthPage.userData.current()?.prefs.play)",
                    "the play preferences hold key D, matched, without sync", 5000, "window.velmoranthPage.userData.current()?.prefs.play"))
        return false;

    // Cleared so that the waits below cannot be met by an older toast.
    evaluate ("(window.__road.toasts = [], true)");
    const auto first = dragRowToTarget (chordsC, false);
    // Nothing dropped can arrive as no lines at all or as one empty line.
    report.check ("the first drag drops nothing", first.isEmpty() || (first.size() == 1 && first[0].isEmpty()), first.joinIntoString (" | "));
    checkNoTextSelected();
    // The bytes are the curly quotes and the ellipsis. CharPointer_UTF8 is needed because a
    // juce::String made from a plain char pointer expects ASCII.
    waitPage ("window.__road.toasts.includes(" + literal (juce::String (juce::CharPointer_UTF8 ("Making a D copy of \xe2\x80\x9c")) + name + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d\xe2\x80\xa6"))) + ")",
                                                              "the toast \"Making a D copy of …\"", 10000, "window.__road.toasts");
    const auto ready = juce::String (juce::CharPointer_UTF8 ("Ready \xe2\x80\x94 drag \xe2\x80\x9c")) + name
                     + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d again to drop the D copy."));

    // Without this toast there is no copy to drop, so the second drag is not tried.
    if (! waitPage ("window.__road.toasts.includes(" + literal (ready) + ")", "then \"" + ready + "\"", 60000, "window.__road.toasts"))
        return false;

    shots ("copy-ready");
    const auto second = dragRowToTarget (chordsC, true);
    const auto original = program->getCloudStore().getDownloadedFile (chordsC);
    // Only an answer of three lines has a path in the middle. Otherwise the file stays empty and
    // the checks below fail without reading past the list.
    const auto copy = second.size() == 3 ? juce::File (juce::URL (second[1]).getLocalFile()) : juce::File();
    report.check ("the second drag drops one file, offered as a copy", second.size() == 3 && second[0] == "actions copy" && second[2] == "end",
                  second.joinIntoString (" | "));
    report.check ("the copy, not the original", copy != juce::File() && copy != original, copy.getFullPathName());
    // A change of key keeps the length. 4410 samples are a tenth of a second at 44.1 kHz, ten
    // times what the plain download was allowed.
    report.check ("which exists and is a WAV as long as the loop", copy.existsAsFile() && std::abs ((double) (wavLength (copy) - wavLength (original))) < 4410.0,
                  copy.getFullPathName() + ": " + juce::String (wavLength (copy)) + " samples");

    // Back to unmatched for the steps after.
    editor->click ("[data-role=play-match-key]");
    chooseInSelect ("[data-role=play-key]", "");
    // Stopped here as no later part of this step drags anything; run() stops it too, for the paths
    // that return early.
    stopDropTarget();
    return true;
}

bool RoadHarness::bulkJobPausedAndResumed()
{
    section ("7. chosen sounds downloaded as a job, paused while its links are on the way, resumed");
    auto& store = program->getCloudStore();

    // The filters cleared, a new search.
    chooseInSelect ("[data-role=filter-key]", "");
    // The 85 and 95 set in step 2 would hide the grooves at 80, 100 and 120.
    editor->typeInto ("[data-role=filter-bpm-min]", "");
    editor->typeInto ("[data-role=filter-bpm-max]", "");
    editor->typeInto ("[data-role=search]", "tabla");
    // The seven sounds are shared out: the grooves and Dha go into the job, Tin and Ge are played
    // one by one, and Na is only looked up.
    const juce::StringArray grooves { "Monsoon Tabla Groove 80", "Monsoon Tabla Groove 100", "Monsoon Tabla Groove 120" };
    const juce::StringArray strokes { "Monsoon Tabla Dha", "Monsoon Tabla Na", "Monsoon Tabla Tin", "Monsoon Tabla Ge" };
    auto all = grooves;
    all.addArray (strokes);

    if (! waitForNames (all, "\"tabla\" lists the seven tabla sounds"))
        return false;

    // Two more sounds fetched from the service on a click, for the figure (each is then
    // downloaded automatically, as the preferences' default has it).
    for (const auto* name : { "Monsoon Tabla Tin", "Monsoon Tabla Ge" })
    {
        const auto id = idOf (name);
        fetchedIds.add (id);

        // A sound that is already here would spoil a figure meant for fetched previews, so it is
        // passed over, as is a row that cannot be found or clicked.
        if (id.isEmpty() || program->getCloudStore().hasPlayableCopy (id) || ! clickRow (id))
            continue;

        const auto clicked = lastClickMs();
        const auto playing = "(b => b?.dataset.state === 'playing' && b.dataset.soundId === " + literal (id) + ")(document.querySelector('[data-role=player-bar]'))";

        if (report.check (juce::String ("a click plays ") + name + ", fetched from the service", editor->page().waitUntil (playing, 20000)))
            addFigure ("click to \"playing\", preview fetched from the catalogue service (ms)",
                       (double) juce::JSON::fromString (evaluate ("window.__road.player.find(p => p.state === 'playing' && p.id === " + literal (id) + ")?.t ?? 0")) - clicked);

        // Waits for the automatic download to finish, so that it is not still under way when the
        // service is frozen.
        editor->page().waitUntil ("document.querySelector(" + literal (rowOf (id)) + ")?.dataset.downloaded === '1'", 20000);
        // A second click on the playing row stops it before the next sound is tried.
        clickRow (id);
        editor->page().waitUntil ("document.querySelector('[data-role=player-bar]')?.dataset.state === 'idle'", 5000);
    }

    tablaNa = idOf ("Monsoon Tabla Na");
    tablaGroove80 = idOf ("Monsoon Tabla Groove 80");
    // None of these four was played above, so no automatic download has fetched them and the count
    // of downloaded files can start at 0.
    bulkIds = { tablaGroove80, idOf ("Monsoon Tabla Groove 100"), idOf ("Monsoon Tabla Groove 120"), idOf ("Monsoon Tabla Dha") };

    // Ctrl+click adds a row to the chosen set. Each one is seen as chosen before the next click,
    // so a missed click is reported under its own id.
    for (const auto& id : bulkIds)
        report.check ("Ctrl+click chooses the row of " + id, clickRow (id, true)
                          && editor->page().waitUntil ("document.querySelector(" + literal (rowOf (id)) + ")?.dataset.chosen === '1'", 5000));

    if (! waitPage ("!!document.querySelector('[data-role=chosen-bar] [data-role=chosen-download]')", "the chosen bar offers \"Download\""))
        return false;

    // The links cannot come while the service is frozen: the job waits for them.
    if (! report.check ("the service is frozen", catalogue.freeze(), catalogue.lastOutput()))
        return false;

    editor->click ("[data-role=chosen-bar] [data-role=chosen-download]");
    const juce::String job = "[data-role=downloads-panel] [data-role=job]";
    const bool listed = waitPage ("document.querySelector(" + literal (job) + ")?.dataset.status === 'Downloading'",
                                  "the downloads panel opens with the job downloading", 10000);
    report.check ("with 0 of 4 done", editor->text (job + " [data-role=job-progress]") == "0 / 4 sounds", editor->text (job + " [data-role=job-progress]"));

    // Without a listed job there is nothing to pause, but the step does not return yet: the
    // service is frozen and must be thawed first.
    if (listed)
    {
        report.check ("Pause is clicked", editor->click (job + " [data-role=job-pause]"));
        waitPage ("document.querySelector(" + literal (job) + ")?.dataset.status === 'Paused'", "the job is paused", 5000);
    }

    report.check ("the service answers again", catalogue.thaw(), catalogue.lastOutput());
    // The links that were asked for arrive now; a paused job must not act on them.
    HarnessDesktop::pump (3000);
    // Asks the store afresh at each call, so the same count serves for the paused job (0) and the
    // finished one (4).
    const auto downloadedCount = [&]
    {
        int n = 0;
        for (const auto& id : bulkIds)
            n += store.getDownloadedFile (id) != juce::File() ? 1 : 0;
        return n;
    };
    report.check ("the paused job stays paused once its links arrive", evaluate ("document.querySelector(" + literal (job) + ")?.dataset.status") == "\"Paused\"",
                  evaluate ("document.querySelector(" + literal (job) + ")?.dataset.status"));
    // The page's status alone would not show a download going on behind it, so the files are
    // counted as well.
    report.check ("and downloads nothing", downloadedCount() == 0, juce::String (downloadedCount()) + " downloaded");
    shots ("job-paused");

    // The return put off above happens here, after the thaw.
    if (! listed || ! report.check ("Resume is clicked", editor->click (job + " [data-role=job-resume]")))
        return false;

    const bool done = waitPage ("document.querySelector(" + literal (job) + ")?.dataset.status === 'Done'", "the resumed job reaches Done", 60000);
    report.check ("with 4 of 4 done", editor->text (job + " [data-role=job-progress]") == "4 / 4 sounds", editor->text (job + " [data-role=job-progress]"));
    report.check ("every chosen sound is in the library folder", downloadedCount() == 4, juce::String (downloadedCount()));
    // The ids are pasted in as an array, and every() holds only when each row is listed and marked
    // as downloaded.
    report.check ("and its row shows it downloaded",
                  editor->page().waitUntil (idArray (bulkIds) + ".every(id => document.querySelector('[data-role=sound-list] [data-role=sound-row][data-sound-id=\"' + id + '\"]')?.dataset.downloaded === '1')", 10000));
    shots ("job-done");

    // The panel closed and the chosen set cleared (Escape does both, one at a time).
    editor->pressKey ("Escape");
    editor->pressKey ("Escape");
    // Tells only whether the job reached Done; the other checks speak through the report.
    return done;
}

/*
 * Plays two situations against the running program and its page, clicking rows and comparing what
 * the page shows with what the processor and the store report. The first freezes the service
 * between two clicks; the second puts a new editor and new audio on a fresh processor while the
 * service is halted. Both lean on sound ids that earlier steps left in members. A full run of
 * either brings the service back, but the second ends with the editor and audio members empty. The
 * collected timings are then printed and saved as JSON without any check on them.
 */
#include "HarnessShellRoad.h"
#include "HarnessRoadParts.h"
#include "HarnessDesktop.h"
#include "PageDriver.h"
#include "ShellEditor.h"
#include "store/CloudStore.h"

#include <algorithm>
#include <iostream>

using namespace HarnessRoadParts;

// The road's last steps: a preview link that comes after a newer play must start nothing, and
// the offline library of a program started while the service is down; then the figures.

namespace
{
// Builds a script expression that yields true or false. With no player bar, b?.dataset gives
// undefined, the first comparison is false and && keeps b.dataset.soundId from being read.
juce::String playerIs (const juce::String& state, const juce::String& id)
{
    return "(b => b?.dataset.state === " + literal (state) + " && b.dataset.soundId === " + literal (id) + ")"
           "(document.querySelector('[data-role=player-bar]'))";
}
} // namespace

bool RoadHarness::lateLinkStartsNothing()
{
    section ("8. a \"missing\" preview whose link comes after a newer play starts nothing");
    auto& store = program->getCloudStore();

    // With an empty id the clicks and comparisons below would have no sound to aim at.
    if (! report.check ("the sounds of the step before are known", tablaNa.isNotEmpty() && tablaGroove80.isNotEmpty()))
        return false;

    // This is the premise of the step: only a sound with no local copy has to ask the service for
    // a link, and only that request can be overtaken.
    report.check ("the stroke has neither a file nor a preview here", store.getDownloadedFile (tablaNa) == juce::File() && ! store.hasPlayableCopy (tablaNa));
    report.check ("the groove is downloaded, so it plays at once", store.getDownloadedFile (tablaGroove80) != juce::File());
    program->stopPreview();
    // Starts from a bar that is not playing, so a playing state seen later comes from the clicks
    // made here.
    editor->page().waitUntil ("document.querySelector('[data-role=player-bar]')?.dataset.state !== 'playing'", 5000);

    // Frozen, the service holds the stroke's link request until the groove plays.
    if (! report.check ("the service is frozen", catalogue.freeze(), catalogue.lastOutput()))
        return false;

    // Clears the page's record so that the previews examined at the end belong to this step alone.
    // The trailing true gives the evaluation a plain value to return.
    evaluate ("(window.__road.previews = [], true)");
    clickRow (tablaNa);
    const bool asked = waitPage ("document.querySelector('[data-role=player-bar]')?.dataset.soundId === " + literal (tablaNa),
                                 "the stroke is clicked: the player bar names it while its link is awaited", 5000);
    // Leaves the stroke's request half a second to go out and be held before the newer click
    // follows.
    HarnessDesktop::pump (500);
    clickRow (tablaGroove80);
    const auto clicked = lastClickMs();
    const bool newer = waitPage (playerIs ("playing", tablaGroove80), "then the groove is clicked and plays", 10000);
    // Thawing must wait for the groove, or the stroke's link could come first and nothing would be
    // overtaken. A failed wait is kept in a flag instead of returning, so the service is not left
    // frozen.
    report.check ("the service answers again", catalogue.thaw(), catalogue.lastOutput());

    // The stroke's link arrives now; watched for three seconds.
    bool strokeSeen = false;
    const auto until = juce::Time::getMillisecondCounter() + 3000;

    while (juce::Time::getMillisecondCounter() < until)
    {
        // The flag stays set once raised: a stroke that shows up in one sample counts even if the
        // groove takes over again in the next.
        strokeSeen = strokeSeen || program->getPreviewState().id == tablaNa || store.isPreviewInFlight (tablaNa);
        HarnessDesktop::pump (20);
    }

    const auto state = program->getPreviewState();
    report.check ("the processor never took up the stroke", ! strokeSeen);
    // Two questions are needed: a finished fetch would leave a playable copy, a running one would
    // still be in flight.
    report.check ("and no fetch of its preview was made", ! store.hasPlayableCopy (tablaNa) && ! store.isPreviewInFlight (tablaNa));
    report.check ("the processor plays the groove", state.id == tablaGroove80 && state.playing, state.id);
    report.check ("the player bar still shows the groove playing", evaluate (playerIs ("playing", tablaGroove80)) == "true",
                  evaluate ("document.querySelector('[data-role=player-bar]')?.dataset"));
    // The page's own record complements the sampling above, which looks only about every 20 ms and
    // could miss a short-lived state.
    report.check ("no preview state of the stroke reached the page",
                  evaluate ("window.__road.previews.some(p => p.id === " + literal (tablaNa) + ")") == "false",
                  evaluate ("window.__road.previews.map(p => p.id + (p.playing ? ' playing' : '') + (p.loading ? ' loading' : ''))"));
    report.check ("no error was shown for it", editor->text ("[data-role=error-banner]") == "<none>" || editor->text ("[data-role=error-banner]").isEmpty(),
                  editor->text ("[data-role=error-banner]"));
    hears (clicked, 1000, "the groove");
    program->stopPreview();
    // The result covers the order of events and the stroke's silence; the other checks speak
    // through the report alone.
    return asked && newer && ! strokeSeen;
}

// Works out the expected list from the files the first program stored, then compares the restarted
// program's page with it. Returns whether the list appeared with the right number of rows; later
// failures are only reported.
bool RoadHarness::offlineLibrary()
{
    section ("9. the program started again while the service is stopped: the offline library");
    auto& store = program->getCloudStore();
    juce::StringArray downloaded;

    // These are candidates; the store decides which of them have a file. An id must not come from
    // two of the sources, since it would be counted twice and the row count expected below would
    // be one too high.
    auto known = juce::StringArray { chordsAm, chordsC, tablaNa };
    known.addArray (bulkIds);
    known.addArray (fetchedIds);

    for (const auto& id : known)
        if (id.isNotEmpty() && store.getDownloadedFile (id) != juce::File())
            downloaded.add (id);

    if (! report.check ("sounds were downloaded on the road", downloaded.size() > 0))
        return false;

    program->stopPreview();
    editor.reset();
    audio.reset();

    if (! report.check ("the service is stopped", catalogue.halt(), catalogue.lastOutput()))
        return false;

    // Another program: no cached account, the saved sign-in in the process's store.
    auto restarted = makeProcessor();
    audio = std::make_unique<HarnessAudio> (*restarted);
    audio->start();
    // Stays false when the editor does not open or the shell does not go offline; the clean-up at
    // the end runs in either case.
    bool shown = false;

    if (openEditor (*restarted)
        && report.check ("the shell goes offline", editor->waitForState ("offline", 40000), describePage()))
    {
        // The new page has a window object of its own, so the record must be laid out again. The
        // listener sits in the capture phase, ahead of handlers on the rows, and stores the time
        // in milliseconds since the epoch.
        evaluate ("(window.__road = { clicks: [], previews: [], player: [], toasts: [], rings: [] },"
                  " document.addEventListener('click', e => window.__road.clicks.push({ t: performance.timeOrigin + performance.now() }), true), true)");
        const juce::String list = "[data-role=offline-library] [data-role=sound-list]";
        // Only kind and number are awaited here: with three downloads the condition ends in length
        // === 3. Which sounds they are is compared next.
        shown = waitPage ("document.querySelector(" + literal (list) + ")?.dataset.kind === 'offline'"
                          " && document.querySelectorAll(" + literal (list + " [data-role=sound-row]") + ").length === " + juce::String (downloaded.size()),
                          "the offline library lists the " + juce::String (downloaded.size()) + " downloaded sounds", 20000);
        const auto ids = juce::JSON::parse (evaluate ("[...document.querySelectorAll(" + literal (list + " [data-role=sound-row]") + ")].map(r => r.dataset.soundId).sort()"));
        juce::StringArray listed, expected = downloaded;

        if (auto* array = ids.getArray())
            for (const auto& id : *array)
                listed.add (id.toString());

        // Both lists are sorted by the same JUCE rule, because the page's sort may order ids
        // differently. If the page gave no array, listed stays empty and the comparison fails, as
        // downloaded has at least one entry.
        listed.sort (false);
        expected.sort (false);
        report.check ("exactly the downloaded ones", listed == expected, listed.joinIntoString (",") + " / " + expected.joinIntoString (","));
        shots ("offline");

        const auto typed = editor->typeInto ("[data-role=offline-search]", "groove");
        report.check ("\"groove\" is typed into \"Search downloaded sounds\"", typed == "groove", typed);
        juce::StringArray grooves;

        // An id without a file must not raise the expected count: if only two of these three were
        // downloaded, the search has to leave two rows.
        for (const auto& id : { tablaGroove80, bulkIds[1], bulkIds[2] })
            if (downloaded.contains (id))
                grooves.add (id);

        report.check ("the search keeps the grooves",
                      editor->page().waitUntil ("document.querySelectorAll(" + literal (list + " [data-role=sound-row]") + ").length === " + juce::String (grooves.size()), 5000),
                      evaluate ("[...document.querySelectorAll(" + literal (list + " [data-role=sound-row]") + ")].map(r => r.dataset.soundId)"));

        // The search is still active, so the row to click is taken from the grooves it keeps.
        const auto pick = grooves.isEmpty() ? downloaded[0] : grooves[grooves.size() - 1];

        if (report.check ("a row is clicked", clickRow (pick)))
        {
            const auto clicked = lastClickMs();
            // The restarted processor is asked, not the first program, which is still alive with a
            // preview state of its own.
            report.check ("the processor plays it from the library",
                          HarnessDesktop::waitFor ([&] { return restarted->getPreviewState().id == pick && restarted->getPreviewState().playing; }, 10000),
                          restarted->getPreviewState().id);
            hears (clicked, 1500, "the offline sound");
            shots ("offline-playing");
        }
    }

    restarted->stopPreview();
    // Editor and audio were made on the local processor, which is destroyed on return, so they
    // have to go before it.
    editor.reset();
    audio.reset();
    report.check ("the service is served again", catalogue.serve(), catalogue.lastOutput());
    return shown;
}

void RoadHarness::printFigures()
{
    section ("figures (measured, never asserted)");
    auto json = std::make_unique<juce::DynamicObject>();
    double engineMedian = 0.0;
    // Takes a copy, so sorting leaves the figures in measured order for the JSON file. Values 4,
    // 1, 3 give 3; 4, 1, 3, 10 sort to 1, 3, 4, 10 and give 3.5; an empty list gives 0.
    const auto median = [] (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v.empty() ? 0.0 : (v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0);
    };

    // Needs a pass of its own, because the reference may stand anywhere among the figures and
    // every line below is compared with it.
    for (const auto& f : figures)
        if (f.name.startsWith ("reference: the engine"))
            engineMedian = median (f.values);

    for (const auto& f : figures)
    {
        const auto m = median (f.values);
        const auto [low, high] = std::minmax_element (f.values.begin(), f.values.end());
        juce::String line = "figure: " + f.name + ": median " + juce::String (m, 1) + " (n " + juce::String ((int) f.values.size())
                          + ", " + juce::String (*low, 1) + " to " + juce::String (*high, 1) + ")";

        // Zero means that there is no usable reference, and the ratio is left out instead of
        // dividing by it. A median of 30 against an engine median of 12 prints 2.50.
        if (engineMedian > 0.0)
            line << ", " << juce::String (m / engineMedian, 2) << " x the engine's start";

        line << "; audio block " << juce::String (HarnessAudio::blockMs(), 2) << " ms";
        std::cout << line << std::endl;

        juce::Array<juce::var> values;
        for (auto v : f.values)
            values.add (v);
        // The name is the key, so a second figure of the same name would replace the first in the
        // file.
        json->setProperty (f.name, values);
    }

    const auto file = artefacts.getChildFile ("road-figures.json");
    file.getParentDirectory().createDirectory();
    // The var takes over the object by reference counting; release() keeps the unique_ptr from
    // deleting it as well.
    file.replaceWithText (juce::JSON::toString (juce::var (json.release())));
}

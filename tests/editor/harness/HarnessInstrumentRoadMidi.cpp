/*
 * Plays a MIDI item and edits a sound through the real page, comparing what the page sent with
 * what the processor holds and what reached the disk or the other program. The steps build on one
 * another and must keep their order. midiItemPlays leaves its clip playing and its playMidi call
 * recorded, and pitchResendsClip reads that call as the first of two. editWithoutChange leaves its
 * dialog open and the file in editedCopy, and editedCopyDragged drags that file from the same
 * dialog.
 */
#include "HarnessInstrumentRoad.h"
#include "HarnessRoadParts.h"
#include "HarnessDesktop.h"
#include "PageDriver.h"
#include "ShellEditor.h"
#include "core/ProcessorTestAccess.h"
#include "editor/LinuxFileDrag.h"
#include "store/CloudStore.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace HarnessRoadParts;

// The MIDI page: an item played on the built-in piano, its playhead moving, the pitch changed
// while it plays; the edit dialog: a copy with no change, and that copy dragged into another
// program.

namespace
{
// The notes' pitches of a clip the page sent to playMidi: {"ppq", "notes": [[start, length, note, velocity]...]}.
juce::Array<int> pitchesOf (const juce::String& json)
{
    juce::Array<int> pitches;

    // Kept: the array belongs to the parsed value.
    const auto clip = juce::JSON::parse (json);

    // Anything without a "notes" array gives an empty list, so callers also check that the list is
    // not empty. A note [0, 1, 60, 100] adds 60.
    if (auto* notes = clip["notes"].getArray())
        for (const auto& n : *notes)
            pitches.add ((int) at (n, 2));

    return pitches;
}

// The same list from the processor's side, in the order of its events, so that it can be compared
// directly with the page's. No sequence gives an empty list.
juce::Array<int> pitchesOf (const std::shared_ptr<velmoranth::MidiSequence>& sequence)
{
    juce::Array<int> pitches;

    if (sequence != nullptr)
        for (const auto& e : sequence->events)
            pitches.add (e.note);

    return pitches;
}

juce::String joined (const juce::Array<int>& values)
{
    juce::StringArray texts;
    for (auto v : values)
        texts.add (juce::String (v));
    return texts.joinIntoString (",");
}

// Works on its own copy, so the caller's list stays as it was. Pitches stop at the MIDI range's
// ends: 60 up by 3 is 63, but 126 up by 3 is 127.
juce::Array<int> shifted (juce::Array<int> values, int by)
{
    for (auto& v : values)
        v = juce::jlimit (0, 127, v + by);
    return values;
}

// Used whole to count the items, and with an attribute selector added to pick out one of them.
const juce::String item = "[data-role=midi-page] [data-role=midi-item]";
} // namespace

// Goes from the sidebar to one item of pack 2, then checks that a single click reaches the
// processor, moves both playheads and is heard. The clip is left playing for the pitch step.
bool InstrumentRoad::midiItemPlays()
{
    section ("7. the MIDI page: an item plays on the piano and its playhead moves");
    // A preview still sounding would count as the piano in the audio check at the end.
    program->stopPreview();

    if (! report.check ("the sidebar's \"MIDI packs\" is clicked", editor->click ("[data-nav=midi]"))
        || ! waitPage ("!!document.querySelector('button.pack-card[data-pack=\"2\"]')", "the MIDI packs list shows Velvet Keys", 20000))
        return false;

    // The click's result is not checked; the waits that follow show whether it led anywhere.
    editor->click ("button.pack-card[data-pack=\"2\"]");

    // The card opens the pack's MIDI page, or the pack's page whose MIDI button does.
    editor->page().waitUntil ("!!document.querySelector('[data-role=midi-page]') || !!document.querySelector('[data-role=pack-midi]')", 20000);

    if (! editor->exists ("[data-role=midi-page]") && editor->exists ("[data-role=pack-midi]"))
        editor->click ("[data-role=pack-midi]");

    // The pack's id is checked along with the count, so another pack's page with five items does
    // not pass.
    if (! waitPage ("document.querySelector('[data-role=midi-page]')?.dataset.packId === '2' && document.querySelectorAll(" + literal (item) + ").length === 5",
                    "the pack's MIDI page lists its five MIDI files", 20000, "document.querySelector('[data-role=midi-count]')?.textContent"))
        return false;

    report.check ("with their count", editor->text ("[data-role=midi-count]") == "5 MIDI files", editor->text ("[data-role=midi-count]"));
    // The item is found by its text once and addressed by its id from then on. No match gives an
    // empty id, which ends the step below.
    const auto id = juce::JSON::fromString (evaluate ("[...document.querySelectorAll(" + literal (item) + ")].find(i => i.textContent.includes('Velvet Chords Am'))?.dataset.midiId ?? ''")).toString();

    if (! report.check ("the item \"Velvet Chords Am\" is there", id.isNotEmpty()))
        return false;

    const auto selector = item + "[data-midi-id=\"" + id + "\"]";
    // Makes this click's call the first one recorded, which both the count here and the indexes in
    // pitchResendsClip depend on.
    clearCalls();

    if (! report.check ("it is clicked", editor->click (selector)))
        return false;

    // Start of the stretch of audio examined below; sound from before the click is left out.
    const auto clicked = HarnessAudio::nowMs();
    const bool playing = waitPage ("document.querySelector(" + literal (selector) + ")?.dataset.playing === '1'", "it shows playing", 20000);
    report.check ("the page called playMidi once", callCount ("playMidi") == 1, evaluate ("window.__road.calls.filter(c => c.name === 'playMidi').map(c => c.params.slice(1))"));
    report.check ("the processor plays the clip", HarnessDesktop::waitFor ([&] { return program->getMidiClipState().playing; }, 5000));
    // Four bars of four beats make 16; the small tolerance is for a floating-point length.
    report.check ("of four bars", std::abs (program->getMidiClipState().lengthBeats - 16.0) < 0.001, juce::String (program->getMidiClipState().lengthBeats));
    waitPage ("document.querySelector('[data-role=piano-roll]')?.dataset.lengthBeats === '16'", "the piano roll spans its 16 beats", 5000,
              "document.querySelector('[data-role=piano-roll]')?.dataset.lengthBeats");

    // The playhead: the roll's beat and the processor's beat both move on.
    const auto rollBeat = [this] { return juce::JSON::fromString (evaluate ("document.querySelector('[data-role=piano-roll]')?.dataset.beat ?? ''")).toString(); };
    const auto beatBefore = rollBeat();
    const auto clipBefore = program->getMidiClipState().beat;
    // The message loop has to run in between, or the page could not report a new beat. The checks
    // after it ask only for a different beat, not for a larger one.
    HarnessDesktop::pump (800);
    const auto beatAfter = rollBeat();
    const auto clipAfter = program->getMidiClipState().beat;
    report.check ("the piano roll's playhead moves (data-beat)", beatBefore.isNotEmpty() && beatAfter.isNotEmpty() && beatAfter != beatBefore,
                  beatBefore + " -> " + beatAfter);
    report.check ("as the processor's clip moves on", clipAfter != clipBefore, juce::String (clipBefore, 3) + " -> " + juce::String (clipAfter, 3));
    const auto heard = audio->heardSince (clicked, HarnessAudio::nowMs());
    // More than half of the blocks must be audible: 51 of 100 pass, 50 do not. The strict
    // comparison also fails when no block was heard at all.
    report.check ("the piano sounds", heard.audibleBlocks * 2 > heard.blocks && heard.peak > 0.01f,
                  juce::String (heard.audibleBlocks) + " of " + juce::String (heard.blocks) + " blocks audible, peak " + juce::String (heard.peak, 3));
    shots ("midi-playing");
    return playing;
}

// Needs the clip from midiItemPlays still playing and the recorded calls not cleared since. It
// compares the pitches of the first and second playMidi calls with each other and with the
// processor's sequence, then puts the pitch back to 0 and stops the clip.
bool InstrumentRoad::pitchResendsClip()
{
    section ("8. the pitch changed while the clip plays: the clip is sent again, transposed");
    // Answers the clip's JSON from the playMidi call at that index, or an empty string when there
    // is no such call, which pitchesOf turns into an empty list.
    const auto sentJson = [this] (int index)
    {
        return juce::JSON::fromString (evaluate ("window.__road.calls.filter(c => c.name === 'playMidi')[" + juce::String (index) + "]?.params[0] ?? ''")).toString();
    };
    const auto first = pitchesOf (sentJson (0));
    const auto before = ProcessorTestAccess::midiSequence (*program);
    // Two empty lists would be equal, hence the check that the page sent notes. The order of the
    // notes has to match too.
    report.check ("the processor's clip has the notes the page sent", ! first.isEmpty() && pitchesOf (before) == first,
                  joined (pitchesOf (before)) + " / " + joined (first) + "; " + sentJson (0).substring (0, 200));

    const auto typed = editor->typeInto ("[data-role=play-pitch]", "3");
    editor->pressKey ("Return");
    report.check ("3 is typed as the pitch", typed == "3", typed);
    // Waits for the stored preference, so a failure shows whether the typed value was lost before
    // or after it was saved.
    waitPage ("window.velmoranthPage.userData.current()?.prefs.play.pitch === 3", "the play preferences hold +3 semitones", 5000,
              "window.velmoranthPage.userData.current()?.prefs.play");
    // The count includes the call from midiItemPlays, so 2 means exactly one new call.
    const bool resent = waitPage ("window.__road.calls.filter(c => c.name === 'playMidi').length === 2", "playMidi is called again", 5000,
                                  "window.__road.calls.filter(c => c.name === 'playMidi').length");
    const auto second = pitchesOf (sentJson (1));
    // For example 57,60,64 must become 60,63,67; a single note left behind makes the lists differ.
    report.check ("with every note 3 semitones up", ! second.isEmpty() && second == shifted (first, 3),
                  joined (first) + " -> " + joined (second) + "; " + sentJson (1).substring (0, 200));
    // The sequence is fetched again on each try, as the one read earlier may still be the clip
    // before the change.
    report.check ("the processor plays the transposed clip",
                  HarnessDesktop::waitFor ([&] { return pitchesOf (ProcessorTestAccess::midiSequence (*program)) == shifted (first, 3); }, 5000),
                  joined (pitchesOf (ProcessorTestAccess::midiSequence (*program))));
    report.check ("and still plays", program->getMidiClipState().playing);

    // Back to no transposition, and the clip stopped by its second click.
    editor->typeInto ("[data-role=play-pitch]", "0");
    editor->pressKey ("Return");
    editor->page().waitUntil ("window.velmoranthPage.userData.current()?.prefs.play.pitch === 0", 5000);
    // Found by its playing mark, since a click on an item that is not playing would not stop the
    // clip.
    const auto playingItem = item + "[data-playing=\"1\"]";

    if (report.check ("the playing item is clicked again", editor->click (playingItem)))
    {
        report.check ("the page calls stopMidi", editor->page().waitUntil ("window.__road.calls.some(c => c.name === 'stopMidi')", 5000));
        report.check ("the processor's clip stops", HarnessDesktop::waitFor ([&] { return ! program->getMidiClipState().playing; }, 5000));
    }

    // Stops the clip directly even if the click or the page's call failed, so the steps after this
    // one do not run over it.
    program->stopMidiClip();
    return resent;
}

// Saves the kick from the edit dialog with its options untouched, then checks the native call's
// parameters and the file it produced. The dialog stays open on success because the drag step uses
// its button.
bool InstrumentRoad::editWithoutChange()
{
    section ("9. an edit with no change renders a copy named \"edit\"");
    auto& store = program->getCloudStore();
    const auto original = store.getDownloadedFile (kick);

    // The search brings the kick into the list, where menuAction needs it.
    if (! report.check ("the kick is downloaded", original.existsAsFile()) || ! searchSounds ("Midnight", "Midnight Kick 01"))
        return false;

    clearCalls();

    if (! menuAction (kick, "edit") || ! waitPage ("!!document.querySelector('[data-dialog=edit] [data-role=edit-save]')", "the edit dialog opens with \"Save edited copy\"", 10000))
        return false;

    report.check ("\"Save edited copy\" is clicked", editor->click ("[data-dialog=edit] [data-role=edit-save]"));

    if (! waitPage ("!!document.querySelector('[data-dialog=edit] [data-role=edit-result]')", "the copy is saved", 30000,
                    "document.querySelector('[data-role=edit-error]')?.textContent"))
        return false;

    // The parameters are the sound's id, the options and the copy's name, in that order. Without a
    // call the script answers null and the checks below fail.
    const auto call = juce::JSON::parse (evaluate ("window.__road.calls.find(c => c.name === 'renderSound')?.params ?? null"));
    report.check ("renderSound is called for the kick, named \"edit\"", at (call, 0).toString() == kick && at (call, 2).toString() == "edit", juce::JSON::toString (call, true));
    const auto options = at (call, 1);
    // A property missing from the options reads as 0 or false here, so leaving an option out
    // counts as no change as well.
    report.check ("with no change in its options",
                  (double) options["start"] == 0.0 && (double) options["end"] == 0.0 && ! (bool) options["reverse"] && (double) options["semitones"] == 0.0
                      && (double) options["targetBpm"] == 0.0 && (double) options["fadeIn"] == 0.0 && (double) options["fadeOut"] == 0.0
                      && ! (bool) options["normalize"],
                  juce::JSON::toString (options, true));

    const auto path = juce::JSON::fromString (evaluate ("document.querySelector('[data-role=edit-result]')?.dataset.path ?? ''")).toString();
    // Kept in the member for editedCopyDragged, which checks again that the file exists.
    editedCopy = juce::File (path);
    const auto edited = store.getLibraryFolder().getChildFile ("Edited");
    report.check ("the WAV is in the library's \"Edited\" folder", editedCopy.existsAsFile() && editedCopy.getParentDirectory() == edited, path);
    report.check ("named after the sound and \"edit\"", editedCopy.getFileName() == "Midnight Kick 01 (edit).wav", editedCopy.getFileName());
    // With no change asked for, the length must be the same; the check above zero keeps two
    // unreadable files from passing as equal.
    report.check ("as long as the original", wavLength (editedCopy) > 0 && wavLength (editedCopy) == wavLength (original),
                  juce::String (wavLength (editedCopy)) + " / " + juce::String (wavLength (original)));
    const auto shown = editor->text ("[data-role=edit-result]");
    // The bytes are a check mark, "Saved" and an opening curly quote in UTF-8; the name after the
    // quote is not compared.
    report.check ("the dialog says it is saved", shown.contains (juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93 Saved \xe2\x80\x9c"))), shown);
    shots ("edit-saved");
    return editedCopy.existsAsFile();
}

// Starts from the edit dialog that editWithoutChange left open. The drop target is started last
// among the conditions, so it is not launched when there is nothing to drag.
bool InstrumentRoad::editedCopyDragged()
{
    section ("10. the edited copy dragged into another program");

    if (! report.check ("there is an edited copy to drag", editedCopy.existsAsFile())
        || ! waitPage ("!!document.querySelector('[data-dialog=edit] [data-role=edit-drag]')", "the dialog offers \"Drag into DAW\"", 5000)
        || ! startDropTarget())
        return false;

    bool found = false;
    const auto from = editor->screenPoint ("[data-dialog=edit] [data-role=edit-drag]", found);

    if (! report.check ("\"Drag into DAW\" is on screen", found))
        return false;

    const auto lines = dropTarget.dragFrom (from, true, editor->page());
    // The target's whole log must match in this order: the copy action, the file as a URL, then
    // the end. An extra line or a different action fails it.
    const juce::StringArray expected { "actions copy", juce::URL (editedCopy).toString (false), "end" };
    const bool received = report.check ("the other program receives the edited copy", lines == expected,
                                        "got " + lines.joinIntoString (" | ") + "; expected " + expected.joinIntoString (" | "));
    // Stopped whether or not the drop arrived, before the dialog is closed.
    stopDropTarget();
    editor->pressKey ("Escape");
    waitPage ("!document.querySelector('[data-dialog=edit]')", "Escape closes the edit dialog", 5000, "document.activeElement?.outerHTML.slice(0, 120)");
    return received;
}

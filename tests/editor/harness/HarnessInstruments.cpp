/*
 * Calls the page's bridge with tables of arguments and compares each answer with what the
 * processor then holds, plays or renders. All the checks use one processor and one page, so state
 * carries over: a table row starts from what the rows before it left, and checkMidiClipAndPreview
 * plays sound 9602, which checkPadsAndKeyboard downloads. Pads, keyboard sound and queued notes
 * are read through ProcessorTestAccess, clips through getMidiState and rendered blocks. The
 * sampler and the clip player must be untouched when their first check begins, since each starts
 * by expecting the initial state.
 */
#include "EditorHarness.h"
#include "HarnessDesktop.h"
#include "PageDriver.h"
#include "core/ProcessorTestAccess.h"

// Pads, the keyboard sound, the sampler's mode, the page's notes and MIDI clips through the
// page's bridge, against the real processor and its real engines.

namespace
{
// Gives the text as a quoted and escaped JSON string. A clip is JSON itself and must reach the
// bridge as one string argument; pasted in unquoted it would arrive as an object, which playMidi
// refuses.
juce::String jsonText (const juce::String& text) { return juce::JSON::toString (text, true); }
juce::String testServer (const juce::String& route) { return "https://objects.localhost/" + route; }

// Lengths in samples of the test server's tones at 44.1 kHz.
constexpr int tone300 = 13230, tone500 = 22050, tone700 = 30870;

// An empty slot counts as 0 samples, so a table row can expect "no sound" and a given tone with
// the same number.
int soundLength (const std::shared_ptr<velmoranth::Sound>& sound)
{
    return sound == nullptr ? 0 : sound->buffer.getNumSamples();
}

// Lists the events in buffer order without their sample positions. JUCE treats a note-on of
// velocity 0 as a note-off, so it would show as "off". An empty buffer gives an empty text, which
// is what the rows that queue nothing expect.
juce::String describe (const juce::MidiBuffer& notes)
{
    juce::StringArray lines;

    for (const auto metadata : notes)
    {
        const auto m = metadata.getMessage();

        if (m.isNoteOn())
            lines.add ("on " + juce::String (m.getNoteNumber()) + " " + juce::String (m.getVelocity()) + " ch" + juce::String (m.getChannel()));
        else if (m.isNoteOff())
            lines.add ("off " + juce::String (m.getNoteNumber()) + " ch" + juce::String (m.getChannel()));
        else
            lines.add ("other");
    }

    return lines.joinIntoString (", ");
}

// The last note ends at tick 960 + 240 = 1200, which is 2.5 beats at 480 ticks a beat. The player
// rounds a clip up to whole groups of four beats, so this one is reported as 4 beats long.
const char* const exampleClip = "{\"ppq\":480,\"notes\":[[0,480,60,100],[960,240,64,127]]}";
} // namespace

// Leaves pads 0, 3 and 15 filled, sound 9602 on the keyboard and the mode at "keys".
void EditorHarness::checkPadsAndKeyboard (PageDriver& page)
{
    report.section ("pads, keyboard sound and sampler mode");
    expectCall (page, "getSamplerState", "[]",
                "{\"mode\":\"keys\",\"keys\":false,\"pads\":[false,false,false,false,false,false,false,false,"
                "false,false,false,false,false,false,false,false]}");

    auto& store = processor->getCloudStore();
    downloadSound (page, "9601", "tone/300", "pad-a.wav");
    downloadSound (page, "9602", "tone/700", "pad-b.wav");
    downloadSound (page, "9603", "bytes/4000", "junk.wav");
    // Asked of the store directly and not downloaded, so that 9604 has a cached preview but no
    // file in the library.
    store.requestPreview ("9604", testServer ("tone/500"));
    HarnessDesktop::waitFor ([&store] { return store.hasPlayableCopy ("9604"); });
    report.check ("three downloaded sounds and a cached preview",
                  store.getDownloadedFile ("9603") != juce::File() && store.hasPlayableCopy ("9604")
                      && store.getDownloadedFile ("9604") == juce::File());

    // 9601 and 9602 are downloaded tones, 9603 a downloaded file that does not decode, 9604 only
    // a cached preview, 9699 has no copy at all.
    const struct { const char* args; const char* answer; bool watermark; int pad; int length; } pads[] = {
        { "[16, \"9601\"]", "\"error\"", true, 3, 0 },
        { "[-1, \"9601\"]", "\"error\"", true, 3, 0 },
        { "[\"3\", \"9601\"]", "\"error\"", true, 3, 0 },
        { "[true, \"9601\"]", "\"error\"", true, 3, 0 },
        { "[]", "\"error\"", true, 3, 0 },
        { "[1e300, \"9601\"]", "\"error\"", true, 3, 0 },
        { "[3.9, \"9601\"]", "\"ok\"", true, 3, tone300 },
        { "[3, \"\"]", "\"ok\"", true, 3, 0 },
        { "[3.2, \"9602\"]", "\"ok\"", true, 3, tone700 },
        { "[3]", "\"ok\"", true, 3, 0 },
        { "[3, \"9601\"]", "\"ok\"", true, 3, tone300 },
        { "[3, \"abc\"]", "\"ok\"", true, 3, 0 },
        { "[3, \"9601\"]", "\"ok\"", true, 3, tone300 },
        { "[3, 9602]", "\"ok\"", true, 3, 0 },
        { "[3, \"9601\"]", "\"ok\"", true, 3, tone300 },
        { "[3, \"9699\"]", "\"missing\"", true, 3, tone300 },
        { "[3, \"9603\"]", "\"error\"", true, 3, tone300 },
        { "[3, \"9604\"]", "\"needs_download\"", true, 3, tone300 },
        { "[3, \"9604\"]", "\"ok\"", false, 3, tone500 },
        { "[3, \"9602\"]", "\"ok\"", false, 3, tone700 },
        { "[3, \"9601\"]", "\"ok\"", true, 3, tone300 },
        { "[-0.5, \"9602\"]", "\"ok\"", true, 0, tone700 },
        { "[15, \"9601\"]", "\"ok\"", true, 15, tone300 },
    };

    // The order of the rows matters. "missing", "error" and "needs_download" must leave the pad as
    // it was, while an empty, absent or non-string id clears it; 9601 is loaded again between the
    // clearing rows so that each has something to clear. Pad numbers are cut towards zero: 3.9
    // means pad 3 and -0.5 means pad 0, but -1 and 16 are refused.
    for (const auto& row : pads)
    {
        // The watermark decides what a sound with only a cached preview may do: 9604 answers
        // "needs_download" while it is on, and loads its 22050 samples while it is off.
        processor->setWatermarkEnabled (row.watermark);
        expectCall (page, "setPad", row.args, row.answer);
        const auto length = soundLength (ProcessorTestAccess::pad (*processor, row.pad));
        report.check (juce::String ("after setPad ") + row.args + (row.watermark ? "" : " (watermark off)") + " pad "
                          + juce::String (row.pad) + " holds " + juce::String (row.length) + " samples",
                      length == row.length, juce::String (length));
    }

    // The mode is moved off "keys" first, so that the state read after the next table shows that
    // setting a keyboard sound does not switch the mode.
    expectCall (page, "setSamplerMode", "[\"kit\"]", "true");

    const struct { const char* args; const char* answer; bool watermark; int length; } keys[] = {
        { "[]", "\"missing\"", true, 0 },
        { "[5]", "\"missing\"", true, 0 },
        { "[\"abc\"]", "\"missing\"", true, 0 },
        { "[\"9699\"]", "\"missing\"", true, 0 },
        { "[\"9604\"]", "\"needs_download\"", true, 0 },
        { "[\"9601\"]", "\"ok\"", true, tone300 },
        { "[\"9603\"]", "\"error\"", true, tone300 },
        { "[\"9604\"]", "\"needs_download\"", true, tone300 },
        { "[\"9699\"]", "\"missing\"", false, tone300 },
        { "[\"9604\"]", "\"ok\"", false, tone500 },
        { "[\"9602\"]", "\"ok\"", true, tone700 },
    };

    // The failing ids come first with no sound loaded, then again after 9601, which shows that a
    // failure keeps the sound already there. Unlike setPad, a missing or non-string id does not
    // clear anything here; it answers "missing".
    for (const auto& row : keys)
    {
        processor->setWatermarkEnabled (row.watermark);
        expectCall (page, "setKeyboardSound", row.args, row.answer);
        const auto length = soundLength (ProcessorTestAccess::keyboardSound (*processor));
        report.check (juce::String ("after setKeyboardSound ") + row.args + (row.watermark ? "" : " (watermark off)")
                          + " the keyboard sound holds " + juce::String (row.length) + " samples",
                      length == row.length, juce::String (length));
    }

    processor->setWatermarkEnabled (true);
    // The true pads are 0, 3 and 15, from the rows with -0.5, 3 and 15. The mode is still the
    // "kit" set before the keyboard table.
    expectCall (page, "getSamplerState", "[]",
                "{\"mode\":\"kit\",\"keys\":true,\"pads\":[true,false,false,true,false,false,false,false,"
                "false,false,false,false,false,false,false,true]}");

    const struct { const char* args; const char* answer; const char* mode; } modes[] = {
        { "[\"Keys\"]", "false", "kit" }, { "[1]", "false", "kit" }, { "[]", "false", "kit" },
        { "[\" keys\"]", "false", "kit" }, { "[\"off\"]", "true", "off" }, { "[\"kit\"]", "true", "kit" },
        { "[\"kit\"]", "true", "kit" }, { "[\"KIT\"]", "false", "kit" }, { "[\"keys\"]", "true", "keys" },
    };

    // Names must match exactly, including case and spaces, and a refused name keeps the current
    // mode. Setting the mode that is already active is accepted.
    for (const auto& row : modes)
    {
        expectCall (page, "setSamplerMode", row.args, row.answer);
        const auto state = juce::JSON::parse (call (page, "getSamplerState", "[]"));
        report.check (juce::String ("after setSamplerMode ") + row.args + " the mode is " + row.mode,
                      state["mode"].toString() == row.mode, state["mode"].toString());
    }

    // Empties the queue, so that the first row below sees only its own note.
    ProcessorTestAccess::takeKeyboardNotes (*processor, 512);

    // Velocity is scaled to 127 and kept between 6 and 127: 0.9 gives 114, 0 and -3 give 6, and 2
    // gives 127. A note-on therefore never gets velocity 0, which would read as a note-off. A
    // fractional note is cut down, 60.7 to 60. A note outside 0 to 127 answers true but queues
    // nothing, whereas a missing argument or one of the wrong type answers false.
    const struct { const char* args; const char* answer; const char* notes; } notes[] = {
        { "[60, 0.9, true]", "true", "on 60 114 ch1" },
        { "[60, 0, true]", "true", "on 60 6 ch1" },
        { "[60, 0, false]", "true", "off 60 ch1" },
        { "[60.7, 2, true]", "true", "on 60 127 ch1" },
        { "[0, -3, true]", "true", "on 0 6 ch1" },
        { "[127, 1, false]", "true", "off 127 ch1" },
        { "[128, 1, true]", "true", "" },
        { "[-1, 1, true]", "true", "" },
        { "[1e300, 1, true]", "true", "" },
        { "[\"60\", 1, true]", "false", "" },
        { "[60, \"1\", true]", "false", "" },
        { "[60, 1, 1]", "false", "" },
        { "[60, 1]", "false", "" },
        { "[]", "false", "" },
    };

    for (const auto& row : notes)
    {
        expectCall (page, "playNote", row.args, row.answer);
        const auto queued = describe (ProcessorTestAccess::takeKeyboardNotes (*processor, 512));
        report.check (juce::String ("playNote ") + row.args + " queues \"" + row.notes + "\"", queued == row.notes, queued);
    }
}

void EditorHarness::checkMidiClipArguments (PageDriver& page)
{
    report.section ("MIDI clips: the clip text and the arguments");
    // Holds only before the first clip has been played; later the length and tempo of the last
    // clip remain, even after a stop.
    expectCall (page, "getMidiState", "[]", "{\"playing\":false,\"beat\":0,\"lengthBeats\":0,\"bpm\":120}");

    // One note from tick 0 to the given end. 3840 ticks are exactly 8 beats and stay 8; 4080 are
    // 8.5 beats and round up to 12.
    const auto clipOfEnd = [] (const char* endTicks)
    {
        return jsonText (juce::String ("{\"ppq\":480,\"notes\":[[0,") + endTicks + ",60,100]]}");
    };

    // Each row: the arguments, the answer, then the clip's length and tempo the player reports
    // (a refused clip leaves the one before playing).
    const struct { juce::String args; const char* answer; double length; double bpm; } rows[] = {
        { "[" + jsonText (exampleClip) + ", 120, false]", "true", 4, 120 },
        { "[" + clipOfEnd ("3840") + ", 120, false]", "true", 8, 120 },
        { "[" + clipOfEnd ("4080") + ", 90, true]", "true", 12, 90 },
        { "[" + jsonText ("{\"ppq\":480,\"notes\":[[-1,10,60,100],[0,0,60,100],[0,10,128,100],[0,10,60,128],[0,10,60]]}")
              + ", 120, false]", "false", 12, 90 },
        { "[" + jsonText ("{\"ppq\":480,\"notes\":[[-1,10,60,100],[0,10,60,0]]}") + ", 100, false]", "true", 4, 100 },
        { "[" + jsonText ("{\"ppq\":0,\"notes\":[[0,10,60,100]]}") + ", 120, false]", "false", 4, 100 },
        { "[" + jsonText ("{\"ppq\":32768,\"notes\":[[0,10,60,100]]}") + ", 120, false]", "false", 4, 100 },
        { "[" + jsonText ("{\"notes\":[[0,10,60,100]]}") + ", 120, false]", "false", 4, 100 },
        { "[" + jsonText ("{\"ppq\":480,\"notes\":[]}") + ", 120, false]", "false", 4, 100 },
        { "[" + jsonText ("not json") + ", 120, false]", "false", 4, 100 },
        { "[" + jsonText ("{\"ppq\":32767,\"notes\":[[0,327670,60,100]]}") + ", 10, false]", "true", 12, 20 },
        { "[" + jsonText ("{\"ppq\":1,\"notes\":[[0,1,60,100],[0,2,62,90]]}") + ", 500, false]", "true", 4, 400 },
        { "[" + jsonText (exampleClip) + ", \"120\", false]", "false", 4, 400 },
        { "[" + jsonText (exampleClip) + ", 120, 1]", "false", 4, 400 },
        { "[" + jsonText (exampleClip) + ", 120]", "false", 4, 400 },
        { "[{\"ppq\":480}, 120, false]", "false", 4, 400 },
        { "[]", "false", 4, 400 },
    };

    // Bad notes are dropped one by one, and the clip is refused only when none is left: a start of
    // -1 falls out, but the note of velocity 0 beside it keeps that clip valid. The ticks per beat
    // may go up to 32767, and the tempo is limited to 20 to 400, so 10 becomes 20 and 500 becomes
    // 400. No block is rendered in this loop, so a clip that does not loop cannot reach its end
    // and still counts as playing.
    for (const auto& row : rows)
    {
        expectCall (page, "playMidi", row.args, row.answer);
        const auto state = juce::JSON::parse (call (page, "getMidiState", "[]"));
        report.check ("then the clip is " + juce::String (row.length) + " beats at " + juce::String (row.bpm) + " bpm and plays",
                      (double) state["lengthBeats"] == row.length && (double) state["bpm"] == row.bpm && (bool) state["playing"],
                      juce::JSON::toString (state, true));
    }

    // 25,000 valid notes one beat apart: only the first 20,000 make the clip.
    page.evaluate ("(window.__notes = Array.from({length: 25000}, (_, i) => [i * 480, 480, 60 + i % 12, 100]), true)");
    // The arguments are a page expression, so the large text is built in the page. The 20,000th
    // note starts at beat 19,999 and lasts one beat; 20,000 is a multiple of four and is not
    // rounded further.
    expectCall (page, "playMidi", "[JSON.stringify({ppq: 480, notes: window.__notes}), 120, false]", "true");
    const auto length = juce::JSON::parse (call (page, "getMidiState", "[]"))["lengthBeats"];
    report.check ("25,000 notes give a clip of the first 20,000 (20,000 beats)", (double) length == 20000.0, length.toString());

    // The length limit counts characters (an accented letter is two bytes of UTF-8) and is
    // tested before the text is parsed: one character more refuses a valid clip.
    page.evaluate ("(window.__clipOf = n => { const head = '{\"ppq\":480,\"pad\":\"', tail = '\",\"notes\":[[0,480,60,100]]}';"
                   " return head + '\\u00e9'.repeat(n - head.length - tail.length) + tail; }, true)");
    // Confirms the lengths first, so that the two calls below really sit on either side of the
    // limit. The accepted text takes nearly 4 MiB as UTF-8, so a limit counted in bytes would
    // refuse it.
    expectJson (page, "the long clip texts have 2,097,152 and 2,097,153 characters",
                "[window.__clipOf(2097152).length, window.__clipOf(2097153).length]", "[2097152,2097153]");
    expectCall (page, "playMidi", "[window.__clipOf(2097152), 120, false]", "true");
    expectCall (page, "playMidi", "[window.__clipOf(2097153), 120, false]", "false");
    // checkMidiClipPlayback begins by expecting silence, so the clip must not be left playing.
    expectCall (page, "stopMidi", "[]", "true");
}

void EditorHarness::checkMidiClipPlayback (PageDriver& page)
{
    report.section ("MIDI clips through the processor");
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;

    // Counts the blocks whose peak in either channel is above 0.0001. Both buffers are cleared
    // before each block, so that neither old audio nor old MIDI feeds into the next one.
    const auto render = [&] (int blocks)
    {
        int sounding = 0;

        for (int i = 0; i < blocks; ++i)
        {
            block.clear();
            midi.clear();
            processor->processBlock (block, midi);
            sounding += block.getMagnitude (0, 512) > 1.0e-4f ? 1 : 0;
        }

        return sounding;
    };

    // About 0.46 s pass unjudged, so that anything still sounding can end before silence is
    // expected.
    render (40);
    report.check ("a stopped clip leaves the output silent", render (10) == 0);

    expectCall (page, "playMidi", "[" + jsonText (exampleClip) + ", 120, true]", "true");
    // The first note lasts one beat, 0.5 s or about 43 blocks, so it is held through all 40. The
    // bound of 30 leaves room for quiet blocks.
    const int sounding = render (40);
    report.check ("the playing clip reaches the output", sounding >= 30, juce::String (sounding) + " of 40 blocks sound");

    // 40 blocks of 512 at 44.1 kHz and 120 bpm: 0.9288 beats.
    const auto beat = [&] { return (double) juce::JSON::parse (call (page, "getMidiState", "[]"))["beat"]; };
    // 120 bpm are two beats a second. The tolerance is this tight because the position advances
    // with rendered samples and not with the time the bridge calls take.
    const auto expected = 40 * 512 / 44100.0 * 2.0;
    report.check ("getMidiState follows the clip's beat", std::abs (beat() - expected) < 1.0e-6,
                  juce::String (beat()) + " for " + juce::String (expected));
    render (160); // 4.64 beats in all: the loop went round once
    // 200 blocks make 4.644 beats, less one loop of 4 gives 0.644. The loop runs over the rounded
    // 4 beats, not over the 2.5 beats that the notes fill.
    report.check ("and its loop", std::abs (beat() - (200 * 512 / 44100.0 * 2.0 - 4.0)) < 1.0e-6, juce::String (beat()));

    // Read before the stop and compared exactly afterwards, which works because no block is
    // rendered in between.
    const auto before = beat();
    expectCall (page, "stopMidi", "[]", "true");
    const auto state = juce::JSON::parse (call (page, "getMidiState", "[]"));
    report.check ("stopMidi: not playing, the beat where it stopped, the length kept",
                  ! (bool) state["playing"] && (double) state["beat"] == before && (double) state["lengthBeats"] == 4.0,
                  juce::JSON::toString (state, true));
    // The clip stopped at beat 0.644, inside its first note, so stopMidi has to release that note
    // itself. 30 blocks are about 0.35 s, longer than the release.
    render (30); // the 0.25 s release
    report.check ("and the voices fade out", render (10) == 0);
}

// Needs 9602 to be playable already, because the first play call passes only the id.
void EditorHarness::checkMidiClipAndPreview (PageDriver& page)
{
    report.section ("MIDI clips stop the preview");
    page.evaluate ("(window.__states = [], window.velmoranthPage.subscribe('previewState', p => window.__states.push(p)), true)");

    expectCall (page, "play", "[\"9602\"]", "\"playing\"");
    report.check ("a preview plays", processor->getPreviewState().playing);
    // The page must have received the "playing" event before the events are counted; one that
    // arrived later would be taken for the event of the stop.
    page.waitUntil ("window.__states.length > 0 && window.__states[window.__states.length - 1].playing");
    const auto count = page.evaluate ("window.__states.length").json;
    expectCall (page, "playMidi", "[" + jsonText (exampleClip) + ", 120, false]", "true");
    report.check ("playMidi stops it", ! processor->getPreviewState().playing);
    // Exactly one more event is expected, so a stop that is announced twice fails as well.
    expectJson (page, "and the page has a previewState at once that plays nothing",
                "[window.__states.length, window.__states[window.__states.length - 1].playing]", "[" + juce::String (count.getIntValue() + 1) + ",false]");

    // A preview being fetched for this editor does not start once the clip has begun.
    expectCall (page, "play", "[\"9605\", " + jsonText (testServer ("slowtone/500/1500")) + "]", "\"loading\"");
    // The slow route keeps the fetch open, so the clip starts while 9605 is still loading.
    expectCall (page, "playMidi", "[" + jsonText (exampleClip) + ", 120, false]", "true");
    expectJson (page, "the page hears that nothing is loading any more",
                "[window.__states[window.__states.length - 1].loading, window.__states[window.__states.length - 1].id]", "[false,\"\"]");
    auto& store = processor->getCloudStore();
    HarnessDesktop::waitFor ([&store] { return store.hasPlayableCopy ("9605"); });
    // Starting the clip does not cancel the fetch, only the playback that would follow it. The
    // round trips give a late start time to show itself.
    page.roundTrips (10);
    report.check ("the fetched preview is cached and does not start", store.hasPlayableCopy ("9605") && ! processor->getPreviewState().playing);
    expectCall (page, "stopMidi", "[]", "true");
}

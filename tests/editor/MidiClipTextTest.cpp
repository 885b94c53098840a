/*
 * Checks the conversion of a clip, given as JSON text with a resolution and a list of notes, into
 * a sequence timed in beats. A note is an array of start, duration, pitch and velocity, with times
 * in ticks that are divided by ppq. Bad notes are dropped one by one, while a bad resolution, a
 * wrong shape or a list with no valid note refuses the whole clip. What remains is capped in
 * number, sorted by start and given a length in whole bars of four beats. parseMidiClipText starts
 * from text, and midiSequenceFromNotes from notes already parsed.
 */
#include "editor/MidiClipText.h"

#include <gtest/gtest.h>

namespace
{
// The resolution is pasted in as raw JSON, so a caller can also pass a quoted number or an
// exponent.
juce::String clip (const juce::String& notes, const juce::String& ppq = "480")
{
    return "{\"ppq\":" + ppq + ",\"notes\":[" + notes + "]}";
}

struct Expected
{
    double start, end;
    int note;
    float velocity;
};
} // namespace

TEST (MidiClipText, TheExampleClip)
{
    // The second note starts at 960 / 480 = 2 beats and ends at (960 + 240) / 480 = 2.5, which
    // rounds up to a length of one bar, 4 beats.
    const auto sequence = parseMidiClipText ("{\"ppq\":480,\"notes\":[[0,480,60,100],[960,240,64,127]]}");
    ASSERT_TRUE (sequence.has_value());
    ASSERT_EQ (sequence->events.size(), 2u);
    EXPECT_EQ (sequence->events[0].startBeat, 0.0);
    EXPECT_EQ (sequence->events[0].endBeat, 1.0);
    EXPECT_EQ (sequence->events[0].note, 60);
    EXPECT_EQ (sequence->events[0].velocity, 100.0f / 127.0f);
    EXPECT_EQ (sequence->events[1].startBeat, 2.0);
    EXPECT_EQ (sequence->events[1].endBeat, 2.5);
    EXPECT_EQ (sequence->events[1].note, 64);
    EXPECT_EQ (sequence->events[1].velocity, 1.0f);
    EXPECT_EQ (sequence->lengthBeats, 4.0);
}

TEST (MidiClipText, NotesKeptAndDropped)
{
    // Pitch and velocity lose their fraction before the range check, so 127.9 counts as 127 and
    // -0.5 as 0, while -1 is dropped. 4294967356 is 2^32 + 60 and would pass as 60 if it wrapped
    // to 32 bits. 1e308 + 1e308 overflows to infinity, and 1e20 + 1 rounds back to 1e20, leaving
    // no duration. Numbers in quotes are accepted and extra elements ignored.
    const struct { const char* note; bool kept; Expected event; } rows[] = {
        { "[-1,10,60,100]", false, {} },
        { "[0,0,60,100]", false, {} },
        { "[0,-5,60,100]", false, {} },
        { "[0,10,128,100]", false, {} },
        { "[0,10,-1,100]", false, {} },
        { "[0,10,60,128]", false, {} },
        { "[0,10,60,-1]", false, {} },
        { "[0,10,60]", false, {} },
        { "60", false, {} },
        { "{\"a\":1}", false, {} },
        { "[0,10,1e300,100]", false, {} },
        { "[0,10,4294967356,100]", false, {} },
        { "[1e400,10,60,100]", false, {} },
        { "[0,1e400,60,100]", false, {} },
        { "[1e308,1e308,60,100]", false, {} },
        { "[1e20,1,60,100]", false, {} },
        { "[0,10,60,0]", true, { 0.0, 10.0 / 480, 60, 0.0f } },
        { "[0,10,127.9,127.5]", true, { 0.0, 10.0 / 480, 127, 1.0f } },
        { "[0,10,-0.5,-0.5]", true, { 0.0, 10.0 / 480, 0, 0.0f } },
        { "[240.5,0.25,60,64,\"extra\",[1]]", true, { 240.5 / 480, 240.75 / 480, 60, 64.0f / 127.0f } },
        { "[\"480\",\"480\",\"61\",\"100\"]", true, { 1.0, 2.0, 61, 100.0f / 127.0f } },
    };

    for (const auto& row : rows)
    {
        // Each note after one that is always kept, so that the clip is valid either way.
        const auto sequence = parseMidiClipText (clip ("[0,1,1,1]," + juce::String (row.note)));
        ASSERT_TRUE (sequence.has_value()) << row.note;
        ASSERT_EQ (sequence->events.size(), row.kept ? 2u : 1u) << row.note;

        if (row.kept)
        {
            // The fixed note starts at 0 and stands first in the list, so even a row that also
            // starts at 0 sorts after it and lands at index 1.
            const auto& e = sequence->events[1];
            EXPECT_EQ (e.startBeat, row.event.start) << row.note;
            EXPECT_EQ (e.endBeat, row.event.end) << row.note;
            EXPECT_EQ (e.note, row.event.note) << row.note;
            EXPECT_EQ (e.velocity, row.event.velocity) << row.note;
        }
    }
}

TEST (MidiClipText, RefusedClips)
{
    // The resolution must lie within 1..32767 and is not rounded first, so 32767.5 is refused. In
    // the row with two notes both are dropped, one for its negative start and one for its missing
    // velocity, which counts the same as an empty list.
    const char* const rows[] = {
        "{\"ppq\":0,\"notes\":[[0,10,60,100]]}",
        "{\"ppq\":0.99,\"notes\":[[0,10,60,100]]}",
        "{\"ppq\":32767.5,\"notes\":[[0,10,60,100]]}",
        "{\"ppq\":32768,\"notes\":[[0,10,60,100]]}",
        "{\"ppq\":-480,\"notes\":[[0,10,60,100]]}",
        "{\"notes\":[[0,10,60,100]]}",
        "{\"ppq\":480}",
        "{\"ppq\":480,\"notes\":[]}",
        "{\"ppq\":480,\"notes\":{\"0\":[0,10,60,100]}}",
        "{\"ppq\":480,\"notes\":[[-1,10,60,100],[0,10,60]]}",
        "[480,[[0,10,60,100]]]",
        "not json",
        "",
    };

    for (const auto* text : rows)
        EXPECT_FALSE (parseMidiClipText (text).has_value()) << text;
}

TEST (MidiClipText, ResolutionBounds)
{
    // Both bounds are themselves allowed, and a fraction is kept: at 96.5 the note ends at 10 /
    // 96.5 beats. 0.5e1 is 5, which gives 10 / 5 = 2.
    const struct { const char* ppq; double end; } rows[] = {
        { "1", 10.0 }, { "32767", 10.0 / 32767 }, { "0.5e1", 2.0 }, { "\"480\"", 10.0 / 480 }, { "96.5", 10.0 / 96.5 },
    };

    for (const auto& row : rows)
    {
        const auto sequence = parseMidiClipText (clip ("[0,10,60,100]", row.ppq));
        ASSERT_TRUE (sequence.has_value()) << row.ppq;
        EXPECT_EQ (sequence->events[0].endBeat, row.end) << row.ppq;
    }
}

TEST (MidiClipText, LengthInWholeBars)
{
    // The end of the last note in ticks at ppq 1000, and the clip's length: an end up to
    // 0.000004 beats after a bar line stays in the bar before.
    const struct { const char* endTicks; double length; } rows[] = {
        { "1", 4 }, { "4000", 4 }, { "4001", 8 }, { "8000", 8 }, { "8000.003", 8 }, { "8000.0039", 8 },
        { "8000.005", 12 }, { "8500", 12 }, { "16000", 16 }, { "16000.0039", 16 }, { "16000.0045", 20 },
    };

    for (const auto& row : rows)
    {
        // The second note ends after one tick, so the length has to come from the latest end and
        // not from the last note in the list. An end at 8000.003 ticks is 8.000003 beats and stays
        // at 8, while 8000.005 passes the tolerance and gives 12.
        const auto text = "{\"ppq\":1000,\"notes\":[[0," + juce::String (row.endTicks) + ",60,100],[0,1,62,100]]}";
        const auto sequence = parseMidiClipText (text);
        ASSERT_TRUE (sequence.has_value()) << row.endTicks;
        EXPECT_EQ (sequence->lengthBeats, row.length) << row.endTicks;
    }
}

TEST (MidiClipText, StableSortByStart)
{
    // The pitches 1 to 6 number the notes by their place in the list. Notes 2, 4 and 6 share start
    // 0 and keep that order, although 6 is the shortest, so duration does not break ties.
    const auto sequence = parseMidiClipText (clip ("[960,10,1,1],[0,10,2,1],[480,10,3,1],[0,10,4,1],[480,10,5,1],[0,5,6,1]"));
    ASSERT_TRUE (sequence.has_value());
    std::vector<int> order;

    for (const auto& e : sequence->events)
        order.push_back (e.note);

    EXPECT_EQ (order, (std::vector<int> { 2, 4, 6, 3, 5, 1 }));
}

TEST (MidiClipText, TheFirstTwentyThousandValidNotes)
{
    // 25,000 notes in descending start order, every tenth invalid: the first 20,000 valid ones
    // in array order make the sequence, then sorted ascending.
    juce::StringArray notes;
    // Counts the valid notes alone, 22,500 in all. The 20,000th is at i = 22221, so the last start
    // kept is 25000 - 22221 = 2779.
    int valid = 0;
    double lastKeptStart = 0.0;

    for (int i = 0; i < 25000; ++i)
    {
        const bool bad = i % 10 == 9;
        const auto start = 25000 - i;
        // Pitch 200 is out of range and makes the note invalid.
        notes.add ("[" + juce::String (start) + ",1," + juce::String (bad ? 200 : i % 128) + ",100]");

        if (! bad && ++valid <= 20000)
            lastKeptStart = start;
    }

    // At a resolution of 1 a tick is a beat, so starts can be compared with the tick values
    // directly.
    const auto sequence = parseMidiClipText (clip (notes.joinIntoString (","), "1"));
    ASSERT_TRUE (sequence.has_value());
    ASSERT_EQ (sequence->events.size(), maxClipNotes);
    EXPECT_EQ (sequence->events.capacity(), maxClipNotes); // reserved once, never grown
    EXPECT_EQ (sequence->events.front().startBeat, lastKeptStart);
    EXPECT_EQ (sequence->events.back().startBeat, 25000.0);
    // The latest note ends at 25001, and the next multiple of 4 is 25004.
    EXPECT_EQ (sequence->lengthBeats, 25004.0);

    for (size_t i = 1; i < sequence->events.size(); ++i)
        ASSERT_LE (sequence->events[i - 1].startBeat, sequence->events[i].startBeat);
}

TEST (MidiClipText, TheTextLimitComesBeforeParsing)
{
    // The filler goes into a property the parser ignores, ahead of a valid note, so the length is
    // the one possible reason for a refusal.
    const juce::String head = "{\"ppq\":480,\"pad\":\"", tail = "\",\"notes\":[[0,480,60,100]]}";
    const auto textOf = [&] (int characters)
    {
        // Two-byte characters: the limit counts characters, not bytes.
        return head + juce::String::repeatedString (juce::String::charToString (0xe9), characters - head.length() - tail.length()) + tail;
    };

    // Confirms that the helper hits the limit exactly, without which the next two checks would
    // prove little.
    EXPECT_EQ (textOf (maxClipTextCharacters).length(), maxClipTextCharacters);
    EXPECT_TRUE (parseMidiClipText (textOf (maxClipTextCharacters)).has_value());
    EXPECT_FALSE (parseMidiClipText (textOf (maxClipTextCharacters + 1)).has_value());
}

TEST (MidiClipText, FromNotesTakesTheResolutionGiven)
{
    const auto notes = juce::JSON::parse ("[[0,96,60,127],[96,48,62,0]]");
    // At 96 ticks per beat the second note runs from 96 / 96 = 1 to 144 / 96 = 1.5, and its
    // velocity of 0 does not drop it.
    const auto sequence = midiSequenceFromNotes (notes, 96.0);
    ASSERT_TRUE (sequence.has_value());
    EXPECT_EQ (sequence->events[1].startBeat, 1.0);
    EXPECT_EQ (sequence->events[1].endBeat, 1.5);
    EXPECT_FALSE (midiSequenceFromNotes (notes, 0.5).has_value());
    // NaN compares false with everything, so a check written as "less than 1 or greater than
    // 32767" would let it through.
    EXPECT_FALSE (midiSequenceFromNotes (notes, std::nan ("")).has_value());
    EXPECT_FALSE (midiSequenceFromNotes (juce::var(), 96.0).has_value());
}

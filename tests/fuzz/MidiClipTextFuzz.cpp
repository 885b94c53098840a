// The clip text that the page sends for a MIDI clip.
// Property: nothing crashes; a parsed clip holds 1 to 20,000 events with starts ascending from 0
// or later, every end finite and after its start, notes 0 to 127, velocities 0 to 1, and a length
// that is a finite whole number of four-beat bars, at least one, reaching the last end.
#include "FuzzSupport.h"
#include "editor/MidiClipText.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseJuceForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    FuzzInput input (data, size);
    const auto text = input.restAsUtf8();
    const auto clip = parseMidiClipText (text);

    if (! clip.has_value())
        return 0;

    const auto& events = clip->events;
    FUZZ_CHECK (! events.empty() && events.size() <= maxClipNotes, juce::String ((int) events.size()));

    double previousStart = 0.0, lastEnd = 0.0;

    for (const auto& e : events)
    {
        FUZZ_CHECK (std::isfinite (e.startBeat) && e.startBeat >= previousStart, juce::String (e.startBeat));
        FUZZ_CHECK (std::isfinite (e.endBeat) && e.endBeat > e.startBeat, juce::String (e.endBeat));
        FUZZ_CHECK (e.note >= 0 && e.note <= 127, juce::String (e.note));
        FUZZ_CHECK (e.velocity >= 0.0f && e.velocity <= 1.0f, juce::String (e.velocity));
        previousStart = e.startBeat;
        lastEnd = std::max (lastEnd, e.endBeat);
    }

    const auto length = clip->lengthBeats;
    FUZZ_CHECK (std::isfinite (length) && length >= 4.0 && std::fmod (length, 4.0) == 0.0, juce::String (length));
    // Bars are rounded with a tolerance of 0.000004 beats.
    FUZZ_CHECK (length >= lastEnd - 0.000004, juce::String (length) + " " + juce::String (lastEnd));
    return 0;
}

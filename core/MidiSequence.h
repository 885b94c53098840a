#pragma once

#include <vector>

namespace velmoranth
{

// A MIDI clip's notes in beats, ascending by start (equal starts in the order given).
struct MidiSequence
{
    struct Event
    {
        double startBeat = 0.0;
        double endBeat = 0.0; // the note-off
        int note = 60;
        float velocity = 1.0f;
    };

    std::vector<Event> events;
    double lengthBeats = 0.0; // the loop point
};

} // namespace velmoranth

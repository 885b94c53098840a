#include "editor/MidiClipText.h"
#include "editor/BridgeArguments.h"

#include <algorithm>
#include <cmath>

std::optional<velmoranth::MidiSequence> parseMidiClipText (const juce::String& text)
{
    if (text.length() > maxClipTextCharacters)
        return std::nullopt;

    const auto clip = juce::JSON::parse (text);
    return midiSequenceFromNotes (clip["notes"], static_cast<double> (clip["ppq"]));
}

std::optional<velmoranth::MidiSequence> midiSequenceFromNotes (const juce::var& notes, double ppq)
{
    const auto* array = notes.getArray();

    if (! (ppq >= 1.0 && ppq <= 32767.0) || array == nullptr || array->isEmpty())
        return std::nullopt;

    velmoranth::MidiSequence sequence;
    sequence.events.reserve (std::min ((size_t) array->size(), maxClipNotes));
    double maxEnd = 0.0;

    for (const auto& element : *array)
    {
        const auto* fields = element.getArray();

        if (fields == nullptr || fields->size() < 4 || sequence.events.size() >= maxClipNotes)
            continue;

        const auto start = static_cast<double> (fields->getReference (0));
        const auto length = static_cast<double> (fields->getReference (1));
        const auto note = integerInRange (fields->getReference (2), 0, 127);
        const auto velocity = integerInRange (fields->getReference (3), 0, 127);

        if (! (start >= 0.0 && length > 0.0) || ! note.has_value() || ! velocity.has_value())
            continue;

        velmoranth::MidiSequence::Event event;
        event.startBeat = start / ppq;
        event.endBeat = (start + length) / ppq;

        // A number too large for a double reads as infinite: such a note would never end and
        // give the clip a length that JSON cannot carry. A length too small to move a huge start
        // leaves a note that ends where it starts.
        if (! std::isfinite (event.endBeat) || ! (event.endBeat > event.startBeat))
            continue;
        event.note = *note;
        event.velocity = (float) *velocity / 127.0f;
        sequence.events.push_back (event);
        maxEnd = std::max (maxEnd, event.endBeat);
    }

    if (sequence.events.empty())
        return std::nullopt;

    std::stable_sort (sequence.events.begin(), sequence.events.end(),
                      [] (const auto& a, const auto& b) { return a.startBeat < b.startBeat; });

    // Whole bars of four beats, at least one; an end within 0.000004 beats after a bar line
    // stays in the bar before.
    sequence.lengthBeats = std::max (4.0, 4.0 * std::ceil (maxEnd / 4.0 - 0.000001));
    return sequence;
}

#pragma once

#include "core/MidiSequence.h"

#include <juce_core/juce_core.h>
#include <optional>

// The clip text that the page sends for a MIDI clip, made into the clip player's sequence:
//   {"ppq": ticks per beat, "notes": [[start tick, length in ticks, note, velocity 0..127], ...]}
// Threading: any thread; it shares nothing.

// Longer texts are refused without being parsed (counted in characters, not bytes).
constexpr int maxClipTextCharacters = 2097152;
// Notes past this many valid ones are ignored.
constexpr size_t maxClipNotes = 20000;

// The sequence of a clip text; nothing when the text is too long, is not a JSON object with a
// "ppq" from 1 to 32767 and a "notes" array, or holds no valid note.
std::optional<velmoranth::MidiSequence> parseMidiClipText (const juce::String& text);

// The sequence of a clip's notes at ppq ticks per beat: the first maxClipNotes valid notes in
// array order (a note whose end is not finite counts as invalid), sorted stably by start, the
// length rounded up to whole bars of four beats. Nothing when ppq is outside 1..32767, notes is
// no array or empty, or no note is valid.
std::optional<velmoranth::MidiSequence> midiSequenceFromNotes (const juce::var& notes, double ppq);

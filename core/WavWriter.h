#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

// Writes the buffer as a 24-bit integer PCM WAV file at the given rate, creating the target's
// folder when it is missing. The file is written under a temporary name beside the target and
// takes the target's name only once it is complete on the disk, so a partial WAV never stands
// under that name. True only when the complete file is in place; on false the temporary file is
// gone and the target untouched. An existing target is replaced.
// Any thread; it shares nothing.
bool writeWavFile (const juce::File& target, const juce::AudioBuffer<float>& buffer, double sampleRate);

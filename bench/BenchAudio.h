#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace benchaudio
{
// A stereo test signal: a few detuned partials with a slow swell, and a little noise so that no
// frame is ever exactly silent (silent output frames then mean the engine ran dry).
juce::AudioBuffer<float> makeSignal (double rate, int samples);

// The buffer written as a 24-bit WAV file in memory.
juce::MemoryBlock wavFile (const juce::AudioBuffer<float>& buffer, double rate);

// Frames of the buffer where every channel is exactly zero.
int countSilentFrames (const juce::AudioBuffer<float>& buffer, int numSamples);
} // namespace benchaudio

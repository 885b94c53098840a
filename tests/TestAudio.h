#pragma once

#include "core/Sound.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <functional>
#include <memory>

namespace testaudio
{
// A buffer of the given shape whose samples come from fn (channel, index).
juce::AudioBuffer<float> makeBuffer (int channels, int samples, const std::function<float (int, int)>& fn);

// The buffer written as a WAV file in memory.
juce::MemoryBlock wavFile (const juce::AudioBuffer<float>& buffer, double rate, int bits = 32);
std::unique_ptr<juce::InputStream> wavStream (const juce::AudioBuffer<float>& buffer, double rate, int bits = 32);

std::shared_ptr<velmoranth::Sound> makeSound (juce::AudioBuffer<float> buffer, double rate);

float sine (double frequency, double rate, int index);
double rms (const float* samples, int count);
float peak (const juce::AudioBuffer<float>& b, int channel, int start, int count);
// Frequency of the strongest partial, by counting rising zero crossings.
double zeroCrossingFrequency (const float* samples, int count, double rate);
} // namespace testaudio

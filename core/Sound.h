#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace velmoranth
{

// One decoded sound, shared read-only between the message thread, the audio thread and render
// jobs. Never changed after the loader returns it, so reading it needs no lock.
struct Sound
{
    juce::AudioBuffer<float> buffer; // one or two channels
    double sampleRate = 44100.0;
};

} // namespace velmoranth

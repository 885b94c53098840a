#pragma once

#include "core/Sound.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The settings of one edited copy, as the page's sound editor sets them.
struct RenderOptions
{
    double start = 0.0;      // seconds from the source's beginning
    double end = 0.0;        // seconds; 0 or less: to the source's end
    bool reverse = false;
    double semitones = 0.0;
    double soundBpm = 0.0;   // 0 or less: not given, no tempo change
    double targetBpm = 0.0;  // 0 or less: none
    double fadeIn = 0.0;     // seconds
    double fadeOut = 0.0;    // seconds
    bool normalize = false;  // scale so that the peak is 0.97
};

// The edited copy of a sound: cut, reversed, tempo-matched, pitch-shifted, faded and normalised,
// at the sound's rate and channel count. Gives an empty buffer (no channels, no samples) when
// the cut leaves fewer than 16 samples. The sound is only read.
// Any thread; it shares nothing, and each call makes its own stretcher and buffers.
juce::AudioBuffer<float> renderEdit (const velmoranth::Sound& sound, const RenderOptions& options);

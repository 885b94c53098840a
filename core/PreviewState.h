#pragma once

#include <juce_core/juce_core.h>

// The preview player's state as the editor reports it.
struct PreviewState
{
    juce::String id;
    bool playing = false;
    double positionSeconds = 0.0;
    double durationSeconds = 0.0;
    double bpm = 0.0;
};

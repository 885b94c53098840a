#pragma once

#include "core/Sound.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include <vector>

namespace velmoranth
{

// The built-in piano: one Sound per root note, ascending by root. Never changed once built.
struct PianoSet
{
    struct Zone
    {
        int rootNote = 60;
        std::shared_ptr<Sound> sound; // never empty
    };

    // The zone whose root is nearest the note, the lower root on ties; null for an empty set.
    const Zone* findNearestZone (int note) const;

    std::vector<Zone> zones;
};

// One compiled-in piano sample.
struct EmbeddedSample
{
    int note = 0;
    const void* data = nullptr;
    int size = 0;
};

// Decodes the samples into a set; empty when none decodes. Message thread.
std::shared_ptr<PianoSet> buildPianoSet (juce::AudioFormatManager& formats, const std::vector<EmbeddedSample>& samples);

} // namespace velmoranth

#pragma once

#include "core/Sound.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

namespace velmoranth
{

// The most samples per channel a Sound may hold.
constexpr juce::int64 maxSoundSamples = 536870911; // 2^29 - 1

// Decodes a whole stream into a new Sound of one or two channels, cut to maxSeconds.
// Takes the stream over in every case; gives an empty pointer on any failure.
// Any thread but the audio thread, each with its own format manager.
std::shared_ptr<Sound> loadSound (juce::AudioFormatManager& formats,
                                  std::unique_ptr<juce::InputStream> stream,
                                  double maxSeconds);

} // namespace velmoranth

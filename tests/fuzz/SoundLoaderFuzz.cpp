// The sound loader on any bytes, with JUCE's basic formats as the processor registers them.
// Property: nothing crashes or runs out of memory; a decoded sound has one or two channels, a
// positive finite sample rate, and no more samples than the time limit allows.
#include "FuzzSupport.h"
#include "core/SoundLoader.h"
#include "core/VelmoranthProcessor.h"

#include <cmath>

namespace
{
juce::AudioFormatManager* formats = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseJuceForFuzzing();
    formats = new juce::AudioFormatManager();
    formats->registerBasicFormats();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    // The previews' limit, the longest that the program asks for.
    const auto limit = VelmoranthProcessor::previewLimitSeconds;
    auto stream = std::make_unique<juce::MemoryInputStream> (data, size, false);
    const auto sound = velmoranth::loadSound (*formats, std::move (stream), limit);

    if (sound == nullptr)
        return 0;

    const auto channels = sound->buffer.getNumChannels();
    const auto samples = sound->buffer.getNumSamples();
    const auto rate = sound->sampleRate;

    FUZZ_CHECK (channels == 1 || channels == 2, juce::String (channels));
    FUZZ_CHECK (std::isfinite (rate) && rate > 0.0, juce::String (rate));
    FUZZ_CHECK (samples > 0 && (juce::int64) samples <= velmoranth::maxSoundSamples
                    && (double) samples <= std::floor (rate * limit),
                juce::String (samples) + " samples at " + juce::String (rate));

    return 0;
}

#include "core/SoundLoader.h"

#include <cmath>
#include <new>

namespace velmoranth
{

std::shared_ptr<Sound> loadSound (juce::AudioFormatManager& formats,
                                  std::unique_ptr<juce::InputStream> stream,
                                  double maxSeconds)
{
    if (stream == nullptr)
        return {};

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr)
        return {};

    const auto rate = reader->sampleRate;

    if (! (rate > 0.0) || reader->lengthInSamples <= 0)
        return {};

    // JUCE 9.0.4's WAV and AIFF readers read whole frames through a buffer of 5760 bytes and
    // never finish when one frame is larger (more than 1440 channels of 32 bits, which a damaged
    // header can claim): such a source is refused.
    constexpr juce::int64 maxFrameBytes = 5760;

    if ((juce::int64) reader->numChannels * (((juce::int64) reader->bitsPerSample + 7) / 8) > maxFrameBytes)
        return {};

    const int channels = reader->numChannels <= 1 ? 1 : 2;

    auto samples = reader->lengthInSamples;
    const auto limit = rate * maxSeconds;

    if (limit < (double) samples)
        samples = (juce::int64) std::trunc (juce::jmax (0.0, limit));

    samples = juce::jmin (samples, maxSoundSamples);

    if (samples <= 0)
        return {};

    // A header may claim gigabytes that the machine does not have: that is a failed decode too.
    try
    {
        auto sound = std::make_shared<Sound>();
        sound->sampleRate = rate;
        sound->buffer.setSize (channels, (int) samples, false, false, true);

        if (! reader->read (&sound->buffer, 0, (int) samples, 0, true, channels == 2))
            return {};

        return sound;
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

} // namespace velmoranth

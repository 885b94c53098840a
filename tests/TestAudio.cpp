/*
 * Makes sounds for the tests and measures what comes out. Buffers are filled from a function, then
 * wrapped as a Sound or written to an in-memory WAV file, which can be handed on as a stream. The
 * measuring functions work on plain samples and keep no state between calls.
 */
#include "TestAudio.h"

#include <cmath>

namespace testaudio
{
juce::AudioBuffer<float> makeBuffer (int channels, int samples, const std::function<float (int, int)>& fn)
{
    juce::AudioBuffer<float> b (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, fn (c, i));

    return b;
}

juce::MemoryBlock wavFile (const juce::AudioBuffer<float>& buffer, double rate, int bits)
{
    juce::MemoryBlock block;
    {
        // The inner scope ends the writer, and with it the stream it owns, before block is
        // returned; only then are the WAV header and the block's size final.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::MemoryOutputStream> (block, false);
        auto writer = wav.createWriterFor (stream,
                                           juce::AudioFormatWriterOptions{}
                                               .withSampleRate (rate)
                                               .withNumChannels (buffer.getNumChannels())
                                               .withBitsPerSample (bits)
                                               .withSampleFormat (bits == 32 ? juce::AudioFormatWriterOptions::SampleFormat::floatingPoint
                                                                             : juce::AudioFormatWriterOptions::SampleFormat::integral));
        jassert (writer != nullptr);

        if (buffer.getNumSamples() > 0)
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    return block;
}

std::unique_ptr<juce::InputStream> wavStream (const juce::AudioBuffer<float>& buffer, double rate, int bits)
{
    // The true makes the stream keep its own copy, since the temporary block dies with this
    // statement.
    return std::make_unique<juce::MemoryInputStream> (wavFile (buffer, rate, bits), true);
}

std::shared_ptr<velmoranth::Sound> makeSound (juce::AudioBuffer<float> buffer, double rate)
{
    auto s = std::make_shared<velmoranth::Sound>();
    s->buffer = std::move (buffer);
    s->sampleRate = rate;
    return s;
}

float sine (double frequency, double rate, int index)
{
    return (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * index / rate);
}

double rms (const float* samples, int count)
{
    double sum = 0.0;

    for (int i = 0; i < count; ++i)
        sum += (double) samples[i] * samples[i];

    return count > 0 ? std::sqrt (sum / count) : 0.0;
}

float peak (const juce::AudioBuffer<float>& b, int channel, int start, int count)
{
    return b.getMagnitude (channel, start, count);
}

double zeroCrossingFrequency (const float* samples, int count, double rate)
{
    int first = -1, last = -1, crossings = 0;

    for (int i = 1; i < count; ++i)
    {
        // Negative to zero-or-above counts once, even if a sample is exactly 0.
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            if (first < 0)
                first = i;
            else
                ++crossings;

            last = i;
        }
    }

    // The first crossing only marks the start, so crossings counts whole periods: rises at 10, 110
    // and 210 give 2 * 44100 / 200 = 441 Hz. Fewer than two rises give 0.
    return crossings > 0 ? crossings * rate / (last - first) : 0.0;
}
} // namespace testaudio

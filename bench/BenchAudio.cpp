/*
 * Synthesises a repeatable stereo test signal, encodes a buffer as WAV data in memory, and counts
 * frames that are exactly zero. The three functions share no state. The preview benchmark chains
 * them: it makes the signal, encodes it once, feeds the bytes to the processor and counts silent
 * frames in what comes out.
 */
#include "BenchAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>

namespace benchaudio
{
juce::AudioBuffer<float> makeSignal (double rate, int samples)
{
    juce::AudioBuffer<float> b (2, samples);
    // The seed is fixed, so each run measures the same samples. Both channels draw from this one
    // sequence, so their noise differs.
    juce::Random random (0x5eed);

    constexpr double partials[] = { 110.0, 164.81, 220.0, 329.63, 440.0, 1244.5, 3520.0 };
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    for (int c = 0; c < 2; ++c)
    {
        auto* out = b.getWritePointer (c);
        const double detune = c == 0 ? 1.0 : 1.003;

        for (int i = 0; i < samples; ++i)
        {
            const double t = i / rate;
            double v = 0.0;

            // The weights 1/2 to 1/8 add up to about 1.72. Halved, and with 0.03 of noise added,
            // the peak stays below 0.89, so the 24-bit encoding does not clip.
            for (size_t k = 0; k < std::size (partials); ++k)
                v += std::sin (twoPi * partials[k] * detune * t + (double) k) / (double) (k + 2);

            const double swell = 0.6 + 0.4 * std::sin (twoPi * 0.5 * t + (double) c);
            out[i] = (float) (0.5 * swell * v) + 0.03f * (random.nextFloat() * 2.0f - 1.0f);
        }
    }

    return b;
}

juce::MemoryBlock wavFile (const juce::AudioBuffer<float>& buffer, double rate)
{
    juce::MemoryBlock block;

    {
        juce::WavAudioFormat wav;
        // The stream writes into block and may leave it longer than the data until it is
        // destroyed, so this scope has to close before block is returned.
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::MemoryOutputStream> (block, false);
        auto writer = wav.createWriterFor (stream, juce::AudioFormatWriterOptions{}
                                                       .withSampleRate (rate)
                                                       .withNumChannels (buffer.getNumChannels())
                                                       .withBitsPerSample (24));

        // A failure gives an empty block, which callers detect with isEmpty().
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
            return {};
    } // the writer finishes the header when it goes

    return block;
}

// numSamples must not exceed the buffer's length. A buffer without channels counts every frame as
// silent.
int countSilentFrames (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    int silent = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        bool allZero = true;

        for (int c = 0; c < buffer.getNumChannels() && allZero; ++c)
            allZero = juce::exactlyEqual (buffer.getSample (c, i), 0.0f);

        silent += allZero ? 1 : 0;
    }

    return silent;
}
} // namespace benchaudio

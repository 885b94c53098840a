#include "core/TimeStretcher.h"
#include "TestAudio.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

struct Stream
{
    explicit Stream (int channels, TimeStretcher::Engine engine = TimeStretcher::Engine::automatic)
    {
        stretcher.configure (rate, channels, (int) (rate * 0.1), (int) (rate * 0.04), true, 200000, engine);
    }

    // Plays `input` from its first sample at the given speed and returns channel 0 of the output.
    std::vector<float> play (const juce::AudioBuffer<float>& input, double speed, int outputLength)
    {
        std::vector<float> out ((size_t) outputLength);
        juce::AudioBuffer<float> chunk (2, block);
        const int seek = juce::jmin (stretcher.outputSeekLength ((float) speed), input.getNumSamples());
        stretcher.outputSeek (input.getArrayOfReadPointers(), seek);

        double read = seek, carry = 0.0;

        for (int done = 0; done < outputLength; done += block)
        {
            const double want = block * speed + carry;
            const int take = (int) want;
            carry = want - take;

            const float* in[2] = { input.getReadPointer (0, juce::jmin ((int) read, input.getNumSamples() - take)),
                                   input.getReadPointer (input.getNumChannels() - 1,
                                                         juce::jmin ((int) read, input.getNumSamples() - take)) };
            read += take;
            stretcher.process (in, take, chunk.getArrayOfWritePointers(), block);

            for (int i = 0; i < block && done + i < outputLength; ++i)
                out[(size_t) (done + i)] = chunk.getSample (0, i);
        }

        return out;
    }

    TimeStretcher stretcher;
};

int indexOfPeak (const std::vector<float>& v)
{
    int best = 0;

    for (int i = 1; i < (int) v.size(); ++i)
        if (std::abs (v[(size_t) i]) > std::abs (v[(size_t) best]))
            best = i;

    return best;
}
} // namespace

// An impulse at the seek position must be the first thing that comes out: within 4 samples at
// the sound's own pitch, and within 4 ms once it is pitch-shifted (the shifter smears a click
// over a few milliseconds).
TEST (TimeStretcher, OutputStartsAtTheSeekPosition)
{
    struct Case { int channels; double speed; float semitones; int tolerance; };

    for (auto c : { Case { 1, 1.0, 0.0f, 4 }, Case { 2, 1.25, 0.0f, 4 }, Case { 2, 0.8, 0.0f, 4 },
                    Case { 2, 0.8, 3.0f, 192 }, Case { 1, 1.4, -5.0f, 192 }, Case { 2, 1.0, 12.0f, 192 } })
    {
        Stream s (c.channels);
        s.stretcher.setTransposeSemitones (c.semitones);

        auto input = testaudio::makeBuffer (c.channels, 4 * (int) rate, [] (int, int i) { return i == 0 ? 1.0f : 0.0f; });
        auto out = s.play (input, c.speed, 8192);

        EXPECT_LE (std::abs (indexOfPeak (out)), c.tolerance) << c.channels << " " << c.speed << " " << c.semitones;
        EXPECT_EQ (s.stretcher.getUnderrunSamples(), 0);
        EXPECT_EQ (s.stretcher.getLibraryMessages(), 0);
    }
}

TEST (TimeStretcher, TwelveSemitonesUpIsAnOctaveUp)
{
    Stream s (1);
    s.stretcher.setTransposeSemitones (12.0f);

    auto input = testaudio::makeBuffer (1, 6 * (int) rate, [] (int, int i) { return 0.5f * testaudio::sine (440.0, rate, i); });
    auto out = s.play (input, 1.0, 2 * (int) rate);

    // Skip the onset; measure a steady second.
    EXPECT_NEAR (testaudio::zeroCrossingFrequency (out.data() + 24000, 48000, rate), 880.0, 4.0);
    EXPECT_GT (testaudio::rms (out.data() + 24000, 48000), 0.2);
}

TEST (TimeStretcher, SpeedChangesLengthNotPitch)
{
    Stream s (2);
    const int inputLength = 2 * (int) rate;
    auto input = testaudio::makeBuffer (2, 6 * (int) rate, [=] (int, int i)
                                        { return i < inputLength ? 0.5f * testaudio::sine (300.0, rate, i) : 0.0f; });

    // At speed 1.25 two seconds of tone take 1.6 s of output; then the flush drains the tail.
    auto out = s.play (input, 1.25, (int) (1.6 * rate));
    EXPECT_NEAR (testaudio::zeroCrossingFrequency (out.data() + 4800, 48000, rate), 300.0, 3.0);
    EXPECT_GT (testaudio::rms (out.data() + (int) (1.4 * rate), 4800), 0.2);

    juce::AudioBuffer<float> tail (2, s.stretcher.inputLatency() + s.stretcher.outputLatency());
    s.stretcher.flush (tail.getArrayOfWritePointers(), tail.getNumSamples());

    // The tone ends near the start of the tail, and the tail ends in silence.
    EXPECT_LT (testaudio::rms (tail.getReadPointer (0) + tail.getNumSamples() - 2048, 2048), 1.0e-3);
    EXPECT_EQ (s.stretcher.getUnderrunSamples(), 0);
}

TEST (TimeStretcher, LongRunsNeverRunDry)
{
    // A 44.1 kHz sound played at 48 kHz, 4/3 faster and 3 semitones up, for half a minute.
    Stream s (2);
    s.stretcher.setTransposeFactor ((float) (std::pow (2.0, 3.0 / 12.0) * 44100.0 / 48000.0));
    auto input = testaudio::makeBuffer (2, 40 * (int) rate, [] (int c, int i) { return 0.3f * testaudio::sine (220.0 + 110 * c, rate, i); });
    s.play (input, 44100.0 / 48000.0 * 4.0 / 3.0, 30 * (int) rate);
    EXPECT_EQ (s.stretcher.getUnderrunSamples(), 0);
    EXPECT_EQ (s.stretcher.getLibraryMessages(), 0);
}

TEST (TimeStretcher, SpeedChangesMidStreamTakeHold)
{
    Stream s (2);
    auto input = testaudio::makeBuffer (2, 30 * (int) rate, [] (int, int i) { return 0.3f * testaudio::sine (250.0, rate, i); });
    juce::AudioBuffer<float> chunk (2, block);
    s.stretcher.outputSeek (input.getArrayOfReadPointers(), s.stretcher.outputSeekLength (1.25f));

    int read = s.stretcher.outputSeekLength (1.25f);
    double carry = 0.0;
    std::vector<float> late;

    // Ten seconds at 1.25, then ten at 0.8 with the odd fractional block size.
    for (int b = 0; b < 2 * 10 * (int) rate / block; ++b)
    {
        const double speed = b < 10 * (int) rate / block ? 1.25 : 0.8;
        const double want = block * speed + carry;
        const int take = (int) want;
        carry = want - take;
        const float* in[2] = { input.getReadPointer (0, read), input.getReadPointer (1, read) };
        read += take;
        s.stretcher.process (in, take, chunk.getArrayOfWritePointers(), block);

        if (b > 15 * (int) rate / block)
            late.insert (late.end(), chunk.getReadPointer (0), chunk.getReadPointer (0) + block);
    }

    EXPECT_EQ (s.stretcher.getUnderrunSamples(), 0);
    EXPECT_NEAR (testaudio::zeroCrossingFrequency (late.data(), (int) late.size(), rate), 250.0, 2.0);
}

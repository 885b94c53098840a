/*
 * Checks loadSound with streams held in memory: WAV data built here, junk, a cut-off file and a
 * made-up format that claims a huge length. Success is judged by the channel count, length, rate
 * or samples of the returned Sound, and refusal by a null result. The stream is handed over with
 * the call, so TrackedStream counts destructions to show that a refused one is freed exactly once.
 */
#include "core/SoundLoader.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

using velmoranth::loadSound;

namespace
{
struct LoaderTest : testing::Test
{
    LoaderTest() { formats.registerBasicFormats(); }
    juce::AudioFormatManager formats;
};

// A format whose reader claims more samples per channel than a Sound may hold; its samples are
// all zero, so nothing but the claimed length is involved.
struct HugeReader final : juce::AudioFormatReader
{
    explicit HugeReader (juce::InputStream* in) : juce::AudioFormatReader (in, "huge")
    {
        sampleRate = 1000000.0;
        // 600000000 is above 2^29 (536870912). At 1 MHz it lasts 600 seconds, so a longer time
        // limit leaves the sample cap to act alone.
        lengthInSamples = 600000000;
        numChannels = 1;
        bitsPerSample = 32;
        usesFloatingPointData = true;
    }

    // With usesFloatingPointData set, the int pointers address float samples, and an integer zero
    // has the same bits as 0.0f. A null pointer marks a channel that the caller does not want.
    bool readSamples (int* const* dest, int numDest, int offset, juce::int64, int num) override
    {
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr)
                std::fill (dest[c] + offset, dest[c] + offset + num, 0);

        return true;
    }
};

struct HugeFormat final : juce::AudioFormat
{
    HugeFormat() : juce::AudioFormat ("huge", ".huge") {}
    juce::Array<int> getPossibleSampleRates() override { return { 1000000 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 32 }; }
    bool canDoStereo() override { return false; }
    bool canDoMono() override { return true; }

    // On success the reader owns the stream. On failure it is deleted only if the caller asks for
    // that; otherwise the caller keeps it and can try another format.
    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteOnFailure) override
    {
        char magic[4] {};

        if (in->read (magic, 4) == 4 && std::memcmp (magic, "HUGE", 4) == 0)
            return new HugeReader (in);

        if (deleteOnFailure)
            delete in;

        return nullptr;
    }

    std::unique_ptr<juce::AudioFormatWriter> createWriterFor (std::unique_ptr<juce::OutputStream>&,
                                                              const juce::AudioFormatWriterOptions&) override
    {
        return {};
    }
};

// Counts its destructions, to show that the loader never leaks a stream.
struct TrackedStream final : juce::MemoryInputStream
{
    // The stream copies its data but refers to the caller's counter, which must outlive it.
    TrackedStream (const juce::MemoryBlock& data, int& deaths) : juce::MemoryInputStream (data, true), counter (deaths) {}
    ~TrackedStream() override { ++counter; }
    int& counter;
};
} // namespace

TEST_F (LoaderTest, ChannelCountsFoldToOneOrTwo)
{
    struct Case { int fileChannels; int expected; };

    for (auto c : { Case { 1, 1 }, Case { 2, 2 }, Case { 6, 2 } })
    {
        // Each channel has its own offset, so swapped or mixed channels would show: at sample 500
        // channel 0 holds 0.15 and channel 1 holds 0.25.
        auto source = testaudio::makeBuffer (c.fileChannels, 1000, [] (int ch, int i)
                                             { return (float) (ch + 1) * 0.1f + (float) i * 1.0e-4f; });
        auto sound = loadSound (formats, testaudio::wavStream (source, 48000.0), 60.0);

        ASSERT_NE (sound, nullptr) << c.fileChannels;
        EXPECT_EQ (sound->buffer.getNumChannels(), c.expected);
        EXPECT_EQ (sound->buffer.getNumSamples(), 1000);
        EXPECT_EQ (sound->sampleRate, 48000.0);

        // The first two channels pass unchanged; nothing is mixed down.
        for (int ch = 0; ch < c.expected; ++ch)
            for (int i : { 0, 500, 999 })
                EXPECT_FLOAT_EQ (sound->buffer.getSample (ch, i), source.getSample (ch, i));
    }
}

TEST_F (LoaderTest, LongFileIsCutToTheLimit)
{
    const double rate = 22050.0;
    // 90 s is 1984500 samples, of which the 60 s limit leaves 1323000.
    auto source = testaudio::makeBuffer (1, (int) (90 * rate), [] (int, int i) { return (float) (i % 100) / 100.0f; });
    auto sound = loadSound (formats, testaudio::wavStream (source, rate, 16), 60.0);

    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (sound->buffer.getNumSamples(), (int) (60 * rate));
    // The 16-bit file rounds to steps of 1/32768, about 3.1e-5, which the tolerance has to cover.
    EXPECT_NEAR (sound->buffer.getSample (0, 12345), source.getSample (0, 12345), 1.0e-4);
}

TEST_F (LoaderTest, FailuresGiveNothingAndFreeTheStream)
{
    int deaths = 0;
    const char garbage[] = "this is not audio at all, not even close to it";
    juce::MemoryBlock junk (garbage, sizeof (garbage));

    EXPECT_EQ (loadSound (formats, std::make_unique<TrackedStream> (junk, deaths), 60.0), nullptr);
    EXPECT_EQ (deaths, 1);

    EXPECT_EQ (loadSound (formats, nullptr, 60.0), nullptr);

    // A header that declares no samples at all.
    auto empty = testaudio::wavFile (juce::AudioBuffer<float> (2, 0), 44100.0);
    EXPECT_EQ (loadSound (formats, std::make_unique<TrackedStream> (empty, deaths), 60.0), nullptr);
    EXPECT_EQ (deaths, 2);

    // A file cut off inside its header.
    auto wav = testaudio::wavFile (testaudio::makeBuffer (1, 100, [] (int, int) { return 0.5f; }), 44100.0);
    // 20 bytes hold the 12-byte RIFF header and one 8-byte chunk header, so no format fields can
    // be read.
    juce::MemoryBlock truncated (wav.getData(), 20);
    EXPECT_EQ (loadSound (formats, std::make_unique<juce::MemoryInputStream> (truncated, true), 60.0), nullptr);
}

// A PCM WAV file of some frames of silence with any number of channels.
juce::MemoryBlock wideWav (int channels, int bits, int frames)
{
    const auto frameBytes = channels * bits / 8;
    const auto dataBytes = frameBytes * frames;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk, 8 of the
    // data header, then the samples.
    out.writeInt (36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt (8000);
    out.writeInt (8000 * frameBytes);
    out.writeShort ((short) frameBytes);
    out.writeShort ((short) bits);
    out.write ("data", 4);
    out.writeInt (dataBytes);
    out.writeRepeatedByte (0, (size_t) dataBytes);
    return out.getMemoryBlock();
}

TEST_F (LoaderTest, FramesTooWideForJucesReadersAreRefused)
{
    // JUCE's WAV reader never returns from a file whose frame exceeds 5760 bytes; the widest
    // frame it reads is taken, folded to two channels.
    const auto widest = loadSound (formats, std::make_unique<juce::MemoryInputStream> (wideWav (1440, 32, 3), true), 60.0);
    ASSERT_NE (widest, nullptr);
    EXPECT_EQ (widest->buffer.getNumChannels(), 2);
    EXPECT_EQ (widest->buffer.getNumSamples(), 3);

    // 1441 * 4 = 5764 bytes is one channel too wide. The next file has 2-byte samples but 8000
    // bytes per frame, so the limit is on bytes, not on sample size. Passing either to JUCE's
    // reader would hang the test instead of failing it.
    EXPECT_EQ (loadSound (formats, std::make_unique<juce::MemoryInputStream> (wideWav (1441, 32, 3), true), 60.0), nullptr);
    EXPECT_EQ (loadSound (formats, std::make_unique<juce::MemoryInputStream> (wideWav (4000, 16, 2), true), 60.0), nullptr);
}

TEST_F (LoaderTest, SampleRateIsTheFilesOwn)
{
    auto sound = loadSound (formats, testaudio::wavStream (testaudio::makeBuffer (2, 64, [] (int, int) { return 0.0f; }), 96000.0), 1.0);
    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (sound->sampleRate, 96000.0);
}

TEST (LoaderLimits, LengthIsCappedBelowTwoToThe29)
{
    juce::AudioFormatManager formats;
    // The manager takes ownership of the format, and with no other one registered the stream can
    // be opened by HugeFormat alone.
    formats.registerFormat (new HugeFormat(), true);

    juce::MemoryBlock magic ("HUGE", 4);
    // 1.0e6 s at 1 MHz would allow 10^12 samples, so maxSoundSamples is the limit that applies.
    // The test needs memory for a buffer of that length.
    auto sound = loadSound (formats, std::make_unique<juce::MemoryInputStream> (magic, true), 1.0e6);

    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (sound->buffer.getNumSamples(), velmoranth::maxSoundSamples);
    EXPECT_EQ (sound->buffer.getNumChannels(), 1);
}

#include "core/TimeStretcher.h"
#include "TestAudio.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/StretcherDelayTable.h"

namespace
{
const auto& stretcherDelaysForTests() { return stretcherDelays::samples; }
}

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

//==============================================================================
// The outer-resampler configuration: the library runs at unity pitch and a resampler outside it
// does the pitch and the rate change. These cases play streams the way the preview player does:
// a sound at soundRate played at outputRate, `ratio` times faster, shifted by `semitones`.
namespace
{
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

struct Playback
{
    double soundRate = 48000.0, outputRate = 48000.0, ratio = 1.0, semitones = 0.0;

    double f() const { return soundRate / outputRate; }
    double g() const { return f() * ratio; }
    double transpose() const { return std::pow (2.0, semitones / 12.0) * f(); }
};

// Plays `input` (at the sound's rate) from its first sample and returns channel 0 of the output.
std::vector<float> playOuter (const juce::AudioBuffer<float>& input, const Playback& p, int outputLength,
                              juce::int64* underruns = nullptr, int blockSize = 512)
{
    TimeStretcher s;
    const int capacity = 10 * blockSize + (int) (2.0 * p.outputRate);
    const auto r = (float) p.outputRate;
    s.configure (p.outputRate, input.getNumChannels(), (int) (r * 0.1f), (int) (r * 0.04f), true, capacity,
                 TimeStretcher::Engine::outerResampler);
    s.setTransposeFactor ((float) p.transpose());

    const int seek = juce::jlimit (1, capacity, s.outputSeekLength ((float) p.g()));
    juce::AudioBuffer<float> padded (input.getNumChannels(), input.getNumSamples() + capacity + 4 * blockSize);
    padded.clear();

    for (int c = 0; c < input.getNumChannels(); ++c)
        padded.copyFrom (c, 0, input, c, 0, input.getNumSamples());

    s.outputSeek (padded.getArrayOfReadPointers(), seek);

    std::vector<float> out ((size_t) outputLength);
    juce::AudioBuffer<float> chunk (input.getNumChannels(), blockSize);
    double read = seek, carry = 0.0;

    for (int done = 0; done < outputLength; done += blockSize)
    {
        const double want = blockSize * p.g() + carry;
        const int take = (int) want;
        carry = want - take;
        const int at = juce::jmin ((int) read, padded.getNumSamples() - take);
        const float* in[2] = { padded.getReadPointer (0, at), padded.getReadPointer (input.getNumChannels() - 1, at) };
        read += take;
        s.process (in, take, chunk.getArrayOfWritePointers(), blockSize);

        for (int i = 0; i < blockSize && done + i < outputLength; ++i)
            out[(size_t) (done + i)] = chunk.getSample (0, i);
    }

    if (underruns != nullptr)
        *underruns = s.getUnderrunSamples();

    return out;
}

// Index of the largest magnitude within [from, to).
int peakWithin (const std::vector<float>& v, int from, int to)
{
    from = juce::jmax (0, from);
    to = juce::jmin ((int) v.size(), to);
    int best = from;

    for (int i = from; i < to; ++i)
        if (std::abs (v[(size_t) i]) > std::abs (v[(size_t) best]))
            best = i;

    return best;
}

// The first index within [from, to) that reaches half the largest magnitude there: a stretched
// click is smeared over the window, and its onset stays put where its peak wanders.
int onsetWithin (const std::vector<float>& v, int from, int to)
{
    const int peak = peakWithin (v, from, to);
    const float half = 0.5f * std::abs (v[(size_t) peak]);

    for (int i = juce::jmax (0, from); i < peak; ++i)
        if (std::abs (v[(size_t) i]) >= half)
            return i;

    return peak;
}

// The energy centre of [from, to): where a smeared click sits, whichever of its lobes is largest.
double centreWithin (const std::vector<float>& v, int from, int to)
{
    double sum = 0.0, weighted = 0.0;

    for (int i = juce::jmax (0, from); i < juce::jmin ((int) v.size(), to); ++i)
    {
        const double e = (double) v[(size_t) i] * v[(size_t) i];
        sum += e;
        weighted += e * i;
    }

    return sum > 0.0 ? weighted / sum : from;
}

struct Clicks
{
    juce::AudioBuffer<float> input;
    std::vector<int> at; // input positions
};

Clicks clickTrain (double rate, double seconds, int count)
{
    Clicks c;
    const int n = (int) (seconds * rate);
    c.input = testaudio::makeBuffer (1, n, [] (int, int) { return 0.0f; });

    for (int k = 0; k < count; ++k)
    {
        const int i = (int) ((double) k * (n - 1) / count);
        c.at.push_back (i);
        c.input.setSample (0, i, 1.0f);
    }

    return c;
}

// Where each click comes out relative to where it belongs, in output samples.
std::vector<double> clickErrors (const Playback& p, double inputSeconds, int count)
{
    const auto clicks = clickTrain (p.soundRate, inputSeconds, count);
    const double outPerIn = 1.0 / p.g();
    const int length = (int) (clicks.input.getNumSamples() * outPerIn) + (int) (0.2 * p.outputRate);
    const auto out = playOuter (clicks.input, p, length);
    const int window = (int) (0.03 * p.outputRate);
    std::vector<double> errors;

    for (int i : clicks.at)
    {
        const double expected = i * outPerIn;
        errors.push_back (onsetWithin (out, (int) expected - window, (int) expected + window) - expected);
    }

    return errors;
}

// The median error of the later clicks: the library places a transient to within about a hop
// of its time, so single clicks scatter round the delay the table holds.
double laterMedian (std::vector<double> v)
{
    v.erase (v.begin());
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

// The shipped delay table matches the library: at each ratio, later clicks come out where they
// belong. With VELMORANTH_WRITE_DELAY_TABLE=<path of core/StretcherDelayTable.h> it measures the
// library afresh and writes the table there.
TEST (TimeStretcherDelayTable, MatchesTheLibrary)
{
    const auto target = juce::SystemStats::getEnvironmentVariable ("VELMORANTH_WRITE_DELAY_TABLE", {});
    const int count = (int) std::size (stretcherDelaysForTests());
    std::vector<double> measured;

    for (int i = 0; i < count; ++i)
    {
        const double ratio = std::pow (2.0, -3.0 + 0.25 * i); // the library's time ratio
        const double e = target.isEmpty() && sanitized && i % 4 != 0 ? 0.0
                                                                    : laterMedian (clickErrors ({ 48000, 48000, 1.0 / ratio, 0 },
                                                                                              juce::jmax (1.5, 6.0 / ratio), 24));
        measured.push_back (stretcherDelaysForTests()[(size_t) i] + e);

        // Past a stretch of 4 the library's transients scatter by more than the check allows;
        // those entries are kept as measured.
        if (target.isEmpty() && ratio <= 4.0)
            EXPECT_LE (std::abs (e), 0.002 * 48000) << "time ratio " << ratio;
    }

    if (target.isNotEmpty())
    {
        juce::String numbers;

        for (auto v : measured)
            numbers << (numbers.isEmpty() ? "" : ", ") << juce::String (v, 1);

        auto text = juce::File (target).loadFileAsString();
        const auto from = text.indexOf ("samples[] = {");
        const auto to = text.indexOf (from, "};");
        ASSERT_TRUE (from >= 0 && to > from) << target;
        text = text.substring (0, from) + "samples[] = { " + numbers + " " + text.substring (to);
        ASSERT_TRUE (juce::File (target).replaceWithText (text));
    }
}

// A click at the seek point comes out at the start, and the later ones where they belong, within
// 5 ms, over the tempo and pitch range the player uses (and beyond it: ratios 0.5 and 2).
TEST (TimeStretcherOuterResampler, ClicksComeOutWhereTheyBelong)
{
    struct Case { double ratio, semitones; };
    std::vector<Case> cases;

    for (double ratio : { 0.5, 0.8, 1.0, 1.25, 2.0 })
        for (double st : { -12.0, -3.0, 0.0, 3.0, 12.0 })
            cases.push_back ({ ratio, st });

    cases.push_back ({ 1.0, -24.0 });
    cases.push_back ({ 1.0, 24.0 });

    for (size_t k = 0; k < cases.size(); ++k)
    {
        if (sanitized && k % 3 != 0)
            continue;

        const auto& c = cases[k];
        const Playback p { 44100, 48000, c.ratio, c.semitones };
        const auto errors = clickErrors (p, 2.4 * p.g() / (44100.0 / 48000.0), 8);
        const double limit = 0.005 * p.outputRate;

        EXPECT_LE (std::abs (errors[0]), limit) << "seek point, ratio " << c.ratio << ", " << c.semitones << " st";

        // The timeline: the later clicks' median. The library places each transient to within
        // about a hop of it (up to 12 ms here, more beyond a stretch of 3), so single clicks are
        // held to a looser bound, and not at all where the library stretches by 4 or a quarter
        // (up to 27 ms at -24 st: a shift down is resampled after the library, which stretches
        // its scatter with the pitch).
        const double libraryRatio = std::pow (2.0, c.semitones / 12.0) / c.ratio;
        std::vector<double> later (errors.begin() + 1, errors.end());
        std::sort (later.begin(), later.end());
        EXPECT_LE (std::abs (later[later.size() / 2]), limit) << "timeline, ratio " << c.ratio << ", " << c.semitones << " st";

        if (libraryRatio > 0.3 && libraryRatio < 3.0)
            EXPECT_LE (std::abs (later.front()) > std::abs (later.back()) ? std::abs (later.front()) : std::abs (later.back()),
                       0.013 * p.outputRate) << "single click, ratio " << c.ratio << ", " << c.semitones << " st";
    }
}

// A sine comes out at the shifted frequency with no silent run, for every shift the page can send
// and sounds at 22.05, 44.1 and 48 kHz played at 44.1, 48 and 96 kHz.
TEST (TimeStretcherOuterResampler, PitchIsRightAtEveryShiftAndRate)
{
    int k = 0;

    for (double soundRate : { 22050.0, 44100.0, 48000.0 })
    {
        for (double outputRate : { 44100.0, 48000.0, 96000.0 })
        {
            for (double st : { -24.0, -12.0, -3.0, 0.0, 3.0, 12.0, 24.0 })
            {
                if (sanitized && ++k % 5 != 0)
                    continue;

                const Playback p { soundRate, outputRate, 0.8, st };
                const double tone = 1000.0;
                auto input = testaudio::makeBuffer (1, (int) (3.0 * soundRate), [=] (int, int i)
                                                    { return 0.5f * testaudio::sine (tone, soundRate, i); });
                juce::int64 underruns = 0;
                const int length = (int) (1.0 * outputRate);
                const auto out = playOuter (input, p, length, &underruns);
                const double expected = tone * std::pow (2.0, st / 12.0);

                // After the onset: the pitch, and no 10 ms window near silence.
                const int from = (int) (0.2 * outputRate);
                EXPECT_NEAR (testaudio::zeroCrossingFrequency (out.data() + from, length - from, outputRate), expected,
                             expected * 0.01) << soundRate << " -> " << outputRate << ", " << st << " st";

                const int window = (int) (0.01 * outputRate);
                int silent = 0;

                for (int i = from; i + window <= length; i += window)
                    silent += testaudio::rms (out.data() + i, window) < 0.05 ? 1 : 0;

                EXPECT_EQ (silent, 0) << soundRate << " -> " << outputRate << ", " << st << " st";
                EXPECT_EQ (underruns, 0) << soundRate << " -> " << outputRate << ", " << st << " st";
            }
        }
    }
}

// A shift up that carries a tone beyond the output's Nyquist must drop it, not fold it back into
// the audible band; a tone that stays below passes at its level.
TEST (TimeStretcherOuterResampler, ToneShiftedBeyondNyquistIsDroppedNotFolded)
{
    struct Case { double soundRate, outputRate, semitones, tone; bool beyond; };

    for (const auto& c : { Case { 44100.0, 48000.0, 12.0, 15000.0, true },   // 30 kHz: would fold to 18 kHz
                           Case { 48000.0, 48000.0, 24.0, 8000.0, true },    // 32 kHz
                           Case { 22050.0, 44100.0, 12.0, 10000.0, false },  // 20 kHz stays
                           Case { 44100.0, 48000.0, 12.0, 5000.0, false } })
    {
        const Playback p { c.soundRate, c.outputRate, 1.0, c.semitones };
        auto input = testaudio::makeBuffer (1, (int) (2.0 * c.soundRate), [&] (int, int i)
                                            { return 0.5f * testaudio::sine (c.tone, c.soundRate, i); });
        const int length = (int) (1.0 * c.outputRate);
        const auto out = playOuter (input, p, length);
        const int from = (int) (0.3 * c.outputRate);
        const double level = testaudio::rms (out.data() + from, length - from) / (0.5 / std::sqrt (2.0));

        if (c.beyond)
            EXPECT_LT (level, 0.01) << c.tone << " Hz at " << c.semitones << " st"; // below -40 dB
        else
            EXPECT_GT (level, 0.5) << c.tone << " Hz at " << c.semitones << " st";
    }
}

#include "core/EditRender.h"
#include "core/TimeStretcher.h"
#include "TestAudio.h"

#include <gtest/gtest.h>
#include <cmath>
#include <iostream>
#include <vector>

namespace
{
constexpr double rate = 44100.0;

int seconds (double s) { return (int) std::lround (s * rate); }

// Every sample differs from its neighbours, so a cut or a reversal shows exactly.
velmoranth::Sound rampSound (int channels, int samples)
{
    return *testaudio::makeSound (testaudio::makeBuffer (channels, samples, [] (int c, int i)
                                                         { return (c == 0 ? 1.0f : -1.0f) * (float) i * 1.0e-5f; }),
                                  rate);
}

velmoranth::Sound toneSound (int samples, double leftHz, double rightHz, int channels = 2)
{
    return *testaudio::makeSound (testaudio::makeBuffer (channels, samples, [=] (int c, int i)
                                                         { return 0.5f * testaudio::sine (c == 0 ? leftHz : rightHz, rate, i); }),
                                  rate);
}

velmoranth::Sound constantSound (int samples, float value)
{
    return *testaudio::makeSound (testaudio::makeBuffer (1, samples, [=] (int, int) { return value; }), rate);
}

// Clicks every `spacing` samples, starting at the first sample.
velmoranth::Sound clickSound (int samples, int spacing)
{
    return *testaudio::makeSound (testaudio::makeBuffer (2, samples, [=] (int, int i) { return i % spacing == 0 ? 0.9f : 0.0f; }),
                                  rate);
}

// Where each click comes out, and how much of it: the energy and its centre in the window of
// `spacing` samples around the place it is expected. The centre holds still when a shifted click
// is smeared.
struct Click { double position = 0.0, energy = 0.0; };

std::vector<Click> findClicks (const juce::AudioBuffer<float>& b, double spacing, int clicks)
{
    std::vector<Click> found;
    const float* d = b.getReadPointer (0);

    for (int k = 0; k < clicks; ++k)
    {
        const int centre = (int) std::lround (k * spacing);
        const int from = juce::jmax (0, centre - (int) (spacing / 2));
        const int to = juce::jmin (b.getNumSamples(), centre + (int) (spacing / 2));
        Click click;
        double moment = 0.0;

        for (int i = from; i < to; ++i)
        {
            click.energy += (double) d[i] * d[i];
            moment += (double) d[i] * d[i] * i;
        }

        click.position = click.energy > 0.0 ? moment / click.energy : -1.0e9;
        found.push_back (click);
    }

    return found;
}

bool sameSamples (const juce::AudioBuffer<float>& b, const juce::AudioBuffer<float>& source, int first, bool reversed)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const int from = reversed ? first + b.getNumSamples() - 1 - i : first + i;

            if (! juce::exactlyEqual (b.getSample (c, i), source.getSample (c, from)))
                return false;
        }

    return true;
}
} // namespace

TEST (EditRender, CutsTheRangeOrLeavesNothing)
{
    const auto sound = rampSound (2, seconds (2.0));
    const int n = sound.buffer.getNumSamples();

    struct Case { double start, end; bool reverse; int first, count; };

    for (auto c : { Case { 1.0, 0.5, false, 0, 0 },                 // ends before it starts
                    Case { 0.0, 0.0, false, 0, n },                  // the whole sound
                    Case { 0.5, 9.0, false, seconds (0.5), n - seconds (0.5) }, // cut at the sound's end
                    Case { 0.25, 0.0, true, seconds (0.25), n - seconds (0.25) },
                    Case { -1.0, 0.5, true, 0, seconds (0.5) },
                    Case { 2.5, 0.0, false, 0, 0 },                 // starts after the end
                    Case { 1.0, 1.0, false, 0, 0 },
                    Case { 1.0, 1.0 + 15.0 / rate, false, 0, 0 },     // 15 samples: too short
                    Case { 1.0, 1.0 + 16.0 / rate, false, seconds (1.0), 16 },
                    Case { 1.0, 1.0 + 16.0 / rate, true, seconds (1.0), 16 } })
    {
        RenderOptions o;
        o.start = c.start;
        o.end = c.end;
        o.reverse = c.reverse;
        const auto b = renderEdit (sound, o);

        SCOPED_TRACE (testing::Message() << c.start << " .. " << c.end << (c.reverse ? " reversed" : ""));

        if (c.count == 0)
        {
            EXPECT_EQ (b.getNumChannels(), 0);
            EXPECT_EQ (b.getNumSamples(), 0);
            continue;
        }

        ASSERT_EQ (b.getNumChannels(), 2);
        ASSERT_EQ (b.getNumSamples(), c.count);
        EXPECT_TRUE (sameSamples (b, sound.buffer, c.first, c.reverse));
    }
}

TEST (EditRender, NoStretchWithoutARealChange)
{
    // The folded ratio of 100 to 200 bpm is 1, and so is any ratio without both tempos; a shift of
    // 0.0005 semitones is below what counts. The cut is copied unchanged.
    const auto sound = toneSound (seconds (4.0), 440.0, 660.0);

    struct Case { double soundBpm, targetBpm, semitones; };

    for (auto c : { Case { 100.0, 200.0, 0.0 }, Case { 100.0, 50.0, 0.0 }, Case { 0.0, 125.0, 0.0 },
                    Case { 100.0, 0.0, 0.0 }, Case { 0.0, 0.0, 0.0005 }, Case { 120.0, 240.0, -0.0005 } })
    {
        RenderOptions o;
        o.soundBpm = c.soundBpm;
        o.targetBpm = c.targetBpm;
        o.semitones = c.semitones;
        const auto b = renderEdit (sound, o);

        SCOPED_TRACE (testing::Message() << c.soundBpm << " -> " << c.targetBpm << " bpm, " << c.semitones);
        ASSERT_EQ (b.getNumSamples(), sound.buffer.getNumSamples());
        EXPECT_TRUE (sameSamples (b, sound.buffer, 0, false));
    }
}

TEST (EditRender, StretchesAndShiftsToTheExactLength)
{
    // Left 440 Hz, right 660 Hz, so that a swapped or merged channel shows.
    struct Case { double cut, soundBpm, targetBpm, semitones; int channels; int expectedLength; double pitch; };

    for (auto c : { Case { 4.0, 100.0, 125.0, 0.0, 2, seconds (3.2), 1.0 },
                    Case { 4.0, 100.0, 125.0, 3.0, 2, seconds (3.2), std::pow (2.0, 3.0 / 12.0) },
                    Case { 2.0, 0.0, 0.0, 12.0, 2, seconds (2.0), 2.0 },
                    Case { 2.0, 0.0, 0.0, -7.0, 1, seconds (2.0), std::pow (2.0, -7.0 / 12.0) },
                    Case { 3.0, 120.0, 90.0, 0.0, 1, seconds (4.0), 1.0 } })
    {
        const auto sound = toneSound (seconds (c.cut), 440.0, 660.0, c.channels);
        RenderOptions o;
        o.soundBpm = c.soundBpm;
        o.targetBpm = c.targetBpm;
        o.semitones = c.semitones;
        const auto b = renderEdit (sound, o);

        SCOPED_TRACE (testing::Message() << c.cut << " s, " << c.soundBpm << " -> " << c.targetBpm << " bpm, "
                                         << c.semitones << " semitones, " << c.channels << " channels");
        ASSERT_EQ (b.getNumChannels(), c.channels);
        ASSERT_EQ (b.getNumSamples(), c.expectedLength);

        // A steady stretch from the middle, away from the onset and the end.
        const int from = b.getNumSamples() / 4;
        const int length = b.getNumSamples() / 2;

        for (int ch = 0; ch < c.channels; ++ch)
        {
            const double expected = (ch == 0 ? 440.0 : 660.0) * c.pitch;
            EXPECT_NEAR (testaudio::zeroCrossingFrequency (b.getReadPointer (ch, from), length, rate), expected, expected * 0.005)
                << "channel " << ch;
            EXPECT_NEAR (testaudio::rms (b.getReadPointer (ch, from), length), 0.5 / std::sqrt (2.0), 0.06) << "channel " << ch;
        }
    }
}

TEST (EditRender, StretchedEditStartsAtTheCutAndKeepsItsTimingToTheEnd)
{
    // Clicks every half second; after the tempo change they come every 0.5 / g s, from the first
    // sample of the cut (the stretcher's latency is gone) to the last (the tail is flushed). The stretcher
    // places clicks within a few milliseconds and smears shifted ones, downward ones most; a long
    // cut shows that nothing drifts or is lost on the way. Tolerances in samples, for the first
    // click and for the others.
    struct Case { double cut, targetBpm, semitones; double firstTolerance, tolerance; };

    for (auto c : { Case { 4.0, 125.0, 0.0, 48, 110 }, Case { 30.0, 125.0, 0.0, 48, 110 },
                    Case { 4.0, 125.0, 3.0, 220, 220 }, Case { 4.0, 125.0, 12.0, 441, 441 },
                    Case { 4.0, 125.0, -12.0, 662, 662 }, Case { 4.0, 100.0, 12.0, 441, 441 },
                    Case { 4.0, 100.0, 24.0, 441, 441 } })
    {
        const int spacing = seconds (0.5);
        const auto sound = clickSound (seconds (c.cut), spacing);
        RenderOptions o;
        o.soundBpm = 100.0;
        o.targetBpm = c.targetBpm;
        o.semitones = c.semitones;
        const auto b = renderEdit (sound, o);
        const double g = c.targetBpm / 100.0;

        SCOPED_TRACE (testing::Message() << c.cut << " s to " << c.targetBpm << " bpm, " << c.semitones << " semitones");
        ASSERT_EQ (b.getNumSamples(), seconds (c.cut / g));

        const int clicks = (int) (c.cut / 0.5);
        const double outSpacing = spacing / g;
        const auto found = findClicks (b, outSpacing, clicks);
        double worst = 0.0;

        for (int k = 1; k < clicks; ++k)
            worst = std::max (worst, std::abs (found[(size_t) k].position - k * outSpacing));

        EXPECT_LE (std::abs (found[0].position), c.firstTolerance);
        EXPECT_LE (worst, c.tolerance);
        EXPECT_GT (found.back().energy, 0.5 * found[1].energy) << "the last click is all there";
    }
}

TEST (EditRender, ShortCutsChangePitchAndLengthTogether)
{
    // Below the stretcher's seek length the cut is resampled: an octave up is half as long.
    const auto sound = toneSound (seconds (0.05), 440.0, 660.0);

    struct Case { double semitones, soundBpm, targetBpm; int expectedLength; double factor; };

    for (auto c : { Case { 12.0, 0.0, 0.0, seconds (0.025), 2.0 },
                    Case { -12.0, 0.0, 0.0, seconds (0.1), 0.5 },
                    Case { 12.0, 100.0, 125.0, seconds (0.025), 2.0 }, // the tempo ratio is not applied here
                    Case { 0.0, 100.0, 125.0, seconds (0.05), 1.0 } })
    {
        RenderOptions o;
        o.semitones = c.semitones;
        o.soundBpm = c.soundBpm;
        o.targetBpm = c.targetBpm;
        const auto b = renderEdit (sound, o);

        SCOPED_TRACE (testing::Message() << c.semitones << " semitones, " << c.soundBpm << " -> " << c.targetBpm);
        ASSERT_EQ (b.getNumChannels(), 2);
        ASSERT_EQ (b.getNumSamples(), c.expectedLength);

        for (int ch = 0; ch < 2; ++ch)
        {
            const double expected = (ch == 0 ? 440.0 : 660.0) * c.factor;
            EXPECT_NEAR (testaudio::zeroCrossingFrequency (b.getReadPointer (ch), b.getNumSamples(), rate), expected, expected * 0.02);
        }

        if (juce::exactlyEqual (c.factor, 1.0))
        {
            EXPECT_TRUE (sameSamples (b, sound.buffer, 0, false));
        }
    }
}

TEST (EditRender, ShortInputThresholdIsTheStretchersSeekLength)
{
    // An octave up keeps the length through the stretcher and halves it on the short path; the
    // cut length where this flips is the seek length of a stretcher configured as for a render.
    auto pathAt = [] (int count)
    {
        RenderOptions o;
        o.semitones = 12.0;
        return renderEdit (toneSound (count, 440.0, 660.0, 1), o).getNumSamples() == count;
    };

    int lo = 64, hi = seconds (1.0);
    ASSERT_FALSE (pathAt (lo));
    ASSERT_TRUE (pathAt (hi));

    while (hi - lo > 1)
    {
        const int mid = (lo + hi) / 2;
        (pathAt (mid) ? hi : lo) = mid;
    }

    TimeStretcher s;
    const auto r = (double) (float) rate;
    s.configure (rate, 1, (int) (r * 0.12), (int) (r * 0.03), false, seconds (1.0), TimeStretcher::Engine::finerShortWindow);
    s.setTransposeSemitones (12.0f);

    EXPECT_EQ (hi, s.outputSeekLength (1.0f));
    RecordProperty ("shortInputThreshold", hi);
    std::cout << "[ info     ] short-input threshold at +12 semitones: " << hi << " samples ("
              << hi / rate << " s)" << std::endl;
}

TEST (EditRender, FadesFollowTheEditedAudio)
{
    // On a constant level the gain of every sample shows. fi and fo are the fade lengths in
    // samples after they are limited to the edit; in and out the gain of sample k of each ramp.
    const int h = seconds (3.0);

    struct Case { double fadeIn, fadeOut; int fi, fo; };

    for (auto c : { Case { 1.0, 0.0, seconds (1.0), 0 },
                    Case { 0.0, 0.5, 0, seconds (0.5) },
                    Case { 10.0, 0.0, h, 0 },               // longer than the edit: covers all of it
                    Case { 2.0, 2.0, seconds (2.0), seconds (2.0) }, // overlapping fades multiply
                    Case { 0.0, 60.0, 0, h } })
    {
        RenderOptions o;
        o.fadeIn = c.fadeIn;
        o.fadeOut = c.fadeOut;
        const auto b = renderEdit (constantSound (h, 0.8f), o);

        SCOPED_TRACE (testing::Message() << "in " << c.fadeIn << " s, out " << c.fadeOut << " s");
        ASSERT_EQ (b.getNumSamples(), h);

        double worst = 0.0;

        for (int i = 0; i < h; ++i)
        {
            double gain = 1.0;

            if (i < c.fi)
                gain *= (double) i / c.fi;

            if (i >= h - c.fo)
                gain *= 1.0 - (double) (i - (h - c.fo)) / c.fo;

            worst = std::max (worst, std::abs (b.getSample (0, i) - 0.8 * gain));
        }

        EXPECT_LT (worst, 1.0e-6);
    }

    // The fade-in that covers the whole edit rises from 0 to just under full level.
    RenderOptions o;
    o.fadeIn = 10.0;
    const auto b = renderEdit (constantSound (h, 1.0f), o);
    EXPECT_EQ (b.getSample (0, 0), 0.0f);
    EXPECT_LT (b.getSample (0, h - 1), 1.0f);
    EXPECT_GT (b.getSample (0, h - 1), 0.9999f);
}

TEST (EditRender, FadeInStartsAtTheEndOfAReversedSource)
{
    const auto sound = rampSound (2, seconds (1.0));
    const int n = sound.buffer.getNumSamples();
    RenderOptions o;
    o.reverse = true;
    o.fadeIn = 0.1;
    o.fadeOut = 0.2;
    const auto b = renderEdit (sound, o);

    const int fi = seconds (0.1), fo = seconds (0.2);
    ASSERT_EQ (b.getNumSamples(), n);

    for (int c = 0; c < 2; ++c)
        for (int i : { 0, 1, fi / 2, fi - 1, fi, n / 2, n - fo, n - fo / 2, n - 1 })
        {
            double gain = i < fi ? (double) i / fi : 1.0;

            if (i >= n - fo)
                gain *= 1.0 - (double) (i - (n - fo)) / fo;

            EXPECT_NEAR (b.getSample (c, i), sound.buffer.getSample (c, n - 1 - i) * gain, 1.0e-6) << c << " " << i;
        }
}

TEST (EditRender, NormalisesThePeakTo097)
{
    struct Case { float left, right; float expectedGain; };

    for (auto c : { Case { 0.5f, 0.25f, 1.94f },  // raised: every sample doubled, less 3 %
                    Case { 0.1f, -2.0f, 0.485f }, // lowered, by the louder channel's magnitude
                    Case { 0.0f, 0.0f, 1.0f },    // silence is left as it is
                    Case { 0.000005f, 0.0f, 1.0f } })
    {
        const auto sound = *testaudio::makeSound (testaudio::makeBuffer (2, seconds (1.0), [=] (int ch, int i)
                                                                         { return (ch == 0 ? c.left : c.right) * testaudio::sine (100.0, rate, i + 110); }),
                                                  rate);
        RenderOptions o;
        o.normalize = true;
        const auto b = renderEdit (sound, o);
        const float peak = juce::jmax (sound.buffer.getMagnitude (0, 0, sound.buffer.getNumSamples()),
                                       sound.buffer.getMagnitude (1, 0, sound.buffer.getNumSamples()));

        SCOPED_TRACE (testing::Message() << c.left << " " << c.right);
        ASSERT_EQ (b.getNumSamples(), sound.buffer.getNumSamples());

        const float gain = juce::exactlyEqual (c.expectedGain, 1.0f) ? 1.0f : 0.97f / peak;
        EXPECT_NEAR (gain, c.expectedGain, 0.001f);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < b.getNumSamples(); i += 97)
                ASSERT_FLOAT_EQ (b.getSample (ch, i), sound.buffer.getSample (ch, i) * gain) << ch << " " << i;
    }
}

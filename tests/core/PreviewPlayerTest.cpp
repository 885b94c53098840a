#include "core/PreviewPlayer.h"
#include "TestAudio.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <mutex>

namespace
{
struct Rig
{
    // Stepped block by block: the stretcher is primed inside render (the priming thread has its
    // own tests below).
    Rig (double r = 48000.0, int b = 512, int outputChannels = 2) : rate (r), block (b), out (outputChannels, b)
    {
        player.primeInsideRender (true);
        player.prepare (rate, block);
    }

    // Renders `seconds` of output and returns all of it.
    juce::AudioBuffer<float> run (double seconds, const HostTransport& host = {})
    {
        const int total = (int) std::ceil (seconds * rate / block) * block;
        juce::AudioBuffer<float> all (out.getNumChannels(), total);

        for (int done = 0; done < total; done += block)
        {
            out.clear();
            player.render (out, block, host);

            for (int c = 0; c < out.getNumChannels(); ++c)
                all.copyFrom (c, done, out, c, 0, block);
        }

        return all;
    }

    double rate;
    int block;
    juce::AudioBuffer<float> out;
    PreviewPlayer player;
};

std::shared_ptr<velmoranth::Sound> constantSound (int channels, double seconds, double rate, float value = 0.5f)
{
    return testaudio::makeSound (testaudio::makeBuffer (channels, (int) (seconds * rate), [=] (int c, int)
                                                        { return value * (float) (c + 1); }), rate);
}

std::shared_ptr<velmoranth::Sound> silentSound (double seconds, double rate)
{
    return constantSound (1, seconds, rate, 0.0f);
}

PlayOptions options (double soundBpm, double targetBpm, double semitones = 0, bool loop = false, bool follow = false)
{
    return { soundBpm, targetBpm, semitones, loop, follow };
}

// First and last index whose magnitude exceeds a threshold, or -1.
std::pair<int, int> audibleSpan (const juce::AudioBuffer<float>& b, int from = 0, int to = -1, float threshold = 1.0e-4f)
{
    if (to < 0)
        to = b.getNumSamples();

    int first = -1, last = -1;

    for (int i = from; i < to; ++i)
    {
        if (std::abs (b.getSample (0, i)) > threshold)
        {
            if (first < 0)
                first = i;

            last = i;
        }
    }

    return { first, last };
}
} // namespace

TEST (PreviewPlayer, TempoRatioRules)
{
    struct Case { PlayOptions o; HostTransport host; double ratio; };
    const HostTransport none;
    const HostTransport stoppedHost { true, false, 150.0, 0.0 };
    const HostTransport noTempo { false, true, 0.0, 3.0 };

    for (auto c : { Case { options (90, 180), none, 1.0 },
                    Case { options (90, 120), none, 120.0 / 90.0 },
                    Case { options (0, 120), none, 1.0 },
                    Case { options (100, 0), none, 1.0 },
                    Case { options (100, 125, 0, false, true), stoppedHost, 0.75 },
                    Case { options (100, 125, 0, false, true), noTempo, 1.25 },
                    Case { options (100, 125, 0, false, false), stoppedHost, 1.25 } })
    {
        PreviewPlayer p;
        p.start (silentSound (1.0, 48000), c.o, false);
        EXPECT_NEAR (p.tempoRatio (c.host), c.ratio, 1.0e-9);
    }
}

TEST (PreviewPlayer, ReportsTheTempoItPlaysAt)
{
    Rig rig;
    rig.player.start (constantSound (1, 2.0, 48000), options (90, 180), false);
    rig.run (0.1);
    EXPECT_NEAR (rig.player.getState().bpm, 90.0, 1.0e-9);

    rig.player.setOptions (options (90, 120));
    rig.run (0.1);
    EXPECT_NEAR (rig.player.getState().bpm, 120.0, 1.0e-9);

    rig.player.setOptions (options (0, 120));
    rig.run (0.1);
    EXPECT_EQ (rig.player.getState().bpm, 0.0);
}

TEST (PreviewPlayer, PlainPathPlaysTheSoundAsIsAndEnds)
{
    // Same rate: the cubic read at whole positions returns the samples themselves.
    Rig rig (48000, 256);
    auto sound = testaudio::makeSound (testaudio::makeBuffer (1, 1000, [] (int, int i) { return (float) std::sin (i * 0.05); }), 48000);
    rig.player.start (sound, {}, false);
    auto out = rig.run (0.1);

    for (int i : { 0, 1, 500, 999 })
    {
        EXPECT_FLOAT_EQ (out.getSample (0, i), sound->buffer.getSample (0, i));
        EXPECT_FLOAT_EQ (out.getSample (1, i), sound->buffer.getSample (0, i));
    }

    EXPECT_EQ (out.getMagnitude (0, 1000, out.getNumSamples() - 1000), 0.0f);

    const auto state = rig.player.getState();
    EXPECT_FALSE (state.playing);
    EXPECT_EQ (state.positionSeconds, 0.0);
    EXPECT_NEAR (state.durationSeconds, 1000.0 / 48000.0, 1.0e-12);
}

TEST (PreviewPlayer, PlainPathResamplesToTheOutputRate)
{
    // One second at 44.1 kHz lasts one second at 48 kHz.
    Rig rig (48000, 512);
    rig.player.start (constantSound (1, 1.0, 44100), {}, false);
    auto out = rig.run (1.2);
    auto [first, last] = audibleSpan (out);
    EXPECT_EQ (first, 0);
    EXPECT_NEAR (last, 48000, 2);
}

TEST (PreviewPlayer, StretchedPreviewPlaysItsTailAfterTheEnd)
{
    Rig rig (48000, 512);
    // One second at 100 bpm sped up to 125: 0.8 s of output, then the stretcher's latency.
    auto sound = testaudio::makeSound (testaudio::makeBuffer (2, 48000, [] (int, int i) { return 0.4f * testaudio::sine (500, 48000, i); }), 48000);
    rig.player.start (sound, options (100, 125), false);

    auto out = rig.run (0.8);
    auto state = rig.player.getState();
    EXPECT_TRUE (state.playing);
    EXPECT_NEAR (state.positionSeconds, 1.0, 0.02);
    EXPECT_NEAR (testaudio::zeroCrossingFrequency (out.getReadPointer (0) + 9600, 19200, 48000), 500.0, 5.0);

    // The tone itself stops where its end is due (0.8 s of output, with a little smear).
    auto more = rig.run (2.0);
    auto [first, last] = audibleSpan (more, 0, -1, 0.01f);
    EXPECT_LT (last, 4800);

    state = rig.player.getState();
    EXPECT_FALSE (state.playing);
}

TEST (PreviewPlayer, StretchedPreviewKeepsReportingTheEndDuringItsTail)
{
    Rig rig (48000, 512);
    rig.player.start (constantSound (1, 0.5, 48000), options (0, 0, 5.0), false);

    int blocksAtEnd = 0;

    for (int i = 0; i < 400 && rig.player.getState().playing; ++i)
    {
        rig.run (512.0 / 48000.0);
        const auto s = rig.player.getState();

        if (s.playing && s.positionSeconds >= 0.5)
        {
            EXPECT_DOUBLE_EQ (s.positionSeconds, 0.5);
            ++blocksAtEnd;
        }
    }

    EXPECT_FALSE (rig.player.getState().playing);
    EXPECT_GT (blocksAtEnd, 0);
}

TEST (PreviewPlayer, TinySoundNeverPlays)
{
    Rig rig;
    rig.player.start (constantSound (1, 3.0 / 48000.0, 48000), {}, false);
    EXPECT_TRUE (rig.player.getState().playing);
    auto out = rig.run (0.05);
    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
    const auto s = rig.player.getState();
    EXPECT_FALSE (s.playing);
    EXPECT_EQ (s.positionSeconds, 0.0);
}

TEST (PreviewPlayer, SeekClampsAndRevivesAnEndedPreview)
{
    Rig rig;
    rig.player.start (constantSound (1, 10.0, 48000), {}, false);

    struct Case { double fraction; double seconds; };
    for (auto c : { Case { 0.5, 5.0 }, Case { -1.0, 0.0 }, Case { 0.25, 2.5 } })
    {
        rig.player.seek (c.fraction);
        EXPECT_NEAR (rig.player.getState().positionSeconds, c.seconds, 1.0e-9);
    }

    // Past the end: the position is the end, and the next render ends a non-looping preview.
    rig.player.seek (7.0);
    EXPECT_NEAR (rig.player.getState().positionSeconds, 10.0, 1.0e-9);
    rig.run (0.01);
    EXPECT_FALSE (rig.player.getState().playing);

    rig.player.seek (0.9);
    EXPECT_TRUE (rig.player.getState().playing);
    rig.run (0.5);
    EXPECT_NEAR (rig.player.getState().positionSeconds, 9.0 + 47 * 512 / 48000.0, 1.0e-6);
}

TEST (PreviewPlayer, TurningLoopOnRestartsAnEndedPreview)
{
    Rig rig;
    rig.player.start (constantSound (1, 0.05, 48000), {}, false);
    rig.run (0.1);
    ASSERT_FALSE (rig.player.getState().playing);

    rig.player.setOptions (options (0, 0, 0, true));
    auto out = rig.run (0.2);
    EXPECT_TRUE (rig.player.getState().playing);
    // A loop plays without a gap.
    EXPECT_GT (std::abs (out.getSample (0, 0)), 0.4f);
    EXPECT_GT (std::abs (out.getSample (0, 2400 + 7)), 0.4f);
    EXPECT_GT (std::abs (out.getSample (0, 9000)), 0.4f);
}

TEST (PreviewPlayer, LoopFollowsTheHostBeat)
{
    // A 2 s sound at 120 bpm is a 4-beat loop.
    Rig rig (48000, 480);
    rig.player.start (constantSound (1, 2.0, 48000), options (120, 0, 0, true, true), false);

    const double beatsPerBlock = 480.0 / 48000.0 * 2.0;
    HostTransport host { true, true, 120.0, 5.0 };

    // Starting at beat 5: one beat into the loop, a quarter of the sound.
    rig.run (480.0 / 48000.0, host);
    EXPECT_NEAR (rig.player.getState().positionSeconds, 0.5 + 0.01, 1.0e-6);

    // Running on in step: no re-alignment.
    for (int i = 1; i <= 10; ++i)
    {
        host.ppqPosition = 5.0 + i * beatsPerBlock;
        rig.run (480.0 / 48000.0, host);
    }
    EXPECT_NEAR (rig.player.getState().positionSeconds, 0.5 + 11 * 0.01, 1.0e-6);

    // A drift of 0.04 beat is let be.
    host.ppqPosition = 5.0 + 11 * beatsPerBlock + 0.04;
    rig.run (480.0 / 48000.0, host);
    EXPECT_NEAR (rig.player.getState().positionSeconds, 0.5 + 12 * 0.01, 1.0e-6);

    // A jump back to beat 4.0 (the host looped) re-aligns at once: beat 0 of the loop.
    host.ppqPosition = 4.0;
    rig.run (480.0 / 48000.0, host);
    EXPECT_NEAR (rig.player.getState().positionSeconds, 0.01, 1.0e-6);
}

TEST (PreviewPlayer, ShortLoopCountsAsOneBeat)
{
    // 0.1 s at 120 bpm is 0.2 beat, which rounds to 0: the loop is taken as one beat.
    Rig rig (48000, 480);
    rig.player.start (constantSound (1, 0.1, 48000), options (120, 0, 0, true, true), false);
    rig.run (0.01, HostTransport { true, true, 120.0, 2.5 });
    EXPECT_NEAR (rig.player.getState().positionSeconds, 0.05 + 0.01, 1.0e-6);
}

TEST (PreviewPlayer, ChannelMapping)
{
    struct Case { int soundChannels; int outputChannels; float left; float right; };

    // constantSound gives channel c the value 0.5 * (c + 1).
    for (auto c : { Case { 2, 1, 0.75f, 0.0f }, Case { 1, 2, 0.5f, 0.5f }, Case { 2, 2, 0.5f, 1.0f }, Case { 1, 1, 0.5f, 0.0f } })
    {
        Rig rig (48000, 256, c.outputChannels);
        rig.player.start (constantSound (c.soundChannels, 1.0, 48000), {}, false);
        auto out = rig.run (0.01);
        EXPECT_FLOAT_EQ (out.getSample (0, 100), c.left);

        if (c.outputChannels == 2)
            EXPECT_FLOAT_EQ (out.getSample (1, 100), c.right);
    }
}

TEST (PreviewPlayer, AudibleMarkSchedule)
{
    const double rate = 48000.0;
    const int chime = (int) std::lround (0.42 * rate);

    struct Case { double seconds; bool loop; std::vector<double> starts; };

    for (const auto& c : { Case { 10.0, false, { 1.2, 7.2 } },
                           Case { 2.0, false, { 0.7 } },
                           Case { 10.0, true, { 1.2, 7.2, 13.2 } } })
    {
        Rig rig (rate, 512);
        rig.player.start (silentSound (c.seconds, rate), options (0, 0, 0, c.loop), true);
        auto out = rig.run (14.0);

        int found = 0;

        for (int from = 0; from < out.getNumSamples();)
        {
            auto [first, last] = audibleSpan (out, from, -1, 1.0e-6f);

            if (first < 0)
                break;

            ASSERT_LT (found, (int) c.starts.size()) << c.seconds << " " << c.loop;
            EXPECT_NEAR (first, c.starts[(size_t) found] * rate, 2);
            EXPECT_LE (out.getMagnitude (0, first, chime), PreviewPlayer::chimeGain);
            EXPECT_GT (out.getMagnitude (0, first, chime), 0.05f);
            ++found;
            from = first + chime;
        }

        EXPECT_EQ (found, (int) c.starts.size()) << c.seconds << " " << c.loop;
    }
}

TEST (PreviewPlayer, SeekDoesNotRestartTheMarkClock)
{
    Rig rig (48000, 512);
    rig.player.start (silentSound (10.0, 48000), {}, true);
    rig.run (1.0);
    rig.player.seek (0.0);
    auto out = rig.run (0.5);
    auto [first, last] = audibleSpan (out, 0, -1, 1.0e-6f);
    // The first chime is due 1.2 s after start, whatever the seek did.
    EXPECT_NEAR (first, 1.2 * 48000 - std::ceil (48000.0 / 512) * 512, 2);
}

TEST (PreviewPlayer, PrepareDuringPlaybackContinuesWhereItWas)
{
    Rig rig (48000, 512);
    rig.player.start (constantSound (2, 5.0, 48000), options (100, 125), false);
    rig.run (1.0);
    const double before = rig.player.getState().positionSeconds;

    rig.player.prepare (44100, 256);
    EXPECT_NEAR (rig.player.getState().positionSeconds, before, 1.0e-9);

    juce::AudioBuffer<float> out (2, 256);
    out.clear();
    rig.player.render (out, 256, {});
    EXPECT_NEAR (rig.player.getState().positionSeconds, before + 256 / 44100.0 * 1.25, 1.0e-6);
    EXPECT_GT (out.getMagnitude (0, 0, 256), 0.1f);
}

TEST (PreviewPlayer, SwitchingPathKeepsThePosition)
{
    Rig rig (48000, 512);
    rig.player.start (constantSound (1, 5.0, 48000), {}, false);
    rig.run (1.0);
    const double before = rig.player.getState().positionSeconds;

    rig.player.setOptions (options (0, 0, 2.0));
    auto out = rig.run (512.0 / 48000.0);
    EXPECT_NEAR (rig.player.getState().positionSeconds, before + 512.0 / 48000.0, 1.0e-6);
    // Output continues without a gap of silence at the switch.
    EXPECT_GT (out.getMagnitude (0, 0, 512), 0.3f);
}

TEST (PreviewPlayer, StopDropsTheSound)
{
    Rig rig;
    auto sound = constantSound (1, 1.0, 48000);
    std::weak_ptr<velmoranth::Sound> watch = sound;
    rig.player.start (std::move (sound), {}, false);
    EXPECT_TRUE (rig.player.hasSound());
    rig.player.stop();
    EXPECT_FALSE (rig.player.hasSound());
    EXPECT_TRUE (watch.expired());

    const auto s = rig.player.getState();
    EXPECT_FALSE (s.playing);
    EXPECT_EQ (s.durationSeconds, 0.0);
}

//==============================================================================
// The priming thread: restarts are primed off the audio thread and handed over. Each step waits
// for the priming thread to finish (waitUntilPrimed) before the blocks that check the result.
struct PreviewPlayerTestAccess
{
    // Holds the playing lane as the priming thread does while it renders a piece of it.
    static void holdActiveLane (PreviewPlayer& p, bool hold) { p.active->busy = hold; }

    // Keeps the priming thread from priming a lane while the lock is held.
    static std::unique_lock<std::mutex> holdPrimer (PreviewPlayer& p) { return std::unique_lock (p.primerMutex); }
};

namespace
{
struct ThreadRig
{
    ThreadRig() : out (2, block) { player.prepare (rate, block); }

    // Renders blocks; returns channel 0 of all of them. Between blocks the priming thread gets
    // the time to render ahead that a real-time host's pace gives it.
    std::vector<float> run (int blocks, const HostTransport& host = {})
    {
        std::vector<float> all;

        for (int b = 0; b < blocks; ++b)
        {
            out.clear();
            player.render (out, block, host);
            all.insert (all.end(), out.getReadPointer (0), out.getReadPointer (0) + block);
            player.waitUntilRenderedAhead();
        }

        return all;
    }

    // Renders the block that asks for a start or a seek, which takes over as soon as it is
    // primed, and waits until it is: with the priming thread held off during the block, the
    // hand-over is always at the next one. (Unheld, a busy machine can pause this thread inside
    // the block long enough for the priming to be done, and the start then sounds a block early.)
    std::vector<float> runAsking (const HostTransport& host = {})
    {
        out.clear();

        {
            const auto held = PreviewPlayerTestAccess::holdPrimer (player);
            player.render (out, block, host);
        }

        player.waitUntilPrimed();
        player.waitUntilRenderedAhead();
        return { out.getReadPointer (0), out.getReadPointer (0) + block };
    }

    static constexpr double rate = 48000.0;
    static constexpr int block = 256;
    juce::AudioBuffer<float> out;
    PreviewPlayer player;
};

float peakOf (const float* v, size_t n)
{
    const auto r = juce::FloatVectorOperations::findMinAndMax (v, (int) n);
    return juce::jmax (std::abs (r.getStart()), std::abs (r.getEnd()));
}

// The largest step between neighbouring samples: a click shows as a step far above a tone's own.
float largestStep (const std::vector<float>& v, size_t from = 1)
{
    float worst = 0.0f;

    for (size_t i = juce::jmax ((size_t) 1, from); i < v.size(); ++i)
        worst = juce::jmax (worst, std::abs (v[i] - v[i - 1]));

    return worst;
}

int silentBlocks (const std::vector<float>& v, int block)
{
    int silent = 0;

    for (size_t i = 0; i + (size_t) block <= v.size(); i += (size_t) block)
        silent += testaudio::rms (v.data() + i, block) < 0.02 ? 1 : 0;

    return silent;
}

std::shared_ptr<velmoranth::Sound> toneSound (double seconds, double frequency)
{
    return testaudio::makeSound (testaudio::makeBuffer (2, (int) (seconds * 48000), [=] (int, int i)
                                                        { return 0.4f * testaudio::sine (frequency, 48000, i); }), 48000);
}
} // namespace

TEST (PreviewPlayerPriming, StartSeekAndPitchChangeHandOverWithoutGapOrClick)
{
    ThreadRig rig;
    rig.player.start (toneSound (10.0, 400.0), options (100, 125, 3, true), false);

    // The first block asks for the stretcher and is silent; once it is primed the preview sounds.
    const auto asking = rig.runAsking();
    EXPECT_EQ (peakOf (asking.data(), asking.size()), 0.0f);
    auto first = rig.run (40);
    EXPECT_EQ (silentBlocks (first, ThreadRig::block), 0);
    // A tone's own step at this pitch is below 0.05.
    const float ownStep = largestStep (first, 2048);
    EXPECT_LT (ownStep, 0.06f);

    // A seek: the old preview plays on until the new one is ready, so no block is silent, and
    // the crossfade leaves no click.
    // Handed over at the block after the one that asked, it is 40 blocks on from there.
    rig.player.seek (0.5);
    auto during = rig.runAsking();
    auto after = rig.run (40);
    during.insert (during.end(), after.begin(), after.end());
    EXPECT_EQ (silentBlocks (during, ThreadRig::block), 0);
    EXPECT_LT (largestStep (during), 2.0f * ownStep + 0.02f);
    EXPECT_NEAR (rig.player.getState().positionSeconds, 5.0 + 40 * ThreadRig::block / 48000.0 * 1.25, 1.0e-9);

    // A pitch change: the same hand-over, and the new pitch afterwards.
    rig.player.setOptions (options (100, 125, 7, true));
    auto change = rig.run (1);
    rig.player.waitUntilPrimed();
    auto later = rig.run (200);
    change.insert (change.end(), later.begin(), later.end());
    EXPECT_EQ (silentBlocks (change, ThreadRig::block), 0);
    EXPECT_LT (largestStep (change), 2.0f * ownStep + 0.02f);
    EXPECT_NEAR (testaudio::zeroCrossingFrequency (later.data() + 9600, (int) later.size() - 9600, 48000),
                 400.0 * std::pow (2.0, 7.0 / 12.0), 4.0);
}

// A host jump re-aligns the loop through the hand-over: the new stretcher takes over a little
// later, exactly where the host's beat then is.
TEST (PreviewPlayerPriming, HostReAlignmentLandsOnTheBeat)
{
    ThreadRig rig;
    // A 2 s sound at 120 bpm is a 4-beat loop; the host runs at 150, so the preview is stretched.
    rig.player.start (toneSound (2.0, 300.0), options (120, 0, 0, true, true), false);
    const double beatsPerBlock = ThreadRig::block / 48000.0 * 150.0 / 60.0;
    HostTransport host { true, true, 150.0, 1.0 };

    auto step = [&] (int blocks)
    {
        std::vector<float> all;

        for (int b = 0; b < blocks; ++b)
        {
            auto one = rig.run (1, host);
            all.insert (all.end(), one.begin(), one.end());
            host.ppqPosition += beatsPerBlock;
        }

        return all;
    };

    step (1);
    rig.player.waitUntilPrimed();
    step (20);

    // The host jumps back to beat 0.5.
    host.ppqPosition = 0.5;
    auto jump = step (1);
    rig.player.waitUntilPrimed();
    auto after = step (20);
    jump.insert (jump.end(), after.begin(), after.end());
    EXPECT_EQ (silentBlocks (jump, ThreadRig::block), 0);

    // 21 blocks after the jump the loop is where the host is: (0.5 + 21 blocks) of 4 beats.
    const double beats = 0.5 + 21 * beatsPerBlock;
    EXPECT_NEAR (rig.player.getState().positionSeconds, beats / 4.0 * 2.0, 1.0e-3);
}

// Leaving the plain path (the pitch moved off 0): the plain path plays on until the stretcher is
// ready and is crossfaded into it.
TEST (PreviewPlayerPriming, SwitchFromThePlainPathHasNoGapOrClick)
{
    ThreadRig rig;
    rig.player.start (toneSound (10.0, 400.0), {}, false);
    auto plain = rig.run (20);
    const float ownStep = largestStep (plain);

    rig.player.setOptions (options (0, 0, 2.0));
    auto change = rig.run (1);
    rig.player.waitUntilPrimed();
    auto after = rig.run (100);
    change.insert (change.end(), after.begin(), after.end());

    EXPECT_EQ (silentBlocks (change, ThreadRig::block), 0);
    EXPECT_LT (largestStep (change), 2.0f * ownStep + 0.02f);
    EXPECT_NEAR (testaudio::zeroCrossingFrequency (after.data() + 4800, (int) after.size() - 4800, 48000),
                 400.0 * std::pow (2.0, 2.0 / 12.0), 3.0);
}

//==============================================================================
// Rendering ahead: the priming thread keeps the lane that plays rendered a little ahead, and the
// audio thread renders for itself only when that runs dry. What comes out must be what the audio
// thread would have rendered: the same samples, the same timeline.
namespace
{
// A 44.1 kHz stereo sound of partials and short clicks, every 0.25 s.
std::shared_ptr<velmoranth::Sound> clickedSound (double seconds)
{
    const double rate = 44100.0;
    return testaudio::makeSound (testaudio::makeBuffer (2, (int) (seconds * rate), [=] (int c, int i)
                                                        {
                                                            const int inBeat = i % (int) (0.25 * rate);
                                                            const float click = inBeat < 40 ? 0.8f * (1.0f - inBeat / 40.0f) : 0.0f;
                                                            return click + 0.1f * testaudio::sine (330.0 + 110 * c, rate, i);
                                                        }), rate);
}

// The same preview stepped with the priming done inside render: the reference.
std::vector<float> renderedInside (std::shared_ptr<velmoranth::Sound> sound, const PlayOptions& o, int block, int blocks,
                                   const std::function<void (PreviewPlayer&, int)>& atBlock = {})
{
    PreviewPlayer p;
    p.primeInsideRender (true);
    p.prepare (48000, block);
    p.start (std::move (sound), o, false);
    juce::AudioBuffer<float> out (2, block);
    std::vector<float> all;

    for (int b = 0; b < blocks; ++b)
    {
        if (atBlock)
            atBlock (p, b);

        out.clear();
        p.render (out, block, {});
        all.insert (all.end(), out.getReadPointer (0), out.getReadPointer (0) + block);
    }

    return all;
}

float largestDifference (const float* a, const float* b, int n)
{
    float worst = 0.0f;

    for (int i = 0; i < n; ++i)
        worst = juce::jmax (worst, std::abs (a[i] - b[i]));

    return worst;
}
} // namespace

// With the priming thread (which starts it one block later), rendering ahead or not, and with the
// audio thread going without a block because the priming thread held the lane: every block
// after is the reference's block of the same time.
TEST (PreviewPlayerPriming, RenderedAheadPlaysWhatTheAudioThreadWouldHave)
{
    struct Case { int block; bool ahead; bool heldOnce; };

    for (auto c : { Case { 128, true, false }, Case { 512, true, false }, Case { 128, false, false },
                    Case { 512, false, false }, Case { 256, false, true } })
    {
        const auto sound = clickedSound (1.5);
        const PlayOptions o = options (100, 125, 3, true);
        const int blocks = (int) (2.0 * 48000 / c.block);
        const auto reference = renderedInside (sound, o, c.block, blocks);

        PreviewPlayer p;
        p.renderAhead (c.ahead);
        p.prepare (48000, c.block);
        p.start (sound, o, false);
        juce::AudioBuffer<float> out (2, c.block);
        std::vector<float> all;
        const int held = blocks / 2;

        for (int b = 0; b <= blocks; ++b)
        {
            if (c.heldOnce && b == held)
                PreviewPlayerTestAccess::holdActiveLane (p, true);

            out.clear();

            {
                // A start plays as soon as its lane is ready; on a busy machine the priming thread
                // can be done before the first block is. Held off, the first block always goes
                // without and the hand-over is at the second.
                std::unique_lock<std::mutex> primer;

                if (b == 0)
                    primer = PreviewPlayerTestAccess::holdPrimer (p);

                p.render (out, c.block, {});
            }

            all.insert (all.end(), out.getReadPointer (0), out.getReadPointer (0) + c.block);

            if (c.heldOnce && b == held)
                PreviewPlayerTestAccess::holdActiveLane (p, false);

            if (b == 0)
                p.waitUntilPrimed();

            p.waitUntilRenderedAhead();
        }

        // The first block asked for the stretcher and was silent; from the next on, the reference
        // one block later.
        ASSERT_EQ (peakOf (all.data(), (size_t) c.block), 0.0f) << c.block << " frames";

        for (int b = 0; b < blocks; ++b)
        {
            const auto* got = all.data() + (size_t) (b + 1) * (size_t) c.block;
            const auto* want = reference.data() + (size_t) b * (size_t) c.block;

            if (c.heldOnce && b + 1 == held)
                EXPECT_EQ (peakOf (got, (size_t) c.block), 0.0f) << "the block it went without";
            else
                ASSERT_LT (largestDifference (got, want, c.block), 1.0e-6f) << "block " << b << ", " << c.block << " frames";
        }

        EXPECT_EQ (p.getSamplesWentWithout(), c.heldOnce ? c.block : 0);
        EXPECT_EQ (p.getPiecesRenderedOnAudioThread() > 0, ! c.ahead);
    }
}

namespace
{
// Where each click of the reference comes out in another rendering, in ms (later is positive):
// the peak of the other within 30 ms of the reference's.
std::vector<double> clickOffsets (const std::vector<float>& reference, const std::vector<float>& other, int from)
{
    std::vector<double> offsets;
    const int window = 1440;

    for (int i = from; i + window < (int) reference.size() && i + window < (int) other.size(); ++i)
    {
        if (std::abs (reference[(size_t) i]) < 0.3f)
            continue;

        // The reference's peak, then the other's near it.
        int peak = i;

        for (int j = i; j < i + 480; ++j)
            if (std::abs (reference[(size_t) j]) > std::abs (reference[(size_t) peak]))
                peak = j;

        int found = peak - window;

        for (int j = peak - window; j < peak + window; ++j)
            if (std::abs (other[(size_t) j]) > std::abs (other[(size_t) found]))
                found = j;

        offsets.push_back ((found - peak) / 48.0);
        i = peak + 4800;
    }

    return offsets;
}
} // namespace

// A change of tempo while output is rendered ahead: that output was made at the old speed, so the
// lane owes (or has taken too much) input, which it takes up over the next part of a second;
// the clicks then come out where the audio thread rendering for itself puts them (without the
// catching up they come 13 to 30 ms late or early).
TEST (PreviewPlayerPriming, TempoChangeWhileRenderedAheadKeepsTheTimeline)
{
    constexpr int block = 256;
    const int blocks = (int) (4.0 * 48000 / block);
    const int changeAt = (int) (0.6 * 48000 / block);

    struct Case { double from, to; };

    for (auto [from, target] : { Case { 75.0, 140.0 }, Case { 140.0, 75.0 } })
    {
        auto change = [to = target] (PreviewPlayer& p, int b)
        {
            if (b == changeAt)
                p.setOptions (options (100, to, 0, true));
        };

        const auto sound = clickedSound (1.0);
        const auto reference = renderedInside (sound, options (100, from, 0, true), block, blocks, change);

        ThreadRig rig;
        static_assert (ThreadRig::block == block);
        rig.player.start (sound, options (100, from, 0, true), false);
        auto all = rig.runAsking();
        ASSERT_EQ (peakOf (all.data(), all.size()), 0.0f) << from << " -> " << target << " bpm";

        for (int b = 0; b < blocks - 1; ++b)
        {
            change (rig.player, b);
            auto one = rig.run (1);
            all.insert (all.end(), one.begin(), one.end());
        }

        // Handed over at the second block: one block later than the reference. From 1.4 s after
        // the change on.
        all.erase (all.begin(), all.begin() + block);
        const auto offsets = clickOffsets (reference, all, (changeAt + (int) (1.4 * 48000 / block)) * block);
        ASSERT_GE (offsets.size(), 4u) << from << " -> " << target << " bpm";

        // Single clicks move by up to about 6 ms with the library's hops (the input comes in other
        // counts than the reference's); the timeline is their median.
        auto sorted = offsets;
        std::sort (sorted.begin(), sorted.end());
        EXPECT_LT (std::abs (sorted[sorted.size() / 2]), 5.0) << from << " -> " << target << " bpm";

        for (auto ms : offsets)
            EXPECT_LT (std::abs (ms), 10.0) << from << " -> " << target << " bpm";
    }
}

// Turning the loop on or off while output is rendered ahead: what was rendered already wrapped
// round (or ran into silence), so the change is handed over like a pitch change. Off near the
// end: the sound's start is not heard again; on: the loop goes on without a gap.
TEST (PreviewPlayerPriming, LoopChangeWhileRenderedAheadTakesHold)
{
    // One second: a click at the start, a quiet tone after it.
    auto sound = testaudio::makeSound (testaudio::makeBuffer (2, 48000, [] (int, int i)
                                                              { return i < 48 ? 0.9f : 0.05f * testaudio::sine (400, 48000, i); }), 48000);
    const double secondsPerBlock = ThreadRig::block / 48000.0 * 1.25;

    // The block that asks for the change, then the rest once it is primed, so that it takes over
    // where it is due, a little later. (This rig renders far faster than real time: unwaited, the
    // old preview plays on from what it rendered ahead, and the hand-over can come late.)
    auto runChange = [] (ThreadRig& rig, int blocks)
    {
        auto all = rig.run (1);
        rig.player.waitUntilPrimed();
        const auto more = rig.run (blocks - 1);
        all.insert (all.end(), more.begin(), more.end());
        return all;
    };

    for (double before : { 0.05, 0.12, 0.2 })
    {
        // Looped, turned off `before` seconds of the sound ahead of its end.
        ThreadRig rig;
        rig.player.start (sound, options (100, 125, 0, true), false);
        rig.runAsking();
        rig.run ((int) ((1.0 - before) / secondsPerBlock));
        rig.player.setOptions (options (100, 125, 0, false));
        const auto after = runChange (rig, 120);
        EXPECT_LT (peakOf (after.data(), after.size()), 0.3f) << before << " s before the end";
        EXPECT_FALSE (rig.player.getState().playing);
    }

    for (double before : { 0.05, 0.12, 0.2 })
    {
        // Not looped, turned on as it nears its end: the start's click comes round without a gap.
        ThreadRig rig;
        rig.player.start (sound, options (100, 125, 0, false), false);
        rig.runAsking();
        rig.run ((int) ((1.0 - before) / secondsPerBlock));
        rig.player.setOptions (options (100, 125, 0, true));
        const auto after = runChange (rig, 60);
        EXPECT_GT (peakOf (after.data(), after.size()), 0.3f) << before << " s before the end";

        // No block of silence (the tone is at 0.05).
        for (size_t i = 0; i + ThreadRig::block <= after.size(); i += ThreadRig::block)
            ASSERT_GT (testaudio::rms (after.data() + i, ThreadRig::block), 0.01) << before << " s, block " << i / ThreadRig::block;

        EXPECT_TRUE (rig.player.getState().playing);
    }
}

// A host that goes offline while a stretched preview plays and renders ahead: from that block on
// the player primes and renders inside render, and the priming thread, woken just before to top
// the output up, stops. The audio thread never goes without (a gap in the bounce), and every
// block after the switch is the inside-render reference's block of the same time.
TEST (PreviewPlayerPriming, GoingOfflineWhileRenderingAheadLeavesNoGap)
{
    constexpr int block = 128;
    const auto sound = clickedSound (3.0);
    const PlayOptions o = options (100, 125, 3, true);
    const int before = 40, blocks = 3000;
    const auto reference = renderedInside (sound, o, block, before + blocks);

    for (int round = 0; round < 4; ++round)
    {
        PreviewPlayer p;
        p.prepare (48000, block);
        p.start (sound, o, false);
        juce::AudioBuffer<float> out (2, block);
        std::vector<float> all;

        auto render = [&]
        {
            out.clear();
            p.render (out, block, {});
            all.insert (all.end(), out.getReadPointer (0), out.getReadPointer (0) + block);
        };

        {
            const auto held = PreviewPlayerTestAccess::holdPrimer (p);
            render();
        }

        p.waitUntilPrimed();

        // In real time, the priming thread keeping the output ahead; the last blocks run it down,
        // so that the priming thread is topping it up when the host goes offline.
        for (int b = 1; b < before; ++b)
        {
            render();

            if (b < before - 12)
                p.waitUntilRenderedAhead();
        }

        p.primeInsideRender (true);

        for (int b = 0; b < blocks; ++b)
            render();

        EXPECT_EQ (p.getSamplesWentWithout(), 0) << "round " << round;

        // Handed over at the second block: the reference one block later.
        for (int b = 0; b + 1 < before + blocks; ++b)
            ASSERT_LT (largestDifference (all.data() + (size_t) (b + 1) * block, reference.data() + (size_t) b * block, block), 1.0e-6f)
                << "block " << b << ", round " << round;
    }
}

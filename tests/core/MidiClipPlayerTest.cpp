/*
 * Steps MidiClipPlayer on the test's own thread to check its timing, voices, tempo and velocity
 * rules, and checks how PianoSet picks a zone. A test starts a clip, renders an exact number of
 * samples, then reads the voices, the state or the output. The player carries its position from
 * one render to the next, so each count depends on those before it. At 48 kHz and 120 bpm a beat
 * is 24000 samples.
 */
#include "core/MidiClipPlayer.h"
#include "TestAudio.h"

#include <gtest/gtest.h>
#include <cmath>

using velmoranth::MidiSequence;
using velmoranth::PianoSet;

namespace
{
constexpr double rate = 48000.0;

// A set of long constant tones at the output rate, one per given root.
std::shared_ptr<PianoSet> toneSet (std::initializer_list<int> roots = { 60 })
{
    auto set = std::make_shared<PianoSet>();

    // The value 1.0 makes a voice audible from its first sample, and 20 s outlasts every render
    // here, so no voice ends by running out of sound.
    for (int root : roots)
        set->zones.push_back ({ root, testaudio::makeSound (testaudio::makeBuffer (1, 20 * (int) rate, [] (int, int) { return 1.0f; }), rate) });

    return set;
}

std::shared_ptr<MidiSequence> clip (std::vector<MidiSequence::Event> events, double length)
{
    auto s = std::make_shared<MidiSequence>();
    s->events = std::move (events);
    s->lengthBeats = length;
    return s;
}

struct ClipRig
{
    ClipRig()
    {
        player.prepare (rate);
        player.setPianoSet (toneSet());
    }

    void render (int samples, const HostTransport& host = {})
    {
        out.setSize (2, samples, false, false, true);
        out.clear();
        player.render (out, samples, host);
    }

    // Copies of the voices that still hold a sound, in slot order. An index here is not a slot
    // number once an earlier voice is free; for the slot itself, read getVoices().
    std::vector<MidiClipPlayer::Voice> busy() const
    {
        std::vector<MidiClipPlayer::Voice> v;

        for (auto& voice : player.getVoices())
            if (voice.sound != nullptr)
                v.push_back (voice);

        return v;
    }

    MidiClipPlayer player;
    juce::AudioBuffer<float> out;
};
} // namespace

TEST (MidiClipPlayer, NoteStartsOnItsSampleAndLoopsOnTheBeat)
{
    ClipRig rig;
    // One note at beat 1 of a 4-beat clip at 120 bpm: 24000 samples in, loop point at 96000.
    rig.player.start (clip ({ { 1.0, 3.5, 60, 1.0f } }, 4.0), 120.0, false, true);

    // Covers samples 0 to 23999; the single sample rendered next is the note's own, 24000.
    rig.render (24000);
    EXPECT_EQ (rig.out.getMagnitude (0, 0, 24000), 0.0f);
    EXPECT_TRUE (rig.busy().empty());

    rig.render (1);
    ASSERT_EQ (rig.busy().size(), 1u);
    EXPECT_GT (rig.out.getSample (0, 0), 0.0f);
    EXPECT_EQ (rig.out.getSample (0, 0), rig.out.getSample (1, 0));

    // Released at its end beat, 3.5: sample 84000.
    rig.render (84000 - 24001);
    EXPECT_FALSE (rig.busy()[0].released);
    rig.render (1);
    EXPECT_TRUE (rig.busy()[0].released);

    // Round again: the note starts anew at 96000 + 24000.
    rig.render (96000 + 24000 - 84001);
    // 120000 samples are 5 beats, which is beat 1 of the second round.
    EXPECT_NEAR (rig.player.getState().beat, 1.0, 1.0e-6);
    rig.render (1);
    bool restarted = false;

    for (auto& v : rig.busy())
        restarted |= v.startOrder == 2 && ! v.released;

    EXPECT_TRUE (restarted);
}

TEST (MidiClipPlayer, LoopPointReleasesSoundingNotesAndRestartsOnTheSameSample)
{
    ClipRig rig;
    // The note would last to beat 10, so only the loop point at beat 4 can release it.
    rig.player.start (clip ({ { 0.0, 10.0, 60, 1.0f } }, 4.0), 120.0, false, true);
    rig.render (1);
    ASSERT_EQ (rig.busy().size(), 1u);

    rig.render (96000 - 2);
    EXPECT_FALSE (rig.busy()[0].released);

    // Within a sample of 96000 the old note is released and the new one started.
    rig.render (3);
    auto v = rig.busy();
    ASSERT_EQ (v.size(), 2u);
    EXPECT_TRUE (v[0].released);
    EXPECT_FALSE (v[1].released);
    EXPECT_LE (v[1].position, 3.0);
}

TEST (MidiClipPlayer, EqualStartsStartTogetherAndTheClipEndNeverPlays)
{
    ClipRig rig;
    rig.player.start (clip ({ { 0.5, 1.0, 60, 1.0f }, { 0.5, 1.0, 64, 1.0f }, { 2.0, 3.0, 67, 1.0f } }, 2.0), 120.0, false, false);
    rig.render (96000);

    // The two at beat 0.5 start on one sample; the one at the clip's length never plays.
    const auto voices = rig.player.getVoices();
    // Read by slot, not through busy(): both notes were released at beat 1, long before the
    // render's end, but their start orders remain. A 0 is a slot that no note has used.
    EXPECT_EQ (voices[0].startOrder, 1u);
    EXPECT_EQ (voices[1].startOrder, 2u);
    EXPECT_EQ (voices[2].startOrder, 0u);

    const auto state = rig.player.getState();
    EXPECT_FALSE (state.playing);
    EXPECT_EQ (state.beat, 2.0);
}

TEST (MidiClipPlayer, SixtyFifthNoteTakesTheOldestVoice)
{
    ClipRig rig;
    std::vector<MidiSequence::Event> events;

    // Starts are 0.01 beat or 240 samples apart, and the far end beat keeps every note held. The
    // 65th starts at 64 * 240 = 15360, ten samples before the render ends, and finds all 64 voices
    // taken.
    for (int i = 0; i < 65; ++i)
        events.push_back ({ i * 0.01, 100.0, 30 + i, 0.5f });

    rig.player.start (clip (events, 200.0), 120.0, false, false);
    rig.render (64 * 240 + 10);
    ASSERT_EQ (rig.busy().size(), 64u);
    EXPECT_EQ (rig.player.getVoices()[0].startOrder, 65u);
    EXPECT_EQ (rig.player.getVoices()[1].startOrder, 2u);
}

TEST (MidiClipPlayer, FollowsTheHostAroundTheLoop)
{
    // The host's beat is taken modulo the clip's length: 10.0 in a 4-beat loop is 2.0. A small
    // difference is let be, and it is measured the short way round the loop: 3.995 against 0.005
    // is 0.01 beat, not 3.99.
    struct Case { double hostBeat; double clipBeatBefore; bool jumps; double expected; };

    // The clip is put at clipBeatBefore by a first block with the host at that beat.
    for (auto c : { Case { 10.0, 0.0, true, 2.0 }, Case { 1.015, 1.0, false, 1.0 }, Case { 3.995, 0.005, false, 0.005 } })
    {
        ClipRig rig;
        rig.player.start (clip ({ { 0.0, 100.0, 60, 1.0f } }, 4.0), 120.0, true, true);
        rig.render (1, { true, true, 120.0, c.clipBeatBefore });
        const auto before = rig.player.getState().beat;
        // Tested for empty first, as a clip put at beat 1.0 may have no voice for the note at beat
        // 0.
        const auto releasedBefore = ! rig.busy().empty() && rig.busy()[0].released;
        EXPECT_FALSE (releasedBefore);

        rig.render (1, { true, true, 120.0, c.hostBeat });
        const double bps = 120.0 / 60.0 / rate;

        if (c.jumps)
            EXPECT_NEAR (rig.player.getState().beat, c.expected + bps, 1.0e-9);
        else
            EXPECT_NEAR (rig.player.getState().beat, before + bps, 1.0e-9) << c.hostBeat;
    }
}

TEST (MidiClipPlayer, TempoIsClamped)
{
    // The limits of 20 and 400 bpm hold for the host's tempo and the clip's own alike. A following
    // clip falls back on its own 90 when the host gives no tempo; one that does not follow keeps
    // 90 against the host's 140.
    struct Case { double own; HostTransport host; bool follow; double bpm; };

    for (auto c : { Case { 120, { true, true, 10.0, 0 }, true, 20 }, Case { 120, { true, true, 600.0, 0 }, true, 400 },
                    Case { 90, {}, true, 90 }, Case { 90, { true, false, 140.0, 0 }, false, 90 },
                    Case { 5, {}, false, 20 }, Case { 1000, {}, false, 400 } })
    {
        ClipRig rig;
        rig.player.start (clip ({ { 0.0, 1.0, 60, 1.0f } }, 4.0), c.own, c.follow, false);
        rig.render (64, c.host);
        EXPECT_EQ (rig.player.getState().bpm, c.bpm) << c.own << " " << c.host.bpm;
    }
}

TEST (MidiClipPlayer, StopFadesOutWithTheRelease)
{
    ClipRig rig;
    rig.player.start (clip ({ { 0.0, 100.0, 60, 1.0f }, { 0.0, 100.0, 67, 1.0f } }, 200.0), 120.0, false, true);
    rig.render (4800);
    // The beat freezes at 4800 / 24000 = 0.2, while the voices need further renders to fade and be
    // freed.
    rig.player.stop();

    auto state = rig.player.getState();
    EXPECT_FALSE (state.playing);
    EXPECT_NEAR (state.beat, 0.2, 1.0e-9);

    // 60 dB down after 0.25 s; freed by about 0.33 s.
    rig.render ((int) (0.25 * rate));
    EXPECT_EQ (rig.busy().size(), 2u);
    EXPECT_NEAR (rig.busy()[0].envelope, 0.001f, 0.0001f);
    rig.render ((int) (0.1 * rate));
    EXPECT_TRUE (rig.busy().empty());
    EXPECT_NEAR (rig.player.getState().beat, 0.2, 1.0e-9);
}

TEST (MidiClipPlayer, VelocitySetsGainAndCutOff)
{
    // Gain is (velocity^1.5 * 0.88 + 0.12) * 0.5, so velocity 0 still sounds, at 0.06. The cut-off
    // is 1200 + 17000 * velocity^2 Hz, which is 5450 Hz at velocity 0.5.
    struct Case { float velocity; float gain; double cutoff; };

    for (auto c : { Case { 0.0f, 0.06f, 1200.0 }, Case { 1.0f, 0.5f, 18200.0 }, Case { 0.5f, (std::pow (0.5f, 1.5f) * 0.88f + 0.12f) * 0.5f, 1200.0 + 17000 * 0.25 } })
    {
        MidiClipPlayer player;
        player.prepare (44100.0);
        player.setPianoSet (toneSet());
        player.start (clip ({ { 0.0, 1.0, 60, c.velocity } }, 4.0), 120.0, false, false);
        juce::AudioBuffer<float> out (2, 16);
        out.clear();
        player.render (out, 16, {});

        const auto v = player.getVoices()[0];
        EXPECT_FLOAT_EQ (v.gain, c.gain);
        EXPECT_FLOAT_EQ (v.filterCoefficient, (float) std::exp (-2.0 * juce::MathConstants<double>::pi * c.cutoff / 44100.0));
    }

    // At a low output rate the cut-off stops at 0.45 of the rate.
    MidiClipPlayer low;
    // The limit here is 0.45 * 22050 = 9922.5 Hz, below the 18200 Hz of velocity 1; at 44100 it is
    // 19845 Hz and out of reach. The rate cancels out of the expected coefficient.
    low.prepare (22050.0);
    low.setPianoSet (toneSet());
    low.start (clip ({ { 0.0, 1.0, 60, 1.0f } }, 4.0), 120.0, false, false);
    juce::AudioBuffer<float> out (1, 16);
    out.clear();
    low.render (out, 16, {});
    EXPECT_FLOAT_EQ (low.getVoices()[0].filterCoefficient, (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 0.45));
}

TEST (MidiClipPlayer, SequencesThatCannotPlay)
{
    ClipRig rig;
    rig.player.start (clip ({}, 4.0), 120.0, false, true);
    EXPECT_FALSE (rig.player.getState().playing);
    rig.player.start (clip ({ { 0.0, 1.0, 60, 1.0f } }, 0.0), 120.0, false, true);
    EXPECT_FALSE (rig.player.getState().playing);
    rig.player.start (nullptr, 120.0, false, true);
    EXPECT_FALSE (rig.player.getState().playing);
    EXPECT_EQ (rig.player.getState().lengthBeats, 0.0);
}

TEST (PianoSet, NearestZone)
{
    // Roots lie 3 semitones apart, so a note between two cannot tie: 62 is 1 from 63 and 2 from
    // 60. Notes beyond either end take the end zone.
    auto builtInRoots = toneSet ({ 21, 24, 27, 30, 33, 36, 39, 42, 45, 48, 51, 54, 57, 60, 63, 66, 69, 72, 75, 78, 81, 84, 87, 90, 93, 96, 99, 102, 105, 108 });
    struct Case { int note; int root; };

    for (auto c : { Case { 62, 63 }, Case { 22, 21 }, Case { 19, 21 }, Case { 110, 108 }, Case { 0, 21 }, Case { 127, 108 }, Case { 60, 60 } })
        EXPECT_EQ (builtInRoots->findNearestZone (c.note)->rootNote, c.root) << c.note;

    // A tie: 61 is one semitone from both roots, and 60 is taken.
    EXPECT_EQ (toneSet ({ 60, 62 })->findNearestZone (61)->rootNote, 60);
    // An empty set gives null, so check the result before using the zone.
    EXPECT_EQ (PianoSet{}.findNearestZone (60), nullptr);
}

TEST (PianoSet, TransposesFromTheNearestRoot)
{
    ClipRig rig;
    rig.player.setPianoSet (toneSet ({ 60, 63 }));
    rig.player.start (clip ({ { 0.0, 1.0, 62, 1.0f } }, 4.0), 120.0, false, false);
    rig.render (1);
    // 62 is one semitone below 63, so the sound is read at about 0.944 of its speed; from root 60
    // it would be about 1.122. Sound and output share one rate, which therefore adds no factor.
    EXPECT_NEAR (rig.player.getVoices()[0].increment, std::pow (2.0, -1.0 / 12.0), 1.0e-12);
}

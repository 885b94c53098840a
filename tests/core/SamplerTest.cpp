/*
 * Drives a Sampler block by block with scripted MIDI and checks the rendered samples and the voice
 * state behind them. SamplerRig prepares the sampler at 44100 Hz, and block() clears the output,
 * renders into it and returns it. Voices carry on from one block to the next, so the order and
 * length of the blocks in a test decide the envelope levels and positions it expects.
 */
#include "core/Sampler.h"
#include "TestAudio.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
constexpr double rate = 44100.0;

std::shared_ptr<velmoranth::Sound> ramp (int samples, int channels = 1)
{
    // Sample i holds i / 1000 (channel 1: negated), so the read position shows in the output.
    return testaudio::makeSound (testaudio::makeBuffer (channels, samples, [] (int c, int i)
                                                        { return (c == 0 ? 1.0f : -1.0f) * (float) i / 1000.0f; }), rate);
}

// With the default value of 1 the output is simply the voice's gain times its envelope.
std::shared_ptr<velmoranth::Sound> constant (int samples, float value = 1.0f)
{
    return testaudio::makeSound (testaudio::makeBuffer (1, samples, [=] (int, int) { return value; }), rate);
}

struct SamplerRig
{
    SamplerRig (int outputChannels = 2) : out (outputChannels, 512) { sampler.prepare (rate); }

    juce::AudioBuffer<float>& block (const juce::MidiBuffer& midi = {}, int n = 512)
    {
        // setSize neither keeps nor zeroes the samples here, so clear() must follow, or the
        // silence checks could see an earlier block.
        out.setSize (out.getNumChannels(), n, false, false, true);
        out.clear();
        sampler.renderBlock (out, midi, n);
        return out;
    }

    static juce::MidiBuffer notes (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
    {
        juce::MidiBuffer m;

        for (auto& [message, at] : events)
            m.addEvent (message, at);

        return m;
    }

    int busyVoices() const
    {
        int n = 0;

        for (auto& v : sampler.getVoices())
            n += v.sound != nullptr ? 1 : 0;

        return n;
    }

    juce::AudioBuffer<float> out;
    Sampler sampler;
};

using juce::MidiMessage;
} // namespace

TEST (Sampler, KitModePlaysPadsOnNotes36To51Only)
{
    SamplerRig rig;
    rig.sampler.setMode (Sampler::kit);
    rig.sampler.setPad (0, constant (100000));

    // The pad index is the note minus 36, so these two would be pads -1 and 16.
    for (int note : { 35, 52 })
    {
        rig.block (SamplerRig::notes ({ { MidiMessage::noteOn (1, note, (juce::uint8) 100), 0 } }));
        EXPECT_EQ (rig.busyVoices(), 0) << note;
    }

    rig.block (SamplerRig::notes ({ { MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0 } }));
    ASSERT_EQ (rig.busyVoices(), 1);
    EXPECT_EQ (rig.sampler.getVoices()[0].increment, 1.0);

    // A pad plays on through its note-off; all-notes-off releases it.
    rig.block (SamplerRig::notes ({ { MidiMessage::noteOff (1, 36), 0 } }));
    EXPECT_FALSE (rig.sampler.getVoices()[0].releasing);
    rig.block (SamplerRig::notes ({ { MidiMessage::allNotesOff (1), 0 } }));
    EXPECT_TRUE (rig.sampler.getVoices()[0].releasing);
}

TEST (Sampler, KeysModeTransposesByTheNote)
{
    // The increment is 2^((note - 60) / 12): note 72 gives 2, 48 gives 0.5 and 67 about 1.498. No
    // mode is set, so the test relies on a new Sampler playing the keyboard sound.
    struct Case { int note; double increment; };

    for (auto c : { Case { 60, 1.0 }, Case { 72, 2.0 }, Case { 48, 0.5 }, Case { 67, std::pow (2.0, 7.0 / 12.0) } })
    {
        SamplerRig rig;
        rig.sampler.setKeyboardSound (ramp (10000));
        rig.block (SamplerRig::notes ({ { MidiMessage::noteOn (1, c.note, (juce::uint8) 127), 0 } }));
        EXPECT_NEAR (rig.sampler.getVoices()[0].increment, c.increment, 1.0e-12) << c.note;
        EXPECT_NEAR (rig.sampler.getVoices()[0].position, 512 * c.increment, 1.0e-6);
    }
}

TEST (Sampler, SoundAtAnotherRateIsResampled)
{
    SamplerRig rig;
    auto s = ramp (10000);
    // Half the sampler's rate: 22050 / 44100 = 0.5 source samples per output sample keeps note 60
    // at its own pitch.
    s->sampleRate = 22050.0;
    rig.sampler.setKeyboardSound (s);
    rig.block (SamplerRig::notes ({ { MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0 } }));
    EXPECT_NEAR (rig.sampler.getVoices()[0].increment, 0.5, 1.0e-12);
}

TEST (Sampler, VelocityGainHasAFloor)
{
    // Gain is 0.85 times velocity / 127, with that fraction held at 0.05 or more. Velocity 64
    // gives 0.504 * 0.85 = 0.428, while velocity 1 (0.0079) is raised to 0.05 and gives 0.0425.
    struct Case { juce::uint8 velocity; float gain; };

    for (auto c : { Case { 127, 0.85f }, Case { 1, 0.05f * 0.85f }, Case { 64, 64.0f / 127.0f * 0.85f } })
    {
        SamplerRig rig;
        rig.sampler.setKeyboardSound (constant (10000));
        rig.block (SamplerRig::notes ({ { MidiMessage::noteOn (1, 60, c.velocity), 0 } }));
        EXPECT_FLOAT_EQ (rig.sampler.getVoices()[0].gain, c.gain) << (int) c.velocity;
    }
}

TEST (Sampler, OneNoteOffReleasesEveryVoiceOfThatNote)
{
    SamplerRig rig;
    rig.sampler.setKeyboardSound (constant (100000));
    // Free voices are taken from index 0 up and a repeated note gets a new voice, so 0 and 1 hold
    // note 60 and 2 holds note 62.
    rig.block (SamplerRig::notes ({ { MidiMessage::noteOn (1, 60, 0.8f), 0 }, { MidiMessage::noteOn (1, 60, 0.8f), 10 },
                                    { MidiMessage::noteOn (1, 62, 0.8f), 20 } }));
    ASSERT_EQ (rig.busyVoices(), 3);

    rig.block (SamplerRig::notes ({ { MidiMessage::noteOff (1, 60), 0 } }));
    const auto v = rig.sampler.getVoices();
    EXPECT_TRUE (v[0].releasing);
    EXPECT_TRUE (v[1].releasing);
    EXPECT_FALSE (v[2].releasing);

    // A velocity-0 note-on is a note-off too.
    rig.block (SamplerRig::notes ({ { MidiMessage::noteOn (1, 62, (juce::uint8) 0), 0 } }));
    EXPECT_TRUE (rig.sampler.getVoices()[2].releasing);
}

TEST (Sampler, StealsTheQuietestReleasingVoiceElseVoiceZero)
{
    SamplerRig rig;
    auto sound = constant (1000000);
    rig.sampler.setKeyboardSound (sound);

    juce::MidiBuffer all;
    // Events at the same position keep the order they were added in, so voice i gets note 40 + i
    // and the later note-offs can pick a voice by its note.
    for (int i = 0; i < Sampler::numVoices; ++i)
        all.addEvent (MidiMessage::noteOn (1, 40 + i, 0.8f), 0);

    rig.block (all);
    ASSERT_EQ (rig.busyVoices(), 24);

    // None releasing: the 25th note takes voice 0.
    rig.block (SamplerRig::notes ({ { MidiMessage::noteOn (1, 100, 0.8f), 0 } }));
    EXPECT_EQ (rig.sampler.getVoices()[0].note, 100);

    // Voice 7 released before voice 3 is quieter; the next note takes it.
    rig.block (SamplerRig::notes ({ { MidiMessage::noteOff (1, 47), 0 } }), 512);
    // By the end of this short block voice 7 has faded for 576 samples and voice 3 for 64.
    rig.block (SamplerRig::notes ({ { MidiMessage::noteOff (1, 43), 0 } }), 64);
    auto v = rig.sampler.getVoices();
    ASSERT_LT (v[7].envelope, v[3].envelope);
    ASSERT_LT (v[3].envelope, v[0].envelope);
    rig.block (SamplerRig::notes ({ { MidiMessage::noteOn (1, 101, 0.8f), 0 } }));
    EXPECT_EQ (rig.sampler.getVoices()[7].note, 101);

    // Equal levels: the lower index wins.
    SamplerRig even;
    even.sampler.setKeyboardSound (sound);
    even.block (all);
    // Voices 5 and 9 start and release on the same samples, so their envelopes are equal when the
    // next note arrives.
    even.block (SamplerRig::notes ({ { MidiMessage::noteOff (1, 45), 0 }, { MidiMessage::noteOff (1, 49), 0 } }));
    even.block (SamplerRig::notes ({ { MidiMessage::noteOn (1, 102, 0.8f), 0 } }));
    EXPECT_EQ (even.sampler.getVoices()[5].note, 102);
    EXPECT_EQ (even.sampler.getVoices()[9].note, 49);
}

TEST (Sampler, NotesStartOnTheirSample)
{
    SamplerRig rig;
    rig.sampler.setKeyboardSound (constant (100000));
    auto& out = rig.block (SamplerRig::notes ({ { MidiMessage::noteOn (1, 60, (juce::uint8) 127), 100 } }));

    EXPECT_EQ (out.getMagnitude (0, 0, 100), 0.0f);
    // The attack's first step is already applied on the note's sample.
    EXPECT_NEAR (out.getSample (0, 100), 0.85f / (0.002f * 44100.0f), 1.0e-5);
    // The attack lasts 0.002 * 44100 = 88.2 samples, so its 89th step, at sample 188, reaches full
    // level. Reading channel 1 also shows that a mono sound feeds both outputs.
    EXPECT_NEAR (out.getSample (1, 100 + 88), 0.85f, 1.0e-4);

    // An event past the block is handled at its end.
    SamplerRig late;
    late.sampler.setKeyboardSound (constant (100000));
    auto& lateOut = late.block (SamplerRig::notes ({ { MidiMessage::noteOn (1, 60, (juce::uint8) 127), 900 } }));
    EXPECT_EQ (lateOut.getMagnitude (0, 0, 512), 0.0f);
    EXPECT_EQ (late.busyVoices(), 1);
}

TEST (Sampler, ModeChangesReleaseAndOffFreezes)
{
    SamplerRig rig;
    rig.sampler.setMode (Sampler::kit);
    rig.sampler.setPad (3, constant (1000000));
    rig.block (SamplerRig::notes ({ { MidiMessage::noteOn (1, 39, (juce::uint8) 127), 0 } }));

    // Kit to keys: the pad fades out over 60 ms.
    rig.sampler.setMode (Sampler::keys);
    // setMode itself marks the voice; no block has been rendered since the change.
    EXPECT_TRUE (rig.sampler.getVoices()[0].releasing);
    rig.block();
    const float level = rig.sampler.getVoices()[0].envelope;
    // 60 ms is 2646 samples and the first block took the envelope to 1, so 512 samples of linear
    // fade leave about 0.8065.
    EXPECT_NEAR (level, 1.0f - 512.0f / 2646.0f, 1.0e-3);

    // Off: nothing moves and MIDI is not read.
    rig.sampler.setMode (Sampler::off);
    // Gives note 60 a sound to play, so the voice count of 1 below shows that the note was
    // ignored.
    rig.sampler.setKeyboardSound (constant (1000));
    auto& silent = rig.block (SamplerRig::notes ({ { MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0 } }));
    EXPECT_EQ (silent.getMagnitude (0, 512), 0.0f);
    EXPECT_FLOAT_EQ (rig.sampler.getVoices()[0].envelope, level);
    EXPECT_EQ (rig.busyVoices(), 1);

    // Back on, the release resumes.
    rig.sampler.setMode (Sampler::kit);
    // Returning to the mode the pad was started in does not cancel its release.
    rig.block();
    EXPECT_LT (rig.sampler.getVoices()[0].envelope, level);
}

TEST (Sampler, ShortSoundsEndAtTheirEnd)
{
    SamplerRig rig;
    rig.sampler.setKeyboardSound (constant (40));
    auto& out = rig.block (SamplerRig::notes ({ { MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0 } }));
    // Sample 39 is the sound's last. The attack needs about 88 samples, so the level is still
    // partial and the test asks just for a non-zero value.
    EXPECT_GT (std::abs (out.getSample (0, 39)), 0.0f);
    EXPECT_EQ (out.getMagnitude (0, 40, 472), 0.0f);
    EXPECT_EQ (rig.busyVoices(), 0);

    // A sound of no samples plays nothing at all.
    rig.sampler.setKeyboardSound (testaudio::makeSound (juce::AudioBuffer<float> (1, 0), rate));
    rig.block (SamplerRig::notes ({ { MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0 } }));
    EXPECT_EQ (rig.busyVoices(), 0);
}

TEST (Sampler, MonoOutputTakesTheFirstChannelOfAStereoPad)
{
    SamplerRig rig (1);
    rig.sampler.setMode (Sampler::kit);
    // Channel 1 is the negative of channel 0, so a mix of the two would cancel to 0 and channel 1
    // alone would be negative. A positive sample can come from channel 0 alone.
    rig.sampler.setPad (15, ramp (10000, 2));
    auto& out = rig.block (SamplerRig::notes ({ { MidiMessage::noteOn (1, 51, (juce::uint8) 127), 0 } }));
    EXPECT_GT (out.getSample (0, 300), 0.0f);
}

TEST (Sampler, PadIndicesOutsideTheRangeChangeNothing)
{
    Sampler s;
    auto sound = constant (100);
    s.setPad (16, sound);
    s.setPad (-1, sound);
    // A count of 1 means that neither refused call kept a reference.
    EXPECT_EQ (sound.use_count(), 1);

    for (int i = 0; i < Sampler::numPads; ++i)
        EXPECT_FALSE (s.hasPad (i));

    EXPECT_FALSE (s.hasPad (16));
    s.setPad (4, sound);
    EXPECT_TRUE (s.hasPad (4));
    s.setPad (4, nullptr);
    EXPECT_FALSE (s.hasPad (4));
}

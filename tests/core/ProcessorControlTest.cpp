/*
 * Drives a VelmoranthProcessor as a host and an editor would: control calls are made between
 * blocks, and processBlock then has to act on them. The test sounds are WAV streams holding one
 * constant value, so a rendered sample reads directly as the gain applied to it and silence is
 * exactly zero. The keyboard tests render one block to let a note take effect and measure the next
 * one. The others mostly compare return values and state getters.
 */
#include "core/VelmoranthProcessor.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

namespace
{
// A flat signal, not a wave. The length is cut to whole frames at 48 kHz: 5.0 s gives 240000, far
// more than the blocks of any test use up, and 0.05 s gives 2400.
std::unique_ptr<juce::InputStream> toneWav (double seconds, float value = 1.0f, int channels = 1)
{
    return testaudio::wavStream (testaudio::makeBuffer (channels, (int) (seconds * 48000), [=] (int, int) { return value; }), 48000);
}

std::unique_ptr<juce::InputStream> junk()
{
    // Static because the stream is told not to copy (false) and reads these bytes after the
    // function has returned.
    static const char bytes[] = "certainly not a sound file";
    return std::make_unique<juce::MemoryInputStream> (bytes, sizeof (bytes), false);
}

// Renders a block and returns the level of its last sample.
float renderLevel (VelmoranthProcessor& p, int samples = 1024)
{
    juce::AudioBuffer<float> buffer (2, samples);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    return buffer.getSample (0, samples - 1);
}

std::shared_ptr<velmoranth::MidiSequence> oneNoteClip()
{
    auto s = std::make_shared<velmoranth::MidiSequence>();
    s->events.push_back ({ 0.0, 4.0, 60, 1.0f });
    s->lengthBeats = 8.0;
    return s;
}
} // namespace

TEST (ProcessorControl, KeyboardNoteVelocities)
{
    struct Case { float velocity; float level; };

    // Gain 1; the keyboard sound is a constant 1, so the held level is the voice gain.
    for (auto c : { Case { 0.0f, 0.05f * 0.85f }, Case { 2.0f, 0.85f }, Case { 0.5f, 64.0f / 127.0f * 0.85f } })
    {
        VelmoranthProcessor p;
        p.setPreviewGain (1.0f);
        p.prepareToPlay (48000, 1024);
        ASSERT_TRUE (p.loadKeyboardSound (toneWav (5.0)));
        p.playKeyboardNote (60, c.velocity, true);
        renderLevel (p);
        EXPECT_NEAR (renderLevel (p), c.level, 1.0e-4) << c.velocity;

        // The queue places a note that arrived between blocks near the end of the next one.
        p.playKeyboardNote (60, 0.0f, false);
        // These 8192 frames, about 0.17 s, leave room for the late note-off and the release, so
        // the level after them can be compared with exactly 0.
        renderLevel (p, 4096);
        renderLevel (p, 4096);
        EXPECT_EQ (renderLevel (p), 0.0f);
    }
}

TEST (ProcessorControl, KeyboardNotesOutOfRangeOrUnpreparedSendNothing)
{
    VelmoranthProcessor p;
    p.setPreviewGain (1.0f);
    // Must be dropped, not queued: if it were kept until prepareToPlay, it would sound in the
    // blocks below.
    p.playKeyboardNote (60, 1.0f, true); // before prepare
    p.prepareToPlay (48000, 1024);
    ASSERT_TRUE (p.loadKeyboardSound (toneWav (5.0)));
    p.playKeyboardNote (128, 1.0f, true);
    p.playKeyboardNote (-1, 1.0f, true);
    renderLevel (p);
    EXPECT_EQ (renderLevel (p), 0.0f);
}

TEST (ProcessorControl, QueuedNotesWaitThroughAnEmptyBlock)
{
    VelmoranthProcessor p;
    p.setPreviewGain (1.0f);
    p.prepareToPlay (48000, 1024);
    ASSERT_TRUE (p.loadKeyboardSound (toneWav (5.0)));
    p.playKeyboardNote (60, 1.0f, true);

    // With no samples there is no position to put the note at, so it has to stay queued, and the
    // caller's MIDI buffer must not receive it either.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);
    EXPECT_TRUE (midi.isEmpty());

    renderLevel (p);
    EXPECT_NEAR (renderLevel (p), 0.85f, 1.0e-4);
}

TEST (ProcessorControl, PadsAndSamplerState)
{
    VelmoranthProcessor p;
    // Loading needs no prepareToPlay. The return value tells whether the stream could be read, not
    // whether a pad took it, as index 16 shows.
    EXPECT_TRUE (p.loadPad (3, toneWav (0.5)));
    EXPECT_FALSE (p.loadPad (4, junk()));
    EXPECT_TRUE (p.loadPad (16, toneWav (0.5))); // accepted, but no pad changes
    p.changeSamplerMode (Sampler::kit);

    auto state = p.getSamplerState();
    EXPECT_EQ (state.mode, Sampler::kit);
    EXPECT_FALSE (state.keyboardSound);

    for (int i = 0; i < Sampler::numPads; ++i)
        EXPECT_EQ (state.pads[(size_t) i], i == 3) << i;

    // A failed load keeps the previous pad; clearing outside the range does nothing.
    EXPECT_FALSE (p.loadPad (3, junk()));
    p.clearPad (99);
    EXPECT_TRUE (p.getSamplerState().pads[3]);
    p.clearPad (3);
    EXPECT_FALSE (p.getSamplerState().pads[3]);

    EXPECT_TRUE (p.loadKeyboardSound (toneWav (0.5)));
    EXPECT_FALSE (p.loadKeyboardSound (junk()));
    EXPECT_TRUE (p.getSamplerState().keyboardSound);
}

TEST (ProcessorControl, PreviewAndClipNeverPlayTogether)
{
    VelmoranthProcessor p;
    p.prepareToPlay (48000, 512);

    ASSERT_TRUE (p.startPreview ("3", toneWav (5.0), false));
    ASSERT_TRUE (p.startMidiClip (oneNoteClip(), 120.0, false, true));
    EXPECT_TRUE (p.getMidiClipState().playing);
    EXPECT_FALSE (p.getPreviewState().playing);
    // The id is cleared with the preview, so nobody takes "3" for the current sound.
    EXPECT_EQ (p.getPreviewState().id, "");

    // A failed preview start leaves the clip playing; a good one stops it.
    EXPECT_FALSE (p.startPreview ("4", junk(), false));
    EXPECT_TRUE (p.getMidiClipState().playing);
    ASSERT_TRUE (p.startPreview ("4", toneWav (5.0), false));
    EXPECT_FALSE (p.getMidiClipState().playing);
    EXPECT_EQ (p.getPreviewState().id, "4");

    // The clip has already been stopped by the preview, so this call must leave the preview alone.
    p.stopMidiClip();
    EXPECT_TRUE (p.getPreviewState().playing);
}

TEST (ProcessorControl, WatermarkFlag)
{
    VelmoranthProcessor p;
    EXPECT_TRUE (p.isWatermarkEnabled());
    p.setWatermarkEnabled (false);
    EXPECT_FALSE (p.isWatermarkEnabled());
}

TEST (ProcessorControl, SeekRevivesAnEndedPreviewAndLoopRestartsIt)
{
    VelmoranthProcessor p;
    p.prepareToPlay (48000, 512);
    ASSERT_TRUE (p.startPreview ("9", toneWav (0.05), false));
    // The sound has 2400 frames, so one block of 4096 runs past its end. The block is also larger
    // than the 512 given to prepareToPlay.
    renderLevel (p, 4096);
    ASSERT_FALSE (p.getPreviewState().playing);

    EXPECT_TRUE (p.seekPreview ("9", 0.5));
    EXPECT_TRUE (p.getPreviewState().playing);
    renderLevel (p, 4096);
    ASSERT_FALSE (p.getPreviewState().playing);

    // Turning the loop on restarts the ended sound without a new startPreview. The last sample of
    // the next 512 frames is still inside the 2400, so it must be audible.
    p.applyPlayOptions ({ 0, 0, 0, true, false });
    EXPECT_TRUE (p.getPreviewState().playing);
    EXPECT_GT (renderLevel (p, 512), 0.0f);
}

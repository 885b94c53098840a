#include "core/VelmoranthProcessor.h"
#include "ProcessorTestAccess.h"
#include "TestAudio.h"

#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int heldBlock = 3;

enum class Engine { preview, sampler, clip };

// Holds a spin lock on a thread of its own, as the message thread does while it changes an
// engine, until told that the block has been rendered. The wait has a far limit only so that an
// audio thread that does wait for the lock ends in a failed check instead of a stuck test.
class LockHolder
{
public:
    explicit LockHolder (juce::SpinLock& lock)
        : thread ([this, &lock]
                  {
                      lock.enter();
                      locked.signal();
                      renderedWhileHeld = rendered.wait (60000);
                      lock.exit();
                  })
    {
        locked.wait();
    }

    // Lets go; true when the block was rendered while the lock was still held.
    bool letGo()
    {
        rendered.signal();
        thread.join();
        return renderedWhileHeld;
    }

private:
    juce::WaitableEvent locked, rendered;
    bool renderedWhileHeld = false; // written by the holder before join
    std::thread thread;
};

juce::SpinLock& lockOf (VelmoranthProcessor& p, Engine e)
{
    switch (e)
    {
        case Engine::preview: return ProcessorTestAccess::previewLock (p);
        case Engine::sampler: return ProcessorTestAccess::samplerLock (p);
        case Engine::clip: break;
    }

    return ProcessorTestAccess::clipLock (p);
}

bool hasVoiceFor (const VelmoranthProcessor& p, int note)
{
    for (const auto& v : ProcessorTestAccess::sampler (p).getVoices())
        if (v.sound != nullptr && v.note == note)
            return true;

    return false;
}

std::unique_ptr<juce::InputStream> tone (int channels, double frequency)
{
    return testaudio::wavStream (testaudio::makeBuffer (channels, 2 * (int) rate, [=] (int, int i)
                                 { return 0.4f * testaudio::sine (frequency, rate, i); }), rate);
}

// A processor playing the sampler (its keyboard sound, from MIDI) beside either the preview or a
// MIDI clip, which never play together; `without` is left silent, for the reference.
void setUp (VelmoranthProcessor& p, bool clipPlays, std::optional<Engine> without)
{
    p.prepareToPlay (rate, blockSize);

    if (without != Engine::sampler)
        ASSERT_TRUE (p.loadKeyboardSound (tone (1, 660.0)));

    if (! clipPlays && without != Engine::preview)
        ASSERT_TRUE (p.startPreview ("1", tone (2, 440.0), false));

    if (clipPlays && without != Engine::clip)
    {
        auto sequence = std::make_shared<velmoranth::MidiSequence>();
        sequence->events = { { 0.0, 8.0, 55, 0.9f } };
        sequence->lengthBeats = 8.0;
        ASSERT_TRUE (p.startMidiClip (sequence, 120.0, false, false));
    }
}

// The host's MIDI: a key at the start, and another one in the block that meets the held lock.
juce::MidiBuffer midiFor (int block)
{
    juce::MidiBuffer midi;

    if (block == 0)
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);

    if (block == heldBlock)
        midi.addEvent (juce::MidiMessage::noteOn (1, 72, 0.8f), 10);

    return midi;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;

    return true;
}

double level (const juce::AudioBuffer<float>& b) { return testaudio::rms (b.getReadPointer (0), b.getNumSamples()); }
} // namespace

// The audio thread never waits for an engine: while another thread holds one engine's lock, the
// block is rendered at once, that engine adds nothing to it and stands still (the sampler also
// misses the block's MIDI for good), and the other engines play on. The reference is the same
// processor without the held engine: the held block must be the reference's, sample for sample.
TEST (EngineLocks, AHeldLockSkipsOnlyItsEngine)
{
    struct Case { const char* what; Engine held; bool clipPlays; };
    const Case cases[] = {
        { "preview held, sampler plays", Engine::preview, false },
        { "sampler held, preview plays", Engine::sampler, false },
        { "sampler held, clip plays", Engine::sampler, true },
        { "clip held, sampler plays", Engine::clip, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VelmoranthProcessor p, reference;
        setUp (p, c.clipPlays, std::nullopt);
        setUp (reference, c.clipPlays, c.held);

        juce::AudioBuffer<float> out (2, blockSize), expected (2, blockSize);
        double heldPreview = 0.0, heldBeat = 0.0;

        for (int block = 0; block < 6; ++block)
        {
            auto midi = midiFor (block);
            auto referenceMidi = midiFor (block);
            reference.processBlock (expected, referenceMidi);

            if (block != heldBlock)
            {
                p.processBlock (out, midi);

                // Around the held block the held engine is heard.
                if (block == heldBlock - 1 || block == heldBlock + 1)
                    EXPECT_FALSE (sameSamples (out, expected)) << block;

                // And it goes on from where it stood.
                if (block == heldBlock + 1 && c.held == Engine::preview)
                    EXPECT_GT (p.getPreviewState().positionSeconds, heldPreview);

                if (block == heldBlock + 1 && c.held == Engine::clip)
                    EXPECT_GT (p.getMidiClipState().beat, heldBeat);

                continue;
            }

            const auto previewBefore = p.getPreviewState().positionSeconds;
            const auto beatBefore = p.getMidiClipState().beat;

            LockHolder holder (lockOf (p, c.held));
            p.processBlock (out, midi);
            EXPECT_TRUE (holder.letGo()) << "the block waited for the lock";

            EXPECT_TRUE (sameSamples (out, expected));
            EXPECT_GT (level (expected), 0.01); // the other engines play

            heldPreview = p.getPreviewState().positionSeconds;
            heldBeat = p.getMidiClipState().beat;

            if (c.held == Engine::preview)
                EXPECT_EQ (heldPreview, previewBefore);

            if (c.held == Engine::clip)
                EXPECT_EQ (heldBeat, beatBefore);
        }

        EXPECT_TRUE (hasVoiceFor (p, 60));
        // The sampler hears the held block's key unless its own lock was held then.
        EXPECT_EQ (hasVoiceFor (p, 72), c.held != Engine::sampler);

        EXPECT_EQ (c.clipPlays ? p.getMidiClipState().playing : p.getPreviewState().playing, true);
    }
}

#include "core/VelmoranthProcessor.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

namespace
{
struct FixedPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    juce::Optional<PositionInfo> info;
};

std::unique_ptr<juce::InputStream> constantWav (double seconds, double rate, float value = 1.0f)
{
    return testaudio::wavStream (testaudio::makeBuffer (2, (int) (seconds * rate), [=] (int, int) { return value; }), rate);
}

// Runs the message loop so that the processor's timer can fire.
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

TEST (Processor, DeclaresOneStereoOutputAndNoInput)
{
    VelmoranthProcessor p;
    EXPECT_EQ (p.getName(), "Velmoranth");
    EXPECT_EQ (p.getBusCount (true), 0);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
}

TEST (Processor, LayoutRules)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in; Set out; bool ok; };

    VelmoranthProcessor p;

    for (const auto& c : { Case { Set::disabled(), Set::stereo(), true },
                           Case { Set::disabled(), Set::mono(), true },
                           Case { Set::disabled(), Set::createLCR(), false },
                           Case { Set::disabled(), Set::quadraphonic(), false },
                           Case { Set::stereo(), Set::stereo(), false },
                           Case { Set::mono(), Set::mono(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.isBusesLayoutSupported (layout), c.ok) << c.in.getDescription() << " / " << c.out.getDescription();
    }
}

TEST (Processor, EmptyBlockDoesNothing)
{
    VelmoranthProcessor p;
    p.prepareToPlay (48000, 256);

    FixedPlayHead head;
    head.info = juce::AudioPlayHead::PositionInfo{};
    head.info->setBpm (133.0);
    head.info->setIsPlaying (true);
    p.setPlayHead (&head);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    p.processBlock (empty, midi);

    EXPECT_EQ (midi.getNumEvents(), 1);
    EXPECT_FALSE (p.getHostTransport().hasTempo);
    p.setPlayHead (nullptr);
}

TEST (Processor, ReadsTheHostTransport)
{
    using Info = juce::AudioPlayHead::PositionInfo;
    VelmoranthProcessor p;
    p.prepareToPlay (48000, 128);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;

    // No play head at all.
    p.processBlock (buffer, midi);
    auto t = p.getHostTransport();
    EXPECT_FALSE (t.hasTempo);
    EXPECT_FALSE (t.isPlaying);
    EXPECT_EQ (t.bpm, 0.0);

    FixedPlayHead head;
    p.setPlayHead (&head);

    // A play head without a position.
    p.processBlock (buffer, midi);
    EXPECT_FALSE (p.getHostTransport().hasTempo);

    // A position with a beat but no tempo.
    Info info;
    info.setPpqPosition (12.5);
    info.setIsPlaying (true);
    head.info = info;
    p.processBlock (buffer, midi);
    t = p.getHostTransport();
    EXPECT_FALSE (t.hasTempo);
    EXPECT_TRUE (t.isPlaying);
    EXPECT_EQ (t.bpm, 0.0);

    info.setBpm (97.0);
    head.info = info;
    p.processBlock (buffer, midi);
    t = p.getHostTransport();
    EXPECT_TRUE (t.hasTempo);
    EXPECT_EQ (t.bpm, 97.0);
    p.setPlayHead (nullptr);
}

TEST (Processor, WorkBufferGrowsForLongBlocksAndResetsOnPrepare)
{
    VelmoranthProcessor p;
    p.prepareToPlay (48000, 256);
    EXPECT_EQ (p.getWorkBufferSize(), 256);

    juce::AudioBuffer<float> big (2, 1024);
    juce::MidiBuffer midi;
    p.processBlock (big, midi);
    EXPECT_EQ (p.getWorkBufferSize(), 1024);

    juce::AudioBuffer<float> small (2, 64);
    p.processBlock (small, midi);
    EXPECT_EQ (p.getWorkBufferSize(), 1024);

    p.prepareToPlay (48000, 256);
    EXPECT_EQ (p.getWorkBufferSize(), 256);

    p.prepareToPlay (0, 0);
    EXPECT_EQ (p.getWorkBufferSize(), 1);
    EXPECT_TRUE (p.isPrepared());
}

TEST (Processor, GainRampsOverTwentyMilliseconds)
{
    VelmoranthProcessor p;
    p.prepareToPlay (44100, 1024);
    ASSERT_TRUE (p.startPreview ("7", constantWav (5.0, 44100), false));

    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 500), 0.8f);

    p.setPreviewGain (0.2f);
    p.processBlock (buffer, midi);

    // 882 steps from 0.8 to 0.2, then flat.
    EXPECT_NEAR (buffer.getSample (0, 0), 0.8f - 0.6f / 882.0f, 1.0e-5);
    EXPECT_NEAR (buffer.getSample (1, 440), 0.8f - 0.6f * 441.0f / 882.0f, 1.0e-4);
    EXPECT_NEAR (buffer.getSample (0, 881), 0.2f, 1.0e-4);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 1000), 0.2f);

    // A change in mid-ramp starts a new ramp from the value reached.
    p.setPreviewGain (1.0f);
    juce::AudioBuffer<float> shortBlock (2, 441);
    p.processBlock (shortBlock, midi);
    const float reached = shortBlock.getSample (0, 440);
    EXPECT_NEAR (reached, 0.2f + 0.8f * 441.0f / 882.0f, 1.0e-4);

    p.setPreviewGain (0.0f);
    p.processBlock (shortBlock, midi);
    EXPECT_NEAR (shortBlock.getSample (0, 0), reached - reached / 882.0f, 1.0e-4);
}

TEST (Processor, GainIsClamped)
{
    VelmoranthProcessor p;
    struct Case { float in, stored; };

    for (auto c : { Case { 1.5f, 1.0f }, Case { -0.2f, 0.0f }, Case { 0.3f, 0.3f },
                    Case { std::numeric_limits<float>::infinity(), 0.0f }, Case { std::nanf (""), 0.0f } })
    {
        p.setPreviewGain (c.in);
        EXPECT_EQ (p.getPreviewGain(), c.stored) << c.in;
    }
}

TEST (Processor, PassesNoMidiOnAndMixesToMono)
{
    VelmoranthProcessor p;
    juce::AudioProcessor::BusesLayout mono;
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (mono));
    p.prepareToPlay (48000, 256);
    ASSERT_TRUE (p.startPreview ("12", constantWav (1.0, 48000, 0.5f), false));

    juce::AudioBuffer<float> buffer (1, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 10);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 20);
    p.processBlock (buffer, midi);

    EXPECT_TRUE (midi.isEmpty());
    EXPECT_FLOAT_EQ (buffer.getSample (0, 100), 0.5f * 0.8f);
}

TEST (Processor, PreviewControl)
{
    VelmoranthProcessor p;
    p.prepareToPlay (48000, 512);

    // Nothing to decode, or no id: refused, and the preview goes on.
    ASSERT_TRUE (p.startPreview ("5", constantWav (10.0, 48000), false));
    const char junk[] = "not audio";
    EXPECT_FALSE (p.startPreview ("6", std::make_unique<juce::MemoryInputStream> (junk, sizeof (junk), false), false));
    EXPECT_FALSE (p.startPreview ("", constantWav (1.0, 48000), false));
    EXPECT_FALSE (p.startPreview ("6", nullptr, false));
    EXPECT_EQ (p.getPreviewState().id, "5");
    EXPECT_TRUE (p.getPreviewState().playing);

    EXPECT_FALSE (p.seekPreview ("6", 0.5));
    EXPECT_FALSE (p.seekPreview ("5", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE (p.seekPreview ("5", 0.5));
    EXPECT_NEAR (p.getPreviewState().positionSeconds, 5.0, 1.0e-9);
    EXPECT_TRUE (p.seekPreview ("5", 1.5));
    EXPECT_NEAR (p.getPreviewState().positionSeconds, 10.0, 1.0e-9);

    // Options last set apply to the next start too.
    p.applyPlayOptions ({ 100, 125, 0, true, false });
    ASSERT_TRUE (p.startPreview ("8", constantWav (2.0, 48000), false));
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_NEAR (p.getPreviewState().bpm, 125.0, 1.0e-9);

    p.stopPreview();
    const auto s = p.getPreviewState();
    EXPECT_EQ (s.id, "");
    EXPECT_FALSE (s.playing);
    EXPECT_FALSE (p.seekPreview ("8", 0.1));
    EXPECT_FALSE (p.seekPreview ("", 0.1));
}

// A host rendering offline calls blocks as fast as it can, far faster than the preview's own
// thread primes and renders ahead: the preview is then primed and rendered in the blocks, and
// sounds from the first one on, without a gap.
TEST (Processor, OfflineRenderPlaysTheStretchedPreviewWithoutAGap)
{
    VelmoranthProcessor p;
    p.setNonRealtime (true);
    p.prepareToPlay (48000, 128);
    p.applyPlayOptions ({ 100, 125, 3, true, false });
    ASSERT_TRUE (p.startPreview ("1", testaudio::wavStream (testaudio::makeBuffer (2, 44100, [] (int, int i)
                                                            { return 0.4f * testaudio::sine (300, 44100, i); }), 44100), false));
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;

    for (int b = 0; b < 1000; ++b)
    {
        // A seek now and then, handed over in the block that asks for it.
        if (b % 200 == 199)
            ASSERT_TRUE (p.seekPreview ("1", 0.25));

        p.processBlock (buffer, midi);
        ASSERT_GT (buffer.getRMSLevel (0, 0, 128), 0.05f) << "block " << b;
    }
}

TEST (Processor, ReleasePoolFreesSoundsOnTheMessageThread)
{
    VelmoranthProcessor p;
    p.prepareToPlay (48000, 512);

    ASSERT_TRUE (p.startPreview ("1", constantWav (0.5, 48000), false));
    EXPECT_EQ (p.getReleasePoolSize(), 1u);

    // Held by the player: it survives a tick.
    pumpMessages (2300);
    EXPECT_EQ (p.getReleasePoolSize(), 1u);

    p.stopPreview();
    pumpMessages (2300);
    EXPECT_EQ (p.getReleasePoolSize(), 0u);
}

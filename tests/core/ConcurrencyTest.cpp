/*
 * Stress tests that drive one processor from two threads. In each, a second thread plays the
 * host's audio callback, rendering blocks and moving the play head, while the test thread makes
 * random calls and runs the message loop in between. The threads share the processor and two
 * atomics: running ends the audio loop, and blocks tells the test thread how far rendering has
 * come. Each test ends by stopping and joining the audio thread before it detaches the play head
 * and checks the counts.
 */
#include "core/VelmoranthProcessor.h"
#include "TestAudio.h"

#include <gtest/gtest.h>
#include <atomic>
#include <random>
#include <thread>

namespace
{
struct MovingPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (128.0);
        info.setIsPlaying (true);
        info.setPpqPosition (beat);
        return info;
    }

    double beat = 0.0; // audio thread only
};
} // namespace

// The audio thread renders without pause while the message thread starts, seeks, stops and
// re-options previews, changes the gain and saves and restores the state. Run under the thread
// sanitizer this is where a data race between the two shows.
TEST (Concurrency, AudioThreadAgainstTheMessageThread)
{
    VelmoranthProcessor p;
    p.prepareToPlay (48000, 256);

    MovingPlayHead head;
    p.setPlayHead (&head);

    // This file is marked 44100 while the processor is prepared for 48000; the mono one below
    // matches it, so both cases occur.
    const auto stereo = testaudio::wavFile (testaudio::makeBuffer (2, 48000, [] (int c, int i)
                                            { return 0.3f * testaudio::sine (200.0 + 100 * c, 48000, i); }), 44100);
    const auto mono = testaudio::wavFile (testaudio::makeBuffer (1, 24000, [] (int, int i)
                                          { return 0.3f * testaudio::sine (330.0, 48000, i); }), 48000);

    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 };

    // The thread captures locals by reference, so it must be joined before they go. No ASSERT
    // belongs between here and the join: it would return early and destroy a joinable std::thread,
    // which terminates the program.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (running.load())
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.7f), 5);
            p.processBlock (buffer, midi);
            // One block of 256 samples at 128 bpm is about 0.0114 beats, so the jump back after
            // 500 blocks comes at about beat 5.7.
            head.beat += 256.0 / 48000.0 * 128.0 / 60.0;

            if (++blocks % 500 == 0)
                head.beat = 0.0; // a host loop now and then

            std::this_thread::yield();
        }
    });

    // A fixed seed repeats the sequence of random numbers, but the interleaving with the audio
    // thread, and the number of steps, still vary from run to run.
    std::mt19937 random (7);
    const PlayOptions choices[] = { {}, { 100, 125, 0, false, false }, { 90, 0, 3, true, true },
                                    { 0, 0, -7, true, false }, { 120, 130, 0, true, true } };
    // At least three seconds, and long enough for both sides to have done plenty, however slow
    // the sanitizers make them; the hard stop only ends a run that makes no progress.
    const auto start = juce::Time::getMillisecondCounter();
    int step = 0;
    auto busyEnough = [&] { return juce::Time::getMillisecondCounter() - start >= 3000 && blocks.load() > 1000 && step > 100; };

    while (! busyEnough() && juce::Time::getMillisecondCounter() - start < 60000)
    {
        switch (random() % 7)
        {
            // The false lets the stream read the block in place, so stereo and mono must stay
            // unchanged while a stream may use them. Odd steps take the stereo file, even ones the
            // mono file.
            case 0: p.startPreview (juce::String (step), std::make_unique<juce::MemoryInputStream> ((step & 1) ? stereo : mono, false), step % 3 == 0); break;
            case 1: p.seekPreview (p.getPreviewState().id, (double) (random() % 100) / 100.0); break;
            case 2: p.stopPreview(); break;
            case 3: p.applyPlayOptions (choices[random() % std::size (choices)]); break;
            case 4: p.setPreviewGain ((float) (random() % 100) / 100.0f); break;
            case 5:
            {
                juce::MemoryBlock state;
                p.getStateInformation (state);
                p.setStateInformation (state.getData(), (int) state.getSize());
                break;
            }
            default: (void) p.getPreviewState(); (void) p.getHostTransport(); break;
        }

        ++step;
        // Gives messages posted to this thread about a millisecond to be delivered; without it
        // they would stay queued for the whole loop.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    running = false;
    audio.join();
    // head is declared after p and so is destroyed first; the processor must not keep a pointer to
    // it.
    p.setPlayHead (nullptr);

    // These fail if the 60 s stop ended the loop before enough work was done.
    EXPECT_GT (blocks.load(), 1000);
    EXPECT_GT (step, 100);
}

// The same for the instruments: the message thread starts and stops MIDI clips (on their own tempo
// or the host's, once or looped), queues keyboard notes, changes the sampler's mode and its sounds,
// while the audio thread renders blocks with host MIDI of its own.
TEST (Concurrency, AudioThreadAgainstClipsAndKeyboardNotes)
{
    VelmoranthProcessor p;
    p.prepareToPlay (48000, 256);

    MovingPlayHead head;
    p.setPlayHead (&head);

    const auto keys = testaudio::wavFile (testaudio::makeBuffer (1, 24000, [] (int, int i)
                                          { return 0.3f * testaudio::sine (330.0, 48000, i); }), 48000);
    const auto pad = testaudio::wavFile (testaudio::makeBuffer (2, 4800, [] (int c, int i)
                                         { return 0.3f * testaudio::sine (500.0 + 50 * c, 44100, i); }), 44100);

    // Builds 0 to 11 notes whose starts never go backwards; a step of 0 beats makes notes start
    // together. Each lasts 0.25 to 2 beats, on pitches 21 to 108. The clip's length is the last
    // start plus 0 to 3 beats, so notes can reach past its end, and an empty clip can have length
    // 0.
    auto randomClip = [] (std::mt19937& random)
    {
        auto clip = std::make_shared<velmoranth::MidiSequence>();
        double beat = 0.0;

        for (int i = (int) (random() % 12); --i >= 0;)
        {
            beat += (double) (random() % 4) / 4.0;
            clip->events.push_back ({ beat, beat + 0.25 + (double) (random() % 8) / 4.0,
                                      21 + (int) (random() % 88), (float) (random() % 100) / 100.0f });
        }

        clip->lengthBeats = beat + (double) (random() % 4);
        return clip;
    };

    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int note = 36;

        while (running.load())
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.7f), 3);
            midi.addEvent (juce::MidiMessage::noteOff (1, note), 200);
            // Cycles through the sixteen notes 36 to 51, each started and ended within its own
            // block.
            note = note < 51 ? note + 1 : 36;

            // Sample 100 lies between the note-on at 3 and the note-off at 200, so the note is cut
            // while held and its own note-off comes afterwards.
            if (blocks % 97 == 0)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 100);

            p.processBlock (buffer, midi);
            head.beat += 256.0 / 48000.0 * 128.0 / 60.0;

            if (++blocks % 500 == 0)
                head.beat = 0.0;

            std::this_thread::yield();
        }
    });

    std::mt19937 random (11);
    const auto start = juce::Time::getMillisecondCounter();
    int step = 0;
    auto busyEnough = [&] { return juce::Time::getMillisecondCounter() - start >= 3000 && blocks.load() > 1000 && step > 100; };

    while (! busyEnough() && juce::Time::getMillisecondCounter() - start < 60000)
    {
        switch (random() % 9)
        {
            case 0: p.startMidiClip (randomClip (random), 60.0 + (double) (random() % 120), random() % 2 == 0, random() % 2 == 0); break;
            case 1: p.stopMidiClip(); break;
            case 2:
            // The note runs from -1 to 128, one step outside the MIDI range 0 to 127 at either
            // end. About a third of the calls pass false as the last argument.
            case 3: p.playKeyboardNote ((int) (random() % 130) - 1, (float) (random() % 100) / 100.0f, random() % 3 != 0); break;
            case 4: p.changeSamplerMode ((int) (random() % 3)); break;
            case 5: p.loadKeyboardSound (std::make_unique<juce::MemoryInputStream> (keys, false)); break;
            case 6:
                if (random() % 2 == 0)
                    p.loadPad ((int) (random() % 16), std::make_unique<juce::MemoryInputStream> (pad, false));
                else
                    p.clearPad ((int) (random() % 16));
                break;
            case 7: p.startPreview ("7", std::make_unique<juce::MemoryInputStream> (keys, false), false); break;
            default: (void) p.getMidiClipState(); (void) p.getSamplerState(); break;
        }

        ++step;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // Same order as above: stop, join, then detach the play head, so that it is not swapped during
    // a block.
    running = false;
    audio.join();
    p.setPlayHead (nullptr);

    EXPECT_GT (blocks.load(), 1000);
    EXPECT_GT (step, 100);
}

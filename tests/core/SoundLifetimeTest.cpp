#include "core/PreviewPlayer.h"
#include "core/Sampler.h"
#include "TestAudio.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

// Every Sound handed to an engine must die on the message thread, never in the audio callback.
// The engines are driven as the processor drives them: each new Sound is also kept in a release
// pool that only the message thread prunes, dropping entries nobody else holds.
TEST (SoundLifetime, AudioThreadNeverFreesASound)
{
    std::atomic<int> made { 0 }, freed { 0 }, freedOffMessageThread { 0 };
    const auto messageThread = std::this_thread::get_id();

    auto tracked = [&] (int samples)
    {
        ++made;
        auto* raw = new velmoranth::Sound();
        raw->buffer = testaudio::makeBuffer (1, samples, [] (int, int i) { return (i % 7) * 0.1f; });
        raw->sampleRate = 48000.0;
        return std::shared_ptr<velmoranth::Sound> (raw, [&, messageThread] (velmoranth::Sound* s)
        {
            if (std::this_thread::get_id() != messageThread)
                ++freedOffMessageThread;

            ++freed;
            delete s;
        });
    };

    std::vector<std::shared_ptr<velmoranth::Sound>> pool;
    auto retain = [&] (std::shared_ptr<velmoranth::Sound> s) { pool.push_back (s); return s; };
    auto prune = [&] { std::erase_if (pool, [] (const auto& s) { return s.use_count() == 1; }); };

    {
        Sampler sampler;
        PreviewPlayer player;
        sampler.prepare (48000);
        player.prepare (48000, 256);

        std::atomic<bool> running { true };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> out (2, 256);
            juce::MidiBuffer midi;
            int i = 0;

            while (running)
            {
                // Short sounds, so that voices end (and drop their references) in here.
                midi.clear();
                midi.addEvent (juce::MidiMessage::noteOn (1, (i % 2) ? 36 + (i % 16) : 60, 1.0f), i % 256);
                out.clear();
                player.render (out, 256, {});
                sampler.renderBlock (out, midi, 256);
                ++i;
            }
        });

        for (int round = 0; round < 400; ++round)
        {
            sampler.setMode (round % 50 < 25 ? Sampler::kit : Sampler::keys);
            sampler.setPad (round % 16, retain (tracked (100 + round)));
            sampler.setKeyboardSound (retain (tracked (300)));

            if (round % 3 == 0)
                player.start (retain (tracked (500)), {}, false);
            else if (round % 7 == 0)
                player.stop();

            if (round % 10 == 0)
                prune();

            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }

        running = false;
        audio.join();

        // The processor's destructor order: the engines go after the pool.
        pool.clear();
    }

    EXPECT_GT (made.load(), 800);
    EXPECT_EQ (freed.load(), made.load());
    EXPECT_EQ (freedOffMessageThread.load(), 0);
}

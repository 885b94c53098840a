#include "core/PreviewPlayer.h"
#include "core/TimeStretcher.h"
#include "core/VelmoranthProcessor.h"
#include "TestAudio.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <new>

// Every allocation made while a thread has counting switched on is counted.
namespace
{
thread_local bool counting = false;
std::atomic<long> allocations { 0 };

struct CountAllocations
{
    CountAllocations() { allocations = 0; counting = true; }
    ~CountAllocations() { counting = false; }
    long count() const { return allocations.load(); }
};
} // namespace

void* operator new (std::size_t size)
{
    if (counting)
        ++allocations;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

// The standard library's temporary buffers use the non-throwing forms; every form must pair with
// the same allocator.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (counting)
        ++allocations;

    return std::malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

TEST (RealtimeAllocation, StretcherProcessAllocatesNothing)
{
    const double rate = 44100.0;
    TimeStretcher s;
    s.configure (rate, 2, 4410, 1764, true, 100000);

    auto input = testaudio::makeBuffer (2, 200000, [] (int c, int i) { return 0.3f * testaudio::sine (300.0 + c * 50, 44100, i); });
    juce::AudioBuffer<float> out (2, 512);

    CountAllocations scope;
    s.setTransposeSemitones (3.0f);
    s.outputSeek (input.getArrayOfReadPointers(), s.outputSeekLength (1.25f));

    for (int i = 0; i < 200; ++i)
    {
        // Pitch and speed change on the way, as they do while a preview plays.
        if (i == 100)
            s.setTransposeSemitones (-7.0f);

        const int take = i < 100 ? 640 : 400;
        const float* in[2] = { input.getReadPointer (0, 10000 + i * 640), input.getReadPointer (1, 10000 + i * 640) };
        s.process (in, take, out.getArrayOfWritePointers(), 512);
    }

    EXPECT_EQ (scope.count(), 0);
}

TEST (RealtimeAllocation, ProcessBlockAllocatesNothingInSteadyState)
{
    struct Case { PlayOptions options; int block; };

    for (const auto& c : { Case { {}, 512 }, Case { { 100, 125, 3, true, false }, 128 },
                           Case { { 100, 0, 0, true, true }, 256 } })
    {
        VelmoranthProcessor p;
        p.prepareToPlay (48000, c.block);
        p.applyPlayOptions (c.options);
        auto wav = testaudio::wavStream (testaudio::makeBuffer (2, 48000 * 3, [] (int, int i) { return 0.2f * testaudio::sine (440, 48000, i); }), 44100);
        ASSERT_TRUE (p.startPreview ("1", std::move (wav), true));

        juce::AudioBuffer<float> buffer (2, c.block);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);

        CountAllocations scope;

        for (int i = 0; i < 2000; ++i)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
            p.processBlock (buffer, midi);
        }

        EXPECT_EQ (scope.count(), 0) << c.block;
    }
}

TEST (RealtimeAllocation, InstrumentsAllocateNothing)
{
    VelmoranthProcessor p;
    p.prepareToPlay (48000, 256);
    p.changeSamplerMode (Sampler::keys);
    ASSERT_TRUE (p.loadKeyboardSound (testaudio::wavStream (testaudio::makeBuffer (2, 48000 * 4, [] (int, int i)
                                                           { return 0.2f * testaudio::sine (220, 48000, i); }), 48000)));

    auto clip = std::make_shared<velmoranth::MidiSequence>();
    for (int i = 0; i < 70; ++i)
        clip->events.push_back ({ i * 0.05, i * 0.05 + 0.3, 30 + i, 0.7f });
    clip->lengthBeats = 4.0;
    ASSERT_TRUE (p.startMidiClip (clip, 140.0, false, true));

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    CountAllocations scope;

    // 30 notes a block on the sampler (24 voices, stealing) while the clip loops on the piano.
    for (int i = 0; i < 1500; ++i)
    {
        for (int n = 0; n < 30; ++n)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + (i + n) % 40, 0.6f), n * 8);

        midi.addEvent (juce::MidiMessage::noteOff (1, 40 + i % 40), 255);
        p.processBlock (buffer, midi);
    }

    EXPECT_EQ (scope.count(), 0);
}

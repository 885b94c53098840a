#include "core/PreviewPlayer.h"
#include "core/TimeStretcher.h"
#include "core/VelmoranthProcessor.h"
#include "TestAudio.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <malloc.h>
#include <new>
#include <string>
#include <vector>

// Every allocation made while a thread has counting switched on is counted: the operator new
// forms and the whole malloc family, since JUCE's buffers and the stretching library allocate
// through malloc, calloc and posix_memalign.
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

// Counting is paused for calls the thread under test makes as the message thread would.
struct PauseCounting
{
    PauseCounting() : was (counting) { counting = false; }
    ~PauseCounting() { counting = was; }
    bool was;
};

// Not inlined, so that a debugger can stop on each counted allocation.
[[gnu::noinline]] void countedAllocation() { allocations.fetch_add (1, std::memory_order_relaxed); }

void noteAllocation()
{
    if (counting)
        countedAllocation();
}
} // namespace

// A sanitizer build owns the allocator (its runtime calls malloc before anything here could look
// the next one up), so there only the operator new forms are counted; the normal build counts all.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define VELMORANTH_COUNT_MALLOC 0
#else
 #define VELMORANTH_COUNT_MALLOC 1
#endif

#if VELMORANTH_COUNT_MALLOC
// The malloc family goes to the next definition in the search order (the C library, or a
// sanitizer's allocator in a sanitizer build), looked up on first use. dlsym itself may call
// calloc before that lookup has finished; those few bytes come from a static arena.
namespace
{
template <typename F>
F nextSymbol (const char* name) { return reinterpret_cast<F> (dlsym (RTLD_NEXT, name)); }

alignas (64) unsigned char arena[8192];
std::size_t arenaUsed = 0;
bool inLookup = false;

bool fromArena (void* p) { return p >= (void*) arena && p < (void*) (arena + sizeof (arena)); }

void* arenaAllocate (std::size_t size)
{
    const auto n = (size + 63) & ~(std::size_t) 63;

    if (arenaUsed + n > sizeof (arena))
        return nullptr;

    auto* p = arena + arenaUsed;
    arenaUsed += n;
    return p;
}

struct Next
{
    using Malloc = void* (*) (std::size_t);
    using Calloc = void* (*) (std::size_t, std::size_t);
    using Realloc = void* (*) (void*, std::size_t);
    using Free = void (*) (void*);
    using PosixMemalign = int (*) (void**, std::size_t, std::size_t);
    using AlignedAlloc = void* (*) (std::size_t, std::size_t);

    Malloc malloc = nullptr;
    Calloc calloc = nullptr;
    Realloc realloc = nullptr;
    Free free = nullptr;
    PosixMemalign posixMemalign = nullptr;
    AlignedAlloc alignedAlloc = nullptr;
    AlignedAlloc memalign = nullptr;
    bool ready = false;
};

Next& next()
{
    static Next n;

    if (! n.ready && ! inLookup)
    {
        inLookup = true;
        n.malloc = nextSymbol<Next::Malloc> ("malloc");
        n.calloc = nextSymbol<Next::Calloc> ("calloc");
        n.realloc = nextSymbol<Next::Realloc> ("realloc");
        n.free = nextSymbol<Next::Free> ("free");
        n.posixMemalign = nextSymbol<Next::PosixMemalign> ("posix_memalign");
        n.alignedAlloc = nextSymbol<Next::AlignedAlloc> ("aligned_alloc");
        n.memalign = nextSymbol<Next::AlignedAlloc> ("memalign");
        n.ready = true;
        inLookup = false;
    }

    return n;
}
} // namespace

extern "C"
{
void* malloc (std::size_t size) noexcept
{
    noteAllocation();
    auto& n = next();
    return n.ready ? n.malloc (size) : arenaAllocate (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    auto& n = next();

    if (n.ready)
        return n.calloc (count, size);

    // Static storage is zero already.
    return arenaAllocate (count * size);
}

void* realloc (void* p, std::size_t size) noexcept
{
    noteAllocation();

    if (fromArena (p))
    {
        auto* q = malloc (size);

        if (q != nullptr)
            std::memcpy (q, p, std::min (size, (std::size_t) (arena + sizeof (arena) - (unsigned char*) p)));

        return q;
    }

    return next().realloc (p, size);
}

void free (void* p) noexcept
{
    if (p == nullptr || fromArena (p))
        return;

    next().free (p);
}

int posix_memalign (void** out, std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return next().posixMemalign (out, alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return next().alignedAlloc (alignment, size);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return next().memalign (alignment, size);
}
}

#endif

// operator new is counted through malloc (or here, in a sanitizer build); every form pairs with free.
void* operator new (std::size_t size)
{
    if (! VELMORANTH_COUNT_MALLOC)
        noteAllocation();

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (! VELMORANTH_COUNT_MALLOC)
        noteAllocation();

    return std::malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }

void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (! VELMORANTH_COUNT_MALLOC)
        noteAllocation();

    void* p = nullptr;

    if (posix_memalign (&p, juce::jmax (sizeof (void*), (std::size_t) alignment), size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();

    return p;
}

void* operator new[] (std::size_t size, std::align_val_t alignment) { return operator new (size, alignment); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

TEST (RealtimeAllocation, TheCounterSeesEveryAllocator)
{
    struct Case { const char* name; std::function<void()> allocate; };
    void* volatile keep = nullptr;

    if (! VELMORANTH_COUNT_MALLOC)
        GTEST_SKIP() << "a sanitizer build counts only operator new";

    for (const auto& c : std::vector<Case> {
             { "malloc", [&] { keep = malloc (100); free (keep); } },
             { "calloc", [&] { keep = calloc (10, 10); free (keep); } },
             { "realloc", [&] { PauseCounting pause; keep = malloc (10); } },
             { "posix_memalign", [&] { void* p = nullptr; if (posix_memalign (&p, 64, 100) == 0) free (p); } },
             { "aligned_alloc", [&] { keep = aligned_alloc (64, 128); free (keep); } },
             { "memalign", [&] { keep = memalign (64, 100); free (keep); } },
             { "new", [&] { delete new int (3); } },
             { "new[]", [&] { delete[] new char[7]; } },
             { "aligned new", [&] { struct alignas (128) Big { char c[128]; }; delete new Big; } },
             { "AudioBuffer", [&] { juce::AudioBuffer<float> b (2, 100); } } })
    {
        CountAllocations scope;
        c.allocate();

        if (std::string (c.name) == "realloc")
        {
            keep = realloc (keep, 1000);
            free (keep);
        }

        EXPECT_GE (scope.count(), 1) << c.name;
    }
}

TEST (RealtimeAllocation, StretcherProcessAllocatesNothing)
{
    const double rate = 44100.0;
    TimeStretcher s;
    s.configure (rate, 2, 4410, 1764, true, 100000, TimeStretcher::Engine::outerResampler);

    auto input = testaudio::makeBuffer (2, 200000, [] (int c, int i) { return 0.3f * testaudio::sine (300.0 + c * 50, 44100, i); });
    juce::AudioBuffer<float> out (2, 512);

    // A new pitch builds the resampler's filter: it is set where the stream is primed, before the
    // seek (the preview does both on its priming thread).
    s.setTransposeSemitones (3.0f);
    CountAllocations scope;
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

namespace
{
struct TestPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        return info;
    }

    bool playing = false;
    double bpm = 120.0;
    double ppq = 0.0;
};
} // namespace

// Everything the page and the host can do to a preview while it plays, each followed by blocks
// that are counted: pitch, tempo and path changes, seeks, restarts, a mono 22.05 kHz sound at a
// 48 kHz output, and a host that starts, jumps and changes tempo.
TEST (RealtimeAllocation, ProcessBlockAllocatesNothingWhateverThePreviewDoes)
{
    const auto stereo = testaudio::wavFile (testaudio::makeBuffer (2, 44100 * 3, [] (int c, int i)
                                            { return 0.2f * testaudio::sine (440 + 110 * c, 44100, i); }), 44100);
    const auto mono = testaudio::wavFile (testaudio::makeBuffer (1, 22050 * 2, [] (int, int i)
                                          { return 0.2f * testaudio::sine (300, 22050, i); }), 22050);

    for (int block : { 128, 512 })
    {
        VelmoranthProcessor p;
        TestPlayHead head;
        p.setPlayHead (&head);
        p.prepareToPlay (48000, block);

        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        long total = 0;
        int blocks = 0;

        auto play = [&] (int count)
        {
            for (int i = 0; i < count; ++i)
            {
                {
                    CountAllocations scope;
                    p.processBlock (buffer, midi);
                    total += scope.count();
                }

                head.ppq += block / 48000.0 * head.bpm / 60.0;
                ++blocks;

                // Gives the priming thread room to hand over, as real time would.
                if (i % 16 == 0)
                    juce::Thread::sleep (1);
            }
        };

        auto start = [&] (const juce::MemoryBlock& wav)
        {
            ASSERT_TRUE (p.startPreview ("1", std::make_unique<juce::MemoryInputStream> (wav, true), true));
        };

        PlayOptions o { 100, 125, 3, true, false };
        p.applyPlayOptions (o);
        start (stereo);
        play (60);

        for (double st : { 7.0, -12.0, 24.0, -24.0, 0.5 })
        {
            o.semitones = st;
            p.applyPlayOptions (o);
            play (40);
        }

        for (double target : { 90.0, 140.0, 100.0, 125.0 })
        {
            o.targetBpm = target;
            p.applyPlayOptions (o);
            play (40);
        }

        for (double fraction : { 0.3, 0.9, 0.0, 0.99 })
        {
            p.seekPreview ("1", fraction);
            play (40);
        }

        start (stereo);
        play (40);
        start (mono);
        play (60);

        for (double st : { -24.0, 12.0 })
        {
            o.semitones = st;
            p.applyPlayOptions (o);
            play (40);
        }

        // Onto the plain path and back.
        o = { 100, 0, 0, true, false };
        p.applyPlayOptions (o);
        play (40);
        o.semitones = -5;
        p.applyPlayOptions (o);
        play (40);

        // The host: follow its tempo, start it, jump it, change its tempo.
        o = { 100, 0, 2, true, true };
        p.applyPlayOptions (o);
        head.playing = true;
        head.ppq = 3.0;
        play (40);
        head.ppq = 1.0;
        play (40);
        head.bpm = 150.0;
        play (40);
        head.bpm = 100.0;
        play (40);
        head.playing = false;
        play (20);

        p.setPlayHead (nullptr);
        EXPECT_EQ (total, 0) << "block " << block << ", " << blocks << " blocks";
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

/*
 * Measures the CPU cost of each TimeStretcher engine on the same test signal and prints a table
 * comparing them. Registration queues one benchmark per entry of the engine table. Each run seeks
 * into the signal, stretches it block by block and stores its results in benchrun under keys made
 * from the engine's name. The summary has to come after the runs, since it reads those results
 * back through the same keys.
 */
#include "BenchAudio.h"
#include "BenchRun.h"
#include "StretcherBench.h"
#include "core/TimeStretcher.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 512;
constexpr double playbackRate = 0.8; // input samples per output sample
constexpr float semitones = 3.0f;
constexpr double timedSeconds = 10.0; // of output, per repetition
constexpr double signalSeconds = 12.0;

struct EngineInfo
{
    TimeStretcher::Engine engine;
    const char* name;
    const char* description;
};

// The faster engine has to stay first, as the summary takes entry 0 as its reference. The array
// lives as long as the program, which lets the registered benchmarks hold references to its
// entries.
constexpr EngineInfo engines[] = {
    { TimeStretcher::Engine::faster, "faster", "R2" },
    { TimeStretcher::Engine::finer, "finer", "R3" },
    { TimeStretcher::Engine::finerShortWindow, "finerShortWindow", "R3 short window" },
};

std::string key (const EngineInfo& e, const char* what)
{
    return std::string ("stretcher/") + e.name + "/" + what;
}

// Rounded up so that at least timedSeconds of output is made: 10 * 44100 / 512 = 861.3 gives 862
// blocks.
int timedBlocks()
{
    return (int) std::ceil (timedSeconds * rate / block);
}

// Built on the first call and then kept, so the engines read the same samples and the cost of
// making them falls outside the timed parts.
const juce::AudioBuffer<float>& signal()
{
    static const auto s = benchaudio::makeSignal (rate, (int) (signalSeconds * rate));
    return s;
}

// The library runs on the calling thread (it is built without threading), so this thread's CPU
// time is all of its work.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// One iteration is one 512-frame output block, fed the input that a 0.8 playback rate consumes.
void stretcherBench (benchmark::State& state, const EngineInfo& info)
{
    const auto& input = signal();
    const int maxInput = 10 * block + (int) (2.0 * rate); // sized as the preview player sizes it

    TimeStretcher stretcher;
    stretcher.configure (rate, 2, 4410, 1764, true, maxInput, info.engine);
    stretcher.setTransposeSemitones (semitones);

    const int seekLength = stretcher.outputSeekLength ((float) playbackRate);
    // The timed loop checks no bounds, so the input of the whole run is worked out beforehand. 862
    // blocks of 512 at 0.8 take 353076 samples after rounding up; the seek and one spare sample
    // come on top, out of a signal of 529200.
    const auto needed = seekLength + (juce::int64) std::ceil ((double) state.max_iterations * block * playbackRate) + 1;

    if (needed > input.getNumSamples())
    {
        state.SkipWithError ("the test signal is too short for the timed run");
        return;
    }

    const double seekStart = threadCpuSeconds();
    stretcher.outputSeek (input.getArrayOfReadPointers(), seekLength);
    const double seekCpu = threadCpuSeconds() - seekStart;

    juce::AudioBuffer<float> output (2, block);
    const float* inputs[2] {};
    // The seek has used the samples before this point, so the blocks go on from here.
    int readPosition = seekLength;
    double carry = 0.0;

    const double cpuStart = threadCpuSeconds();

    for (auto _ : state)
    {
        // A block wants 409.6 input samples, but only whole ones can be fed. The carry keeps the
        // remainder, so the takes run 409, 410, 409, 410 and the average holds the playback rate.
        const double want = block * playbackRate + carry;
        const int take = (int) want;
        carry = want - take;

        for (int c = 0; c < 2; ++c)
            inputs[c] = input.getReadPointer (c, readPosition);

        stretcher.process (inputs, take, output.getArrayOfWritePointers(), block);
        readPosition += take;
        // Makes the compiler treat the output as used, so that the work of writing it is not
        // optimised away.
        benchmark::ClobberMemory();
    }

    const double cpu = threadCpuSeconds() - cpuStart;
    const double outputSeconds = (double) state.iterations() * block / rate;
    // 862 blocks are 10.008 s of output, so 0.25 s of CPU time would give 24.98 ms per second.
    const double msPerSecond = 1000.0 * cpu / outputSeconds;

    state.counters["cpu_ms_per_s"] = msPerSecond;
    state.counters["seek_ms"] = 1000.0 * seekCpu;
    state.counters["seek_input"] = seekLength;
    state.counters["underrun_samples"] = (double) stretcher.getUnderrunSamples();
    state.counters["library_messages"] = stretcher.getLibraryMessages();
    state.SetLabel (info.description);

    // Recorded besides the counters because the summary reads only these values.
    benchrun::record (key (info, "ms"), msPerSecond);
    benchrun::record (key (info, "seek"), 1000.0 * seekCpu);
    benchrun::record (key (info, "underruns"), (double) stretcher.getUnderrunSamples());
    benchrun::record (key (info, "messages"), stretcher.getLibraryMessages());
}
} // namespace

void registerStretcherBenchmarks (const benchrun::Settings& settings)
{
    for (const auto& info : engines)
    {
        const auto name = std::string ("TimeStretcher/") + info.name;
        auto* b = benchmark::RegisterBenchmark (name.c_str(), [&info] (benchmark::State& s) { stretcherBench (s, info); });
        b->Unit (benchmark::kMicrosecond)->Iterations (timedBlocks());
        settings.apply (*b);
    }
}

void printStretcherSummary (std::FILE* out)
{
    bool anyRan = false;

    for (const auto& info : engines)
        anyRan = anyRan || ! benchrun::values (key (info, "ms")).empty();

    // With no time recorded for any engine, not even the heading is printed.
    if (! anyRan)
        return;

    // The faster engine is the reference the others are read against.
    const auto reference = benchrun::median (key (engines[0], "ms"));

    std::fprintf (out, "\nTimeStretcher, %.1f kHz stereo, playback rate %.1f, %+.0f semitones, %d-frame output blocks\n",
                  rate / 1000.0, playbackRate, (double) semitones, block);
    size_t runs = 0;

    for (const auto& info : engines)
        runs = std::max (runs, benchrun::values (key (info, "ms")).size());

    std::fprintf (out, "Median of %zu repetitions of CPU time per second of output audio (%.1f s of input).\n\n",
                  runs, playbackRate);
    std::fprintf (out, "  %-36s %-10s %-14s %-11s %-9s %-17s %s\n", "engine", "CPU ms/s", "of real time", "vs faster",
                  "seek ms", "underruns (max)", "library messages (max)");

    for (const auto& info : engines)
    {
        const auto ms = benchrun::median (key (info, "ms"));

        if (! ms.has_value())
            continue;

        std::string ratio = "-";

        // Without a usable time for the faster engine the column keeps its dash instead of
        // dividing.
        if (reference.has_value() && *reference > 0.0)
            ratio = benchrun::number (*ms / *reference, 2) + " x";

        const auto name = std::string (info.name) + " (" + info.description + ")";
        std::fprintf (out, "  %-36s %-10s %-14s %-11s %-9s %-17s %s\n", name.c_str(), benchrun::number (ms).c_str(),
                      benchrun::percent (*ms / 1000.0).c_str(), ratio.c_str(),
                      benchrun::number (benchrun::median (key (info, "seek"))).c_str(),
                      benchrun::number (benchrun::maximum (key (info, "underruns")), 0).c_str(),
                      benchrun::number (benchrun::maximum (key (info, "messages")), 0).c_str());
    }
}

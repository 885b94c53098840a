/*
 * Measures how much of each audio block's time budget the processor needs while a preview plays,
 * both as it is and stretched. Each run encodes or reuses the test sound, starts a preview, waits
 * until it sounds, warms up, and then calls processBlock at real-time pace. The per-block times
 * become a mean, a 99th percentile and a peak, recorded beside the first block's cost, the silent
 * frames and the CPU time of all threads. The summary reads these back through the same key
 * function.
 */
#include "BenchAudio.h"
#include "BenchRun.h"
#include "PreviewBench.h"
#include "core/VelmoranthProcessor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace
{
constexpr double outputRate = 48000.0;
// Long enough for the warm-up and the timed run: together they play 3.5 s, which at the stretched
// tempo uses about 4.4 s of sound.
constexpr double soundSeconds = 8.0;
constexpr double warmUpSeconds = 0.5;
// Audio timed per repetition, in real time; with the warm-up it stays inside the sound, so the
// plain path, which does not loop, plays to the end of the timed run.
constexpr double timedSeconds = 3.0;
constexpr int blockSizes[] = { 128, 512 };

// Goals for the stretched path's median cost, as a fraction of the block's budget.
double stretchedGoal (int block) { return block <= 128 ? 0.06 : 0.05; }

enum class Path { plain, stretched };

const char* pathName (Path p) { return p == Path::plain ? "plain" : "stretched"; }

// The stretched case speeds up by 125 / 100 = 1.25 and shifts the pitch as well. It loops, while
// the plain case keeps the default options.
PlayOptions optionsFor (Path p)
{
    if (p == Path::plain)
        return {};

    PlayOptions o;
    o.soundBpm = 100.0;
    o.targetBpm = 125.0;
    o.semitones = 3.0;
    o.loop = true;
    return o;
}

int blocksFor (double seconds, int block)
{
    // Rounded up: 3 s is 1125 blocks of 128 frames, or 281.25 and so 282 blocks of 512.
    return (int) std::ceil (seconds * outputRate / block);
}

// Recording and printing both build their keys here, for example "preview/plain/128/p99". A word
// spelt differently on one side would print as "-".
std::string key (Path p, int block, const char* what)
{
    return std::string ("preview/") + pathName (p) + "/" + std::to_string (block) + "/" + what;
}

// Encoded once; every repetition decodes it again through startPreview, as the page would.
const juce::MemoryBlock& previewWav()
{
    // Built on first use, which is before any timing starts. A failed encoding stays empty for the
    // whole process, so each run checks for it.
    static const auto wav = benchaudio::wavFile (benchaudio::makeSignal (outputRate, (int) (soundSeconds * outputRate)),
                                                 outputRate);
    return wav;
}

using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// Counts the CPU time of all threads in the process, so work done on the player's own thread shows
// up here though it is missing from the time of processBlock.
double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// Takes its vector by value because nth_element reorders it. q has to be above 0.
double quantile (std::vector<double> v, double q)
{
    if (v.empty())
        return 0.0;

    // Nearest rank: for 1125 values and q = 0.99, 1113.75 rounds up to 1114, which is index 1113.
    const auto k = (size_t) std::min ((double) v.size() - 1.0, std::ceil (q * (double) v.size()) - 1.0);
    std::nth_element (v.begin(), v.begin() + (std::ptrdiff_t) k, v.end());
    return v[k];
}

// One iteration is one block. Each block is timed on its own, so that the worst blocks can be
// reported beside the mean. Blocks come at the pace of real time, as a host calls them: the
// player's own thread renders the stretched preview ahead between them.
void processBlockBench (benchmark::State& state, Path path, int block)
{
    // The time one block lasts: 2.67 ms for 128 frames, 10.67 ms for 512. The fractions below are
    // relative to it.
    const double budget = block / outputRate;
    const auto& wav = previewWav();

    if (wav.isEmpty())
    {
        state.SkipWithError ("the test sound could not be encoded");
        return;
    }

    VelmoranthProcessor processor;
    processor.applyPlayOptions (optionsFor (path));
    processor.prepareToPlay (outputRate, block);

    // The stream reads the shared WAV bytes without copying them, which works because previewWav()
    // keeps them until the process ends.
    if (! processor.startPreview ("1", std::make_unique<juce::MemoryInputStream> (wav, false), false))
    {
        state.SkipWithError ("the preview did not start");
        return;
    }

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    // The first block after a start asks for the stretcher, a one-off cost seen on its own; it is
    // primed on the player's own thread, and the timing starts once it plays.
    const auto firstStart = Clock::now();
    processor.processBlock (buffer, midi);
    const double firstBlock = secondsSince (firstStart);

    // Polls until at least one frame is not silent. The test sound has noise in it, so a fully
    // silent block means that playback has not begun. The limit of 2000 tries, each sleeping at
    // least 1 ms, keeps a preview that never sounds from hanging the run.
    for (int i = 0; i < 2000 && benchaudio::countSilentFrames (buffer, block) == block; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        processor.processBlock (buffer, midi);
    }

    const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (budget));
    // The schedule starts here and runs on through warm-up and timing without a gap.
    auto next = Clock::now();

    for (int i = blocksFor (warmUpSeconds, block); --i >= 0;)
    {
        std::this_thread::sleep_until (next);
        // Moves on by a fixed period and not from the current time, so a late block does not shift
        // the later ones; they follow at once until the schedule is met again.
        next += period;
        processor.processBlock (buffer, midi);
    }

    std::vector<double> times;
    // Avoids growing the vector, and so allocating, between timed blocks.
    times.reserve ((size_t) state.max_iterations);
    double total = 0.0;
    int silentFrames = 0;
    // Taken after the warm-up, so the cost of decoding and starting is left out.
    const double cpuBefore = processCpuSeconds();

    for (auto _ : state)
    {
        // The sleep comes before the clock is read, so only processBlock itself is reported as the
        // iration's time.
        std::this_thread::sleep_until (next);
        next += period;
        const auto start = Clock::now();
        processor.processBlock (buffer, midi);
        const double elapsed = secondsSince (start);

        state.SetIterationTime (elapsed);
        times.push_back (elapsed);
        total += elapsed;
        // Counted after the clock has stopped, so the scan is not part of the block's time.
        silentFrames += benchaudio::countSilentFrames (buffer, block);
    }

    // CPU seconds per block over the block's length: 0.3 s spent on 1125 blocks of 2.67 ms, which
    // is 3 s of audio, gives 0.1. The benchmark loop's own work is included.
    const double allThreads = (processCpuSeconds() - cpuBefore) / (double) times.size() / budget;

    // A preview that ended early would mix idle blocks into the mean, so such a run records
    // nothing. The check has to come before stopPreview.
    if (! processor.getPreviewState().playing)
    {
        state.SkipWithError ("the preview stopped before the timed run ended");
        return;
    }

    processor.stopPreview();

    const double fraction = total / (double) times.size() / budget;
    const double p99 = quantile (times, 0.99) / budget;
    const double peak = *std::max_element (times.begin(), times.end()) / budget;
    const double first = firstBlock / budget;

    state.counters["budget_fraction"] = fraction;
    state.counters["p99_fraction"] = p99;
    state.counters["peak_fraction"] = peak;
    state.counters["first_block_fraction"] = first;
    state.counters["silent_frames"] = silentFrames;
    state.counters["all_threads_fraction"] = allThreads;

    // From here on the run has succeeded and records all its values together; the summary relies
    // on that when it tests only "fraction".
    benchrun::record (key (path, block, "fraction"), fraction);
    benchrun::record (key (path, block, "p99"), p99);
    benchrun::record (key (path, block, "peak"), peak);
    benchrun::record (key (path, block, "first"), first);
    benchrun::record (key (path, block, "silent"), silentFrames);
    benchrun::record (key (path, block, "all"), allThreads);
}
} // namespace

void registerPreviewBenchmarks (const benchrun::Settings& settings)
{
    for (auto path : { Path::plain, Path::stretched })
    {
        for (auto block : blockSizes)
        {
            const auto name = std::string ("processBlock/") + pathName (path) + "/block:" + std::to_string (block);
            auto* b = benchmark::RegisterBenchmark (name.c_str(), [path, block] (benchmark::State& s)
                                                    {
                                                        processBlockBench (s, path, block);
                                                    });
            // The count is fixed, so the length of a run does not depend on how fast the code is.
            // It is also the max_iterations that processBlockBench reserves for.
            b->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (blocksFor (timedSeconds, block));
            settings.apply (*b);
        }
    }
}

void printPreviewSummary (std::FILE* out)
{
    using benchrun::median;
    using benchrun::percent;

    // Testing one key is enough, since a run records either all its values or none.
    const auto ran = [] (Path path, int block) { return ! benchrun::values (key (path, block, "fraction")).empty(); };
    bool anyRan = false;

    for (auto path : { Path::plain, Path::stretched })
        for (auto block : blockSizes)
            anyRan = anyRan || ran (path, block);

    // With every preview benchmark filtered out, not even the heading is printed.
    if (! anyRan)
        return;

    std::fprintf (out, "\nVelmoranthProcessor::processBlock, %.0f kHz, stereo preview (%.0f s sound at %.0f kHz)\n",
                  outputRate / 1000.0, soundSeconds, outputRate / 1000.0);
    // The largest count found, since a filter or a skipped repetition can leave some runs with
    // fewer values than others.
    size_t runs = 0;

    for (auto path : { Path::plain, Path::stretched })
        for (auto block : blockSizes)
            runs = std::max (runs, benchrun::values (key (path, block, "fraction")).size());

    std::fprintf (out, "Median of %zu repetitions, as a fraction of the block's real-time budget (block / %.0f s).\n",
                  runs, outputRate);
    std::fprintf (out, "Plain: PlayOptions all zero. Stretched: 100 -> 125 BPM, +3 semitones, looped.\n\n");
    std::fprintf (out, "  %-6s %-10s %-11s %-16s %-6s %s\n", "block", "plain", "stretched", "stretched/plain",
                  "goal", "");

    for (auto block : blockSizes)
    {
        const auto plain = median (key (Path::plain, block, "fraction"));
        const auto stretched = median (key (Path::stretched, block, "fraction"));
        const auto goal = stretchedGoal (block);

        std::string ratio = "-";

        // Needs both runs and a plain cost above zero to divide by; otherwise the ratio stays "-".
        if (plain.has_value() && stretched.has_value() && *plain > 0.0)
            ratio = benchrun::number (*stretched / *plain, 1) + " x";

        // Only the stretched path has a goal. Without a stretched run the verdict is left blank.
        const char* verdict = ! stretched.has_value() ? "" : (*stretched <= goal ? "within goal" : "OVER GOAL");

        std::fprintf (out, "  %-6d %-10s %-11s %-16s %-6s %s\n", block, percent (plain).c_str(),
                      percent (stretched).c_str(), ratio.c_str(), percent (goal, 0).c_str(), verdict);
    }

    std::fprintf (out, "\n  Worst blocks (median over repetitions of each run's 99th percentile / slowest block),\n"
                       "  the first block after startPreview, output frames that were exactly silent, and the CPU time of\n"
                       "  the whole process per block (the player's own thread included):\n\n");
    std::fprintf (out, "  %-18s %-10s %-10s %-12s %-20s %s\n", "run", "p99", "peak", "first block", "silent frames (max)", "all threads");

    for (auto path : { Path::plain, Path::stretched })
    {
        for (auto block : blockSizes)
        {
            if (! ran (path, block))
                continue;

            const auto name = std::string (pathName (path)) + "/" + std::to_string (block);
            // Silent frames show the maximum over the repetitions, not the median, so that a
            // dropout in a single repetition is still visible.
            std::fprintf (out, "  %-18s %-10s %-10s %-12s %-20s %s\n", name.c_str(),
                          percent (median (key (path, block, "p99"))).c_str(),
                          percent (median (key (path, block, "peak"))).c_str(),
                          percent (median (key (path, block, "first")), 1).c_str(),
                          benchrun::number (benchrun::maximum (key (path, block, "silent")), 0).c_str(),
                          percent (median (key (path, block, "all"))).c_str());
        }
    }
}

/*
 * Compares ways of stretching and shifting a preview, at three levels. The first runs
 * TimeStretcher in two engine configurations and measures CPU time and how far the output strays
 * from the expected sines. The second does the same for single resamplers, with a test for
 * aliasing. The third drives PreviewPlayer at real-time pace, either through many starts and seeks
 * or in steady play. All of them record into the benchrun store under string keys, and the summary
 * at the end rebuilds those keys to print its tables, so a key changed in one place has to be
 * changed in the other.
 */
#include "BenchRun.h"
#include "PreviewStretchBench.h"
#include "core/PreviewPlayer.h"
#include "core/TimeStretcher.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>
#if VELMORANTH_BENCH_SOXR
 #include <soxr.h>
#endif
#include <zita-resampler/vresampler.h>

namespace
{
constexpr double soundRate = 44100.0;
constexpr double outputRate = 48000.0;
constexpr int block = 512;
constexpr double tempo = 1.25; // 100 -> 125 bpm
// Seconds of output per stretcher run. The quality check skips the first second and then needs a
// window of 4096 samples, so anything below about 1.1 s would leave it with no window at all.
constexpr double timedSeconds = 8.0;
// The highest partial, doubled by a +12 shift or by speed 2, lands at 14080 Hz, still below half
// of either sample rate. A much higher one would fold back and count as error.
constexpr double partials[] = { 220.0, 330.0, 550.0, 770.0, 1760.0, 3520.0, 7040.0 };
constexpr double twoPi = juce::MathConstants<double>::twoPi;

struct Config
{
    TimeStretcher::Engine engine;
    const char* name;
};

// The summary finds these by position: the first fills the "present" columns, the second the
// "outer" ones.
constexpr Config configs[] = {
    { TimeStretcher::Engine::finerShortWindow, "present" },
    { TimeStretcher::Engine::outerResampler, "outer" },
};

// Keys and names cut the shift down to a whole number, so 3.0 and 3.5 would share one key. The
// first entry also decides whether the summary prints the stretcher table.
constexpr double shifts[] = { 3.0, 12.0, -12.0 };

// Counts only the calling thread, and not the time it spends waiting or preempted.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// Steady partials, so that what does not fit them is the stretcher's error.
const juce::AudioBuffer<float>& partialSignal()
{
    static const auto s = []
    {
        // 14 s of input. The stretcher run reads 8 s of output times 1.25, which is 10 s, and the
        // other 4 s cover the frames used up by the initial seek, which is limited to 101120
        // frames or about 2.3 s.
        const int n = (int) ((timedSeconds * tempo + 4.0) * soundRate);
        juce::AudioBuffer<float> b (2, n);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                double v = 0.0;

                // The channel number shifts the phase, so left and right differ. Seven partials of
                // 0.2 can add up to as much as 1.4; the samples stay in floating point, so nothing
                // is clipped here.
                for (size_t k = 0; k < std::size (partials); ++k)
                    v += 0.2 * std::sin (twoPi * partials[k] * i / soundRate + (double) (k + c));

                b.setSample (c, i, (float) v);
            }

        return b;
    }();
    return s;
}

// Residual after a least-squares fit of sines and cosines at the expected frequencies, over one
// window, in dB below the window's energy.
double residualDb (const float* y, int n, const std::vector<double>& freqs, double rate)
{
    // One constant plus a sine and a cosine for each frequency, so 15 unknowns for 7 partials.
    // With both sine and cosine, any phase and level can be matched, so delay or gain in the
    // output does not count as error.
    const int m = 2 * (int) freqs.size() + 1;
    std::vector<double> a ((size_t) (m * m), 0.0), b ((size_t) m, 0.0), basis ((size_t) m);

    // Evaluates all basis functions at sample i: the constant first, then sine and cosine in
    // pairs. The sums and the final comparison both use it, so they agree on the layout.
    auto fill = [&] (int i)
    {
        basis[0] = 1.0;

        for (size_t k = 0; k < freqs.size(); ++k)
        {
            basis[1 + 2 * k] = std::sin (twoPi * freqs[k] * i / rate);
            basis[2 + 2 * k] = std::cos (twoPi * freqs[k] * i / rate);
        }
    };

    // Adds up the normal equations: a holds the products of the basis functions with each other, b
    // their products with the signal.
    for (int i = 0; i < n; ++i)
    {
        fill (i);

        for (int r = 0; r < m; ++r)
        {
            b[(size_t) r] += basis[(size_t) r] * y[i];

            for (int c = 0; c < m; ++c)
                a[(size_t) (r * m + c)] += basis[(size_t) r] * basis[(size_t) c];
        }
    }

    // Gaussian elimination with partial pivoting.
    for (int col = 0; col < m; ++col)
    {
        int pivot = col;

        for (int r = col + 1; r < m; ++r)
            if (std::abs (a[(size_t) (r * m + col)]) > std::abs (a[(size_t) (pivot * m + col)]))
                pivot = r;

        for (int c = 0; c < m; ++c)
            std::swap (a[(size_t) (col * m + c)], a[(size_t) (pivot * m + c)]);

        // The right-hand side has to move together with its row.
        std::swap (b[(size_t) col], b[(size_t) pivot]);

        for (int r = col + 1; r < m; ++r)
        {
            // The pivot is zero if two basis functions are the same, so the frequencies have to be
            // distinct, above zero and below half the sample rate.
            const double factor = a[(size_t) (r * m + col)] / a[(size_t) (col * m + col)];

            for (int c = col; c < m; ++c)
                a[(size_t) (r * m + c)] -= factor * a[(size_t) (col * m + c)];

            b[(size_t) r] -= factor * b[(size_t) col];
        }
    }

    std::vector<double> x ((size_t) m);

    // Solves from the last row upwards, since each row needs the unknowns to its right.
    for (int r = m - 1; r >= 0; --r)
    {
        double v = b[(size_t) r];

        for (int c = r + 1; c < m; ++c)
            v -= a[(size_t) (r * m + c)] * x[(size_t) c];

        x[(size_t) r] = v / a[(size_t) (r * m + r)];
    }

    double energy = 0.0, residual = 0.0;

    for (int i = 0; i < n; ++i)
    {
        fill (i);
        double fit = 0.0;

        for (int k = 0; k < m; ++k)
            fit += x[(size_t) k] * basis[(size_t) k];

        energy += (double) y[i] * y[i];
        residual += (y[i] - fit) * (y[i] - fit);
    }

    // A residual of a thousandth of the energy gives -30 dB. The floor avoids the logarithm of
    // zero; it also makes a silent window read as 0 dB, which is a bad score and not a perfect
    // one.
    return 10.0 * std::log10 (juce::jmax (1.0e-20, residual) / juce::jmax (1.0e-20, energy));
}

std::string key (const Config& c, double st, const char* what)
{
    return std::string ("previewstretch/") + c.name + "/" + std::to_string ((int) st) + "/" + what;
}

// A 44.1 kHz sound played at 48 kHz, a quarter faster, shifted: the preview's own arithmetic.
void configBench (benchmark::State& state, const Config& config, double semitones)
{
    const auto& input = partialSignal();
    // Playing 44.1 kHz samples at 48 kHz without conversion would raise the pitch by 1 / f, so f =
    // 0.91875 goes into the transpose factor: a +3 shift gives 1.189 * 0.919, about 1.09. g is the
    // number of input frames used per output frame, about 1.148.
    const double f = soundRate / outputRate;
    const double g = f * tempo;
    const int capacity = 10 * block + (int) (2.0 * outputRate);
    const auto r = (float) outputRate;

    TimeStretcher stretcher;
    stretcher.configure (outputRate, 2, (int) (r * 0.1f), (int) (r * 0.04f), true, capacity, config.engine);
    stretcher.setTransposeFactor ((float) (std::pow (2.0, semitones / 12.0) * f));

    // At least one frame, and no more than the capacity passed to configure.
    const int seek = juce::jlimit (1, capacity, stretcher.outputSeekLength ((float) g));
    // Uses up the first seek frames of the input. Reading goes on from exactly there, so no input
    // is repeated or left out.
    stretcher.outputSeek (input.getArrayOfReadPointers(), seek);

    juce::AudioBuffer<float> chunk (2, block);
    std::vector<float> out;
    out.reserve ((size_t) (timedSeconds * outputRate) + block);
    double read = seek, carry = 0.0;
    double cpu = 0.0;

    for (auto _ : state)
    {
        // The part of a frame that cannot be taken is carried into the next block, so the tempo
        // does not drift. If 588.4 frames were wanted each time, the blocks would take 588, 588
        // and 589. With the present constants the figure is 588.
        const double want = block * g + carry;
        const int take = (int) want;
        carry = want - take;
        const float* in[2] = { input.getReadPointer (0, (int) read), input.getReadPointer (1, (int) read) };
        read += take;

        const double start = threadCpuSeconds();
        stretcher.process (in, take, chunk.getArrayOfWritePointers(), block);
        // Only process() is inside the measured span; collecting the output below is not.
        cpu += threadCpuSeconds() - start;

        // Only the left channel is kept for the quality check, though both are stretched and paid
        // for.
        out.insert (out.end(), chunk.getReadPointer (0), chunk.getReadPointer (0) + block);
    }

    const double outputSeconds = (double) out.size() / outputRate;
    // CPU milliseconds per second of audio: 0.16 s spent on 8 s of output gives 20.
    const double ms = 1000.0 * cpu / outputSeconds;

    std::vector<double> freqs;

    // Only the shift moves the expected frequencies: at +12 the 220 Hz partial should be at 440
    // Hz, whatever the tempo and the sample rates.
    for (auto p : partials)
        freqs.push_back (p * std::pow (2.0, semitones / 12.0));

    // Windows of 4096 samples from the second second on; the median.
    std::vector<double> residuals;

    for (size_t from = (size_t) outputRate; from + 4096 <= out.size(); from += 16384)
        residuals.push_back (residualDb (out.data() + from, 4096, freqs, outputRate));

    std::nth_element (residuals.begin(), residuals.begin() + (std::ptrdiff_t) (residuals.size() / 2), residuals.end());
    const double quality = residuals[residuals.size() / 2];

    state.counters["cpu_ms_per_s"] = ms;
    state.counters["residual_db"] = quality;
    benchrun::record (key (config, semitones, "ms"), ms);
    benchrun::record (key (config, semitones, "db"), quality);
}

//==============================================================================
// The candidate resamplers on their own, at the factors a +3 shift of a 44.1 kHz sound at 48 kHz
// gives up and down and at a +12 shift: cost per output sample, the residual after fitting the
// resampled partials, and the alias a 15 kHz sine leaves when read twice as fast (all of its
// energy should go: 30 kHz is above the output's Nyquist).
struct JuceResampler
{
    template <typename Interpolator>
    static std::function<int (const float*, float*, int)> make (double speed)
    {
        // Held by a shared pointer because std::function has to be copyable, while the filter
        // state has to carry over from one block to the next. The returned function gives back how
        // many input samples were used, and the caller moves its read position by that.
        auto interpolator = std::make_shared<Interpolator>();
        return [interpolator, speed] (const float* in, float* out, int n) { return interpolator->process (speed, in, out, n); };
    }
};

std::function<int (const float*, float*, int)> makeZita (double speed, unsigned int halfLength)
{
    auto r = std::make_shared<VResampler>();
    // The library wants output rate over input rate, the inverse of speed, which is input samples
    // per output sample.
    r->setup (1.0 / speed, 1, halfLength);
    // Half its window of silence first, so that its output lines up with its input.
    r->inp_count = (unsigned int) (r->inpsize() / 2 - 1);
    // A null input stands for zeros and a null output throws the result away, so this call only
    // fills the filter's history.
    r->inp_data = nullptr;
    r->out_count = 1;
    r->out_data = nullptr;
    r->process();
    return [r, speed] (const float* in, float* out, int n)
    {
        // Offers 64 samples more than needed, so that the output count runs out first. At speed 2
        // a block of 512 offers 1088 samples. The caller's buffer has to be readable that far.
        const auto offered = (unsigned int) (n * speed) + 64;
        r->inp_count = offered;
        // The library's field is not const, but the input is only read.
        r->inp_data = const_cast<float*> (in);
        r->out_count = (unsigned int) n;
        r->out_data = out;
        r->process();
        // process() counts inp_count down as it reads, so the difference is what was used.
        return (int) (offered - r->inp_count);
    };
}

#if VELMORANTH_BENCH_SOXR
std::function<int (const float*, float*, int)> makeSoxr (double speed)
{
    // Its variable-rate mode is made for the widest I/O ratio it will be given.
    const auto quality = soxr_quality_spec (SOXR_HQ, SOXR_VR);
    soxr_error_t error = nullptr;
    // The shared pointer frees the resampler through soxr_delete once the last copy of the
    // returned function is gone. The widest ratio is 8, well above the speeds used here.
    std::shared_ptr<soxr> r (soxr_create (8.0, 1.0, 1, &error, nullptr, &quality, nullptr), soxr_delete);
    soxr_set_io_ratio (r.get(), speed, 0);
    return [r, speed] (const float* in, float* out, int n)
    {
        int read = 0, made = 0;

        // One call may give fewer samples than asked for, so it is repeated until the block is
        // full, with both positions moved on by what was actually used and made.
        while (made < n)
        {
            size_t used = 0, done = 0;
            soxr_process (r.get(), in + read, (size_t) (n * speed) + 16, &used, out + made, (size_t) (n - made), &done);
            read += (int) used;
            made += (int) done;
        }

        return read;
    };
}

#endif

using MakeResampler = std::function<std::function<int (const float*, float*, int)> (double)>;

// Stores a factory and not a resampler, so that each run starts with fresh filter state.
struct ResamplerCandidate
{
    const char* name;
    MakeResampler make;
};

const std::vector<ResamplerCandidate>& resamplerCandidates()
{
    // Static, because the registered benchmarks keep references to these entries and run long
    // after registration.
    static const std::vector<ResamplerCandidate> c {
        { "Lagrange", [] (double s) { return JuceResampler::make<juce::LagrangeInterpolator> (s); } },
        { "CatmullRom", [] (double s) { return JuceResampler::make<juce::CatmullRomInterpolator> (s); } },
        { "WindowedSinc", [] (double s) { return JuceResampler::make<juce::WindowedSincInterpolator> (s); } },
        { "Zita16", [] (double s) { return makeZita (s, 16); } },
        { "Zita32", [] (double s) { return makeZita (s, 32); } },
#if VELMORANTH_BENCH_SOXR
        { "Soxr", [] (double s) { return makeSoxr (s); } },
#endif
    };
    return c;
}

// Names and keys show two decimals (0.92, 1.09, 2.00), so a speed added here has to differ from
// the others at that precision. The exact value 2.0 also switches on the alias test.
constexpr double resamplerSpeeds[] = { 1.0 / 1.09, 1.09, 2.0 };

const std::vector<float>& highSine()
{
    // A sine of amplitude 0.5 has a mean square of 0.125, which is the reference level the alias
    // figure is divided by.
    static const auto s = []
    {
        std::vector<float> v ((size_t) (soundRate * 4.0));

        for (size_t i = 0; i < v.size(); ++i)
            v[i] = (float) (0.5 * std::sin (twoPi * 15000.0 * (double) i / soundRate));

        return v;
    }();
    return s;
}

void resamplerBench (benchmark::State& state, const ResamplerCandidate& candidate, double speed)
{
    const auto& input = partialSignal();
    std::vector<float> out ((size_t) block);
    std::vector<float> all;
    auto resample = candidate.make (speed);
    int read = 0;
    double cpu = 0.0;

    for (auto _ : state)
    {
        const double start = threadCpuSeconds();
        // The resampler may use a different number of samples from block to block, so the next
        // block starts where it says it stopped.
        read += resample (input.getReadPointer (0, read), out.data(), block);
        cpu += threadCpuSeconds() - start;
        all.insert (all.end(), out.begin(), out.end());
    }

    std::vector<double> freqs;

    // Reading faster raises every partial by the same factor. The output is still treated as 44.1
    // kHz, so at speed 2 the 220 Hz partial is expected at 440 Hz.
    for (auto p : partials)
        freqs.push_back (p * speed);

    const double ns = 1.0e9 * cpu / (double) all.size();
    // Leaves out the first 8192 samples, where the filter settles, and fits the next 8192. That
    // needs at least 32 blocks of output; the 400 registered give plenty.
    const double db = residualDb (all.data() + 8192, 8192, freqs, soundRate);
    state.counters["ns_per_sample"] = ns;
    state.counters["residual_db"] = db;
    const auto k = std::string ("resampler/") + candidate.name + "/" + benchrun::number (speed, 2);
    benchrun::record (k + "/ns", ns);
    benchrun::record (k + "/db", db);

    if (speed == 2.0)
    {
        // The high sine read twice as fast: what comes out is alias, relative to what went in.
        auto aliasing = candidate.make (speed);
        const auto& sine = highSine();
        std::vector<float> y (32768);
        int at = 0;

        // 32768 is 64 whole blocks, so the last write ends exactly at the end of the buffer. The
        // length has to stay a multiple of the block size.
        for (int done = 0; done < (int) y.size(); done += block)
            at += aliasing (sine.data() + at, y.data() + done, block);

        double e = 0.0;

        for (size_t i = 8192; i < y.size(); ++i)
            e += (double) y[i] * y[i];

        // Mean energy of the alias over that of the input sine: 1.25e-7 against 0.125 gives -60
        // dB.
        const double alias = 10.0 * std::log10 (juce::jmax (1.0e-20, e / (double) (y.size() - 8192) / 0.125));
        state.counters["alias_db"] = alias;
        benchrun::record (k + "/alias", alias);
    }
}

//==============================================================================
// Starts and seeks in a paced loop, as a host's audio thread would see them.
using Clock = std::chrono::steady_clock;

// ahead: the priming thread also renders ahead (the player as shipped); thread: it only primes,
// and the audio thread renders every block; inrender: priming too happens in the block.
enum class Priming { ahead, thread, inrender };
constexpr Priming primings[] = { Priming::ahead, Priming::thread, Priming::inrender };

// These short names go into benchmark names and store keys; the summary has its own, longer ones
// for display.
const char* primingName (Priming p)
{
    return p == Priming::ahead ? "ahead" : (p == Priming::thread ? "thread" : "inrender");
}

std::string pacedKey (Priming priming, int blockSize, const char* what)
{
    return std::string ("paced/") + primingName (priming) + "/" + std::to_string (blockSize) + "/" + what;
}

double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// Plays one long sequence of restarts and seeks at real-time pace, and sorts the cost of each
// block by how soon it follows an event. It also measures how long a restart stays silent. Times
// are kept as fractions of a block's length, so the two block sizes can be compared.
void pacedBench (benchmark::State& state, Priming priming, int blockSize, int events)
{
    auto sound = std::make_shared<velmoranth::Sound>();
    sound->buffer.makeCopyOf (partialSignal());
    sound->sampleRate = soundRate;

    PreviewPlayer player;
    player.primeInsideRender (priming == Priming::inrender);
    player.renderAhead (priming == Priming::ahead);
    player.prepare (outputRate, blockSize);
    PlayOptions options { 100.0, 125.0, 3.0, true, false };

    juce::AudioBuffer<float> out (2, blockSize);
    const auto period = std::chrono::duration<double> (blockSize / outputRate);
    const double budget = blockSize / outputRate;
    // The gap between events is 8 * 128 = 1024 frames (21.3 ms) or 4 * 512 = 2048 frames (42.7
    // ms).
    const int blocksPerEvent = blockSize <= 128 ? 8 : 4;
    // The fixed seed gives each mode the same series of seek positions.
    juce::Random random (42);

    // The first two blocks after an event go into the event lists, the others into the steady
    // ones: 2 and 6 of the 8 at 128 frames, 2 and 2 of the 4 at 512.
    std::vector<double> eventBlocks, steadyBlocks, eventCpu, steadyCpu;
    std::vector<double> restartLatency;
    double audioCpu = 0.0, processCpu = 0.0;
    int silentBlocks = 0;

    for (auto _ : state)
    {
        const double p0 = processCpuSeconds();
        player.start (sound, options, false);
        auto next = Clock::now();

        for (int e = 0; e < events; ++e)
        {
            // Every fourth event restarts the sound; the others seek.
            if (e % 4 == 0)
                player.start (sound, options, false);
            else
                player.seek (random.nextDouble());

            // A restart drops what played: how long until the new start sounds.
            int sounding = e % 4 == 0 ? -1 : 0;

            for (int b = 0; b < blocksPerEvent; ++b)
            {
                std::this_thread::sleep_until (next);
                // The schedule moves by a fixed period and carries on across events, so a slow
                // block leaves less time before the next one, as it would in a host.
                next += std::chrono::duration_cast<Clock::duration> (period);

                out.clear();
                const auto t0 = Clock::now();
                const double c0 = threadCpuSeconds();
                player.render (out, blockSize, {});
                const double c = (threadCpuSeconds() - c0) / budget;
                const double t = std::chrono::duration<double> (Clock::now() - t0).count() / budget;
                (b < 2 ? eventBlocks : steadyBlocks).push_back (t);
                (b < 2 ? eventCpu : steadyCpu).push_back (c);
                audioCpu += c;

                // sounding is -1 while a restart has not been heard yet, 1 once it has, and 0
                // after a seek, where nothing is measured. Only the first channel is looked at.
                if (sounding < 0 && out.getMagnitude (0, 0, blockSize) >= 1.0e-3f)
                {
                    sounding = 1;
                    // Counted from the restart to the start of the block that sounds, in seconds:
                    // the fourth block of 128 frames (b = 3) gives 8 ms.
                    restartLatency.push_back (b * budget);
                }

                // Steady blocks play something whichever way the preview is primed.
                if (b >= 2 && out.getMagnitude (0, 0, blockSize) < 1.0e-3f)
                    ++silentBlocks;
            }

            // A restart that stayed silent up to the next event counts with the whole gap, so a
            // worst value of 21.3 ms at 128 frames, or 42.7 ms at 512, may stand for a longer
            // wait.
            if (sounding < 0)
                restartLatency.push_back (blocksPerEvent * budget);
        }

        processCpu = processCpuSeconds() - p0;
    }

    player.stop();
    benchrun::record (pacedKey (priming, blockSize, "herepieces"), (double) player.getPiecesRenderedOnAudioThread());
    benchrun::record (pacedKey (priming, blockSize, "without"), (double) player.getSamplesWentWithout());

    // Sorts its own copy and takes the element at q * size, limited to the last one, so q = 1
    // gives the maximum. For 2000 event blocks, 0.99 picks index 1980.
    auto quantile = [] (std::vector<double> v, double q)
    {
        std::sort (v.begin(), v.end());
        return v.empty() ? 0.0 : v[(size_t) std::min ((double) v.size() - 1.0, q * (double) v.size())];
    };

    // The median is taken over all blocks, the worst and the 99th percentile mainly over those
    // right after an event.
    std::vector<double> all (eventBlocks);
    all.insert (all.end(), steadyBlocks.begin(), steadyBlocks.end());

    const double worst = quantile (eventBlocks, 1.0);
    state.counters["worst_event_block"] = worst;
    state.counters["p99_event_block"] = quantile (eventBlocks, 0.99);
    state.counters["median_block"] = quantile (all, 0.5);
    benchrun::record (pacedKey (priming, blockSize, "worst"), worst);
    benchrun::record (pacedKey (priming, blockSize, "p99"), quantile (eventBlocks, 0.99));
    benchrun::record (pacedKey (priming, blockSize, "median"), quantile (all, 0.5));
    benchrun::record (pacedKey (priming, blockSize, "steadyworst"), quantile (steadyBlocks, 1.0));
    benchrun::record (pacedKey (priming, blockSize, "events"), events);
    // The thread's own CPU time per block leaves out the time other programs of a shared machine
    // took the core away.
    benchrun::record (pacedKey (priming, blockSize, "cpuworst"), quantile (eventCpu, 1.0));
    benchrun::record (pacedKey (priming, blockSize, "cpup99"), quantile (eventCpu, 0.99));
    benchrun::record (pacedKey (priming, blockSize, "cpusteadyworst"), quantile (steadyCpu, 1.0));
    benchrun::record (pacedKey (priming, blockSize, "cpusteadyp99"), quantile (steadyCpu, 0.99));
    // What the whole process spent (the priming thread's work included), per block, beside the
    // audio thread's share of it.
    const auto blocks = (double) (eventCpu.size() + steadyCpu.size());
    benchrun::record (pacedKey (priming, blockSize, "cpuaudio"), audioCpu / blocks);
    // processCpu is in seconds and still has to be divided by the budget; audioCpu was added up
    // from fractions already.
    benchrun::record (pacedKey (priming, blockSize, "cpuall"), processCpu / budget / blocks);
    benchrun::record (pacedKey (priming, blockSize, "silent"), silentBlocks);
    benchrun::record (pacedKey (priming, blockSize, "startmedian"), 1000.0 * quantile (restartLatency, 0.5));
    benchrun::record (pacedKey (priming, blockSize, "startworst"), 1000.0 * quantile (restartLatency, 1.0));
}

// Steady play in real time, no starts or seeks: the cost of each block on the audio thread (its
// peaks are the library's hops), and the whole process's.
constexpr double steadySeconds = 6.0;

// Meant for ahead and thread only: priming inside the block is not switched on here, so inrender
// would run with the same settings as thread.
void steadyBench (benchmark::State& state, Priming priming, int blockSize)
{
    auto sound = std::make_shared<velmoranth::Sound>();
    sound->buffer.makeCopyOf (partialSignal());
    sound->sampleRate = soundRate;

    PreviewPlayer player;
    player.renderAhead (priming == Priming::ahead);
    player.prepare (outputRate, blockSize);
    const PlayOptions options { 100.0, 125.0, 3.0, true, false };

    juce::AudioBuffer<float> out (2, blockSize);
    const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / outputRate));
    const double budget = blockSize / outputRate;
    // 2250 blocks of 128 frames, or 562 of 512.
    const int blocks = (int) (steadySeconds * outputRate / blockSize);
    std::vector<double> cpu;
    cpu.reserve ((size_t) blocks);
    double processCpu = 0.0;
    int silent = 0;

    for (auto _ : state)
    {
        player.start (sound, options, false);
        auto next = Clock::now();

        // Until it sounds, then half a second more before the timing starts.
        for (int b = 0, after = -1; after < (int) (0.5 * outputRate / blockSize) && b < 10000; ++b)
        {
            std::this_thread::sleep_until (next);
            next += period;
            out.clear();
            player.render (out, blockSize, {});

            // after turns from -1 to 0 at the first block that sounds and then counts each block,
            // loud or not, up to 187 at 128 frames or 46 at 512. The limit of 10000 blocks ends
            // the wait if nothing ever sounds.
            if (after >= 0 || out.getMagnitude (0, 0, blockSize) >= 1.0e-3f)
                ++after;
        }

        const double p0 = processCpuSeconds();

        for (int b = 0; b < blocks; ++b)
        {
            // Carries on with the schedule of the warm-up, so there is no gap before the first
            // measured block.
            std::this_thread::sleep_until (next);
            next += period;
            out.clear();
            const double c0 = threadCpuSeconds();
            player.render (out, blockSize, {});
            cpu.push_back ((threadCpuSeconds() - c0) / budget);
            // A block counts as silent when its first channel peaks below 0.001, the same
            // threshold that decided when playback had begun.
            silent += out.getMagnitude (0, 0, blockSize) < 1.0e-3f ? 1 : 0;
        }

        processCpu = processCpuSeconds() - p0;
    }

    player.stop();

    std::vector<double> sorted (cpu);
    std::sort (sorted.begin(), sorted.end());
    auto at = [&] (double q) { return sorted.empty() ? 0.0 : sorted[(size_t) std::min ((double) sorted.size() - 1.0, q * (double) sorted.size())]; };
    double mean = 0.0;

    for (auto c : cpu)
        mean += c / (double) cpu.size();

    // Hides the key function above inside this function. The summary builds the same string again
    // in a lambda of its own.
    const auto key = [&] (const char* what) { return std::string ("steady/") + primingName (priming) + "/" + std::to_string (blockSize) + "/" + what; };
    state.counters["cpu_median"] = at (0.5);
    state.counters["cpu_worst"] = at (1.0);
    benchrun::record (key ("median"), at (0.5));
    benchrun::record (key ("mean"), mean);
    benchrun::record (key ("p99"), at (0.99));
    benchrun::record (key ("worst"), at (1.0));
    benchrun::record (key ("all"), processCpu / budget / (double) blocks);
    benchrun::record (key ("silent"), silent);
    // Nothing here resets the player's count before the timed part, so pieces rendered during the
    // warm-up can be included.
    benchrun::record (key ("herepieces"), (double) player.getPiecesRenderedOnAudioThread());
}
} // namespace

void registerPreviewStretchBenchmarks (const benchrun::Settings& settings)
{
    for (auto st : shifts)
    {
        for (const auto& c : configs)
        {
            const auto name = std::string ("PreviewStretch/") + c.name + "/" + std::to_string ((int) st) + "st";
            // Holding c by reference is fine because configs lives as long as the program; st is a
            // loop variable and is copied.
            auto* b = benchmark::RegisterBenchmark (name.c_str(), [&c, st] (benchmark::State& s) { configBench (s, c, st); });
            // 750 blocks. The library's own timing also covers collecting the output, so the
            // figure to compare is the cpu_ms_per_s counter.
            b->Unit (benchmark::kMillisecond)->Iterations ((int) (timedSeconds * outputRate / block));
            settings.apply (*b);
        }
    }

    // The default settings are not applied here, so the number of repetitions is up to the command
    // line. 400 blocks read at most about 410000 input frames at speed 2, which fits the 617400 of
    // the test signal.
    for (const auto& c : resamplerCandidates())
        for (double speed : resamplerSpeeds)
            benchmark::RegisterBenchmark (("Resampler/" + std::string (c.name) + "/" + benchrun::number (speed, 2)).c_str(),
                                          [&c, speed] (benchmark::State& s) { resamplerBench (s, c, speed); })
                ->Iterations (400);

    // Real time: one run each, however many repetitions the others get.
    for (int blockSize : { 128, 512 })
    {
        for (auto priming : primings)
        {
            // A quarter of the events are restarts, so the restart figures rest on 250 values, or
            // on 50 for inrender. The table prints the event count beside each row.
            const int events = priming == Priming::inrender ? 200 : 1000;
            const auto name = std::string ("PacedStartsAndSeeks/") + primingName (priming) + "/block:"
                            + std::to_string (blockSize);
            // Captures by value, since the loop variables are gone by the time the benchmark runs.
            benchmark::RegisterBenchmark (name.c_str(), [=] (benchmark::State& s) { pacedBench (s, priming, blockSize, events); })
                ->Iterations (1)->Repetitions (1)->Unit (benchmark::kSecond);
        }

        for (auto priming : { Priming::ahead, Priming::thread })
        {
            const auto name = std::string ("PacedSteady/") + primingName (priming) + "/block:" + std::to_string (blockSize);
            benchmark::RegisterBenchmark (name.c_str(), [=] (benchmark::State& s) { steadyBench (s, priming, blockSize); })
                ->Iterations (1)->Repetitions (1)->Unit (benchmark::kSecond);
        }
    }
}

void printPreviewStretchSummary (std::FILE* out)
{
    using benchrun::median;
    using benchrun::number;

    // The first configuration at the first shift stands for the whole table: without a value for
    // it, the table is left out.
    if (median (key (configs[0], shifts[0], "ms")).has_value())
    {
        std::fprintf (out, "\nPreview stretcher, 44.1 kHz sound at 48 kHz, tempo x1.25, %d-frame blocks, measured side by side.\n", block);
        std::fprintf (out, "present: fine engine, short window, pitch by the library (HighConsistency).\n");
        std::fprintf (out, "outer: fine engine, short window at unity pitch, pitch and rate by zita-resampler (VResampler, half length 16).\n\n");
        std::fprintf (out, "  %-6s %-14s %-14s %-12s %-18s %-18s\n", "shift", "present ms/s", "outer ms/s", "outer/present",
                      "present residual", "outer residual");

        for (auto st : shifts)
        {
            const auto p = median (key (configs[0], st, "ms"));
            const auto o = median (key (configs[1], st, "ms"));
            // The temporary strings live until fprintf returns. A c_str() pointer stored before
            // the call would be left dangling.
            std::fprintf (out, "  %+-6.0f %-14s %-14s %-12s %-18s %-18s\n", st, number (p).c_str(), number (o).c_str(),
                          p && o && *p > 0 ? (number (*o / *p) + " x").c_str() : "-",
                          (number (median (key (configs[0], st, "db")), 1) + " dB").c_str(),
                          (number (median (key (configs[1], st, "db")), 1) + " dB").c_str());
        }

    }

    std::fprintf (out, "\n  Resamplers alone (one channel): ns per output sample and residual after fitting the partials;\n"
                       "  alias: what is left of a 15 kHz sine read at speed 2 (ideal: nothing), relative to its energy\n");

    for (const auto& c : resamplerCandidates())
        for (double speed : resamplerSpeeds)
        {
            // Has to match the key made in resamplerBench, down to the two decimals of the speed.
            // Rows that did not run are still printed, with "-".
            const auto k = std::string ("resampler/") + c.name + "/" + number (speed, 2);
            std::fprintf (out, "  %-13s speed %-5s %8s ns %10s dB", c.name, number (speed, 2).c_str(),
                          number (median (k + "/ns"), 2).c_str(), number (median (k + "/db"), 1).c_str());

            if (speed == 2.0)
                std::fprintf (out, "   alias %8s dB", number (median (k + "/alias"), 1).c_str());

            std::fprintf (out, "\n");
        }

    std::fprintf (out, "\n  Starts and seeks in a paced loop (PreviewPlayer::render, +3 st, tempo x1.25), as a fraction of the block's budget:\n");
    std::fprintf (out, "  Wall-clock time of each block, and (cpu) the thread's own CPU time, which leaves out preemption.\n");
    std::fprintf (out, "  rendered ahead: as shipped; priming thread: it only primes, the audio thread renders; primed in block: no thread.\n");
    std::fprintf (out, "  cpu audio / all: the audio thread's mean, and the whole process's (the priming thread's work too); silent: steady\n"
                       "  blocks without output; restart: from a restart to its first sounding block, median / worst.\n");
    std::fprintf (out, "  %-22s %-7s %-9s %-10s %-11s %-12s %-9s %-10s %-11s %-13s %-10s %-10s %-7s %-12s %-7s %s\n", "run", "events", "median",
                  "event p99", "event worst", "steady worst", "cpu p99", "cpu worst", "cpu st. p99", "cpu st. worst",
                  "cpu audio", "cpu all", "silent", "restart ms", "pieces", "went without");

    auto name = [] (Priming p)
    {
        return p == Priming::ahead ? "rendered ahead" : (p == Priming::thread ? "priming thread" : "primed in block");
    };

    for (int blockSize : { 128, 512 })
        for (auto priming : primings)
        {
            // Each paced run records "worst", so its absence means that the run was filtered out
            // and the row is skipped.
            if (! median (pacedKey (priming, blockSize, "worst")).has_value())
                continue;

            auto at = [&] (const char* what) { return median (pacedKey (priming, blockSize, what)); };
            const auto run = std::string (name (priming)) + "/" + std::to_string (blockSize);
            // The column widths repeat those of the heading above, so a change to one format
            // string needs the same change in the other.
            std::fprintf (out, "  %-22s %-7s %-9s %-10s %-11s %-12s %-9s %-10s %-11s %-13s %-10s %-10s %-7s %-12s %-7s %s\n", run.c_str(),
                          number (at ("events"), 0).c_str(), benchrun::percent (at ("median")).c_str(),
                          benchrun::percent (at ("p99")).c_str(), benchrun::percent (at ("worst")).c_str(),
                          benchrun::percent (at ("steadyworst")).c_str(), benchrun::percent (at ("cpup99")).c_str(),
                          benchrun::percent (at ("cpuworst")).c_str(), benchrun::percent (at ("cpusteadyp99")).c_str(),
                          benchrun::percent (at ("cpusteadyworst")).c_str(), benchrun::percent (at ("cpuaudio")).c_str(),
                          benchrun::percent (at ("cpuall")).c_str(), number (at ("silent"), 0).c_str(),
                          (number (at ("startmedian"), 1) + " / " + number (at ("startworst"), 1)).c_str(),
                          number (at ("herepieces"), 0).c_str(), number (at ("without"), 0).c_str());
        }

    std::fprintf (out, "\n  Steady play in real time (%.0f s, no starts or seeks), the audio thread's CPU time per block and the whole\n"
                       "  process's mean, as a fraction of the block's budget; pieces: output pieces the audio thread rendered itself:\n", steadySeconds);
    std::fprintf (out, "  %-22s %-9s %-9s %-9s %-9s %-9s %-7s %s\n", "run", "median", "mean", "p99", "worst", "all", "silent", "pieces");

    for (int blockSize : { 128, 512 })
        for (auto priming : { Priming::ahead, Priming::thread })
        {
            // Has to build the same string as the lambda in steadyBench.
            const auto key = [&] (const char* what) { return std::string ("steady/") + primingName (priming) + "/" + std::to_string (blockSize) + "/" + what; };

            if (! median (key ("median")).has_value())
                continue;

            const auto run = std::string (name (priming)) + "/" + std::to_string (blockSize);
            std::fprintf (out, "  %-22s %-9s %-9s %-9s %-9s %-9s %-7s %s\n", run.c_str(), benchrun::percent (median (key ("median"))).c_str(),
                          benchrun::percent (median (key ("mean"))).c_str(), benchrun::percent (median (key ("p99"))).c_str(),
                          benchrun::percent (median (key ("worst"))).c_str(), benchrun::percent (median (key ("all"))).c_str(),
                          number (median (key ("silent")), 0).c_str(), number (median (key ("herepieces")), 0).c_str());
        }

    // The worst block at start and seek as shipped, beside the two references of the same run.
    for (int blockSize : { 128, 512 })
    {
        const auto ahead = median (pacedKey (Priming::ahead, blockSize, "cpuworst"));
        const auto thread = median (pacedKey (Priming::thread, blockSize, "cpuworst"));
        const auto inrender = median (pacedKey (Priming::inrender, blockSize, "cpuworst"));

        // Printed only if all three modes ran and both divisors are above zero. The verdict looks
        // at the ahead cost as a share of the block's budget, not at the ratios: 0.10 against 0.40
        // for the priming thread prints 0.25 x and is within the goal because 0.10 is below 0.25.
        if (ahead && thread && inrender && *thread > 0.0 && *inrender > 0.0)
            std::fprintf (out, "  %d: cpu worst at start and seek, rendered ahead / priming thread %s x, / primed in block %s x (goal 25 %%: %s)\n",
                          blockSize, number (*ahead / *thread).c_str(), number (*ahead / *inrender).c_str(),
                          *ahead <= 0.25 ? "within" : "OVER");
    }
}

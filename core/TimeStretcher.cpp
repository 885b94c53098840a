#include "core/TimeStretcher.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <rubberband/RubberBandStretcher.h>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

using RubberBand::RubberBandStretcher;

namespace
{
// The library's default logger writes to stderr from whatever thread calls it; this one only
// counts, so it never blocks or allocates on the audio thread.
struct CountingLogger final : RubberBandStretcher::Logger
{
    explicit CountingLogger (std::shared_ptr<std::atomic<int>> c) : count (std::move (c)) {}
    void log (const char*) override { count->fetch_add (1, std::memory_order_relaxed); }
    void log (const char*, double) override { count->fetch_add (1, std::memory_order_relaxed); }
    void log (const char*, double, double) override { count->fetch_add (1, std::memory_order_relaxed); }
    std::shared_ptr<std::atomic<int>> count;
};

// Input goes to the library in pieces this long, so that its output ring never overflows.
constexpr int feedPiece = 256;

// The outer resampler's widest factor (a 192 kHz sound at 8 kHz, two octaves up), the half length
// of its filter (the residual and the alias it leaves are alike at 16 and 32, and 16 costs less)
// and the widest step down it takes in one stage.
constexpr double maxFactor = 128.0;
constexpr unsigned int resamplerHalfLength = 16;
constexpr double widestStepDown = 64.0;
constexpr int pullPiece = 1024;
// How much faster or slower the library runs while it takes up its timeline error after a seek.
constexpr double slipRate = 0.02;

void interleave (const float* const* from, int channels, int offset, int count, float* to)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < count; ++i)
            to[i * channels + c] = from[c][offset + i];
}

void deinterleave (const float* from, int channels, int count, float* const* to, int offset)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < count; ++i)
            to[c][offset + i] = from[i * channels + c];
}

#include "core/StretcherDelayTable.h"
} // namespace

double TimeStretcher::delayCorrection (double libraryRatio)
{
    if (! (libraryRatio > 0.0))
        return 0.0;

    const double x = (std::log2 (libraryRatio) - stretcherDelays::firstOctave) / stretcherDelays::octaveStep;
    const int last = (int) std::size (stretcherDelays::samples) - 1;

    if (x <= 0.0)
        return stretcherDelays::samples[0];

    if (x >= last)
        return stretcherDelays::samples[last];

    const int i = (int) x;
    const double t = x - i;
    return stretcherDelays::samples[i] * (1.0 - t) + stretcherDelays::samples[i + 1] * t;
}

TimeStretcher::TimeStretcher() : libraryMessages (std::make_shared<std::atomic<int>> (0)) {}

TimeStretcher::~TimeStretcher() = default;

void TimeStretcher::configure (double sampleRate, int numChannels, int blockSamples, int intervalSamples,
                               bool /*splitComputation: the library has no counterpart*/, int maxInputSamples,
                               Engine engine)
{
    channels = juce::jlimit (1, 2, numChannels);
    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;

    if (engine == Engine::automatic)
        engine = blockSamples <= (int) std::ceil (rate * 0.1) ? Engine::finerShortWindow : Engine::finer;

    finer = engine != Engine::faster;
    outer = engine == Engine::outerResampler;

    int options = RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionThreadingNever;
    options |= finer ? RubberBandStretcher::OptionEngineFiner : RubberBandStretcher::OptionEngineFaster;

    // With the library doing the pitch, its start delay matches its output only in this mode:
    // with the default one a shift up (or, in its quality mode, down) comes out early, by 12 to
    // 25 ms an octave up. At unity pitch the default mode never runs the library's resampler
    // (which allocates on every new factor); its delay is corrected from the table instead.
    if (! outer)
        options |= RubberBandStretcher::OptionPitchHighConsistency;

    if (engine == Engine::finerShortWindow || outer)
        options |= RubberBandStretcher::OptionWindowShort;

    const int maxInput = juce::jmax (1, maxInputSamples);

    // Built for the most extreme ratios the engines use, so that later changes stay within the
    // sizes it allocated for.
    stretcher = std::make_unique<RubberBandStretcher> ((size_t) std::lround (rate), (size_t) channels,
                                                       std::make_shared<CountingLogger> (libraryMessages),
                                                       options, 0.25, 4.0);
    stretcher->setMaxProcessSize ((size_t) feedPiece);

    // Room for everything one call can produce: its input at the slowest speed, plus the cushion.
    fifo.setSize (channels, 4 * (maxInput + feedPiece) + 4 * cushion + 65536);
    silence.setSize (channels, feedPiece);
    silence.clear();
    resampled.setSize (channels, pullPiece);
    interleavedSize = pullPiece;
    interleavedIn.allocate ((size_t) (channels * interleavedSize), true);
    interleavedMid.allocate ((size_t) (channels * interleavedSize), true);
    interleavedOut.allocate ((size_t) (channels * interleavedSize), true);
    factor = 1.0;
    side = Side::none;
    builtRatio = 0.0;

    if (outer)
        buildResampler (1.0);

    // Warm up at the extremes, then settle at unity. The fine engine's resampler keeps a delay
    // that its start delay leaves out once it has run at another pitch, so it is warmed up at
    // unity pitch (it was built for the extremes and allocates nothing on a pitch change).
    const double widest = outer ? 8.0 : 4.0;

    for (auto [t, p] : { std::pair { 1.0 / widest, 4.0 }, std::pair { widest, 0.25 }, std::pair { 1.0, 1.0 } })
    {
        stretcher->setTimeRatio (t);
        stretcher->setPitchScale (finer ? 1.0 : p);
        fifoRead = fifoCount = 0;
        feedSilence (8192, false);
    }

    timeRatio = 1.0;
    pitchScale = 1.0;
    seekRate = 1.0;
    reset();
    underrunSamples = 0;
    libraryMessages->store (0);
}

void TimeStretcher::reset()
{
    if (stretcher != nullptr)
        stretcher->reset();

    primeResampler();
    slip = 0.0;
    fifoRead = fifoCount = pendingDiscard = 0;
    finished = false;
}

void TimeStretcher::setRatios (double newTimeRatio, double newPitchScale)
{
    if (! juce::exactlyEqual (newTimeRatio, timeRatio))
    {
        timeRatio = newTimeRatio;
        stretcher->setTimeRatio (timeRatio);
    }

    if (! juce::exactlyEqual (newPitchScale, pitchScale))
    {
        pitchScale = newPitchScale;
        stretcher->setPitchScale (pitchScale);
    }
}

void TimeStretcher::setTransposeFactor (float factor, float)
{
    if (stretcher == nullptr || ! std::isfinite (factor) || ! (factor > 0.0f))
        return;

    if (! outer)
    {
        setRatios (timeRatio, juce::jlimit (0.0625, 16.0, (double) factor));
        return;
    }

    const double f = juce::jlimit (1.0 / maxFactor, maxFactor, (double) factor);

    if (juce::exactlyEqual (f, this->factor))
        return;

    // The library's own ratio follows in the next process call. A stream that ran without the
    // resampler gets it now, on the side that keeps the library's work smallest.
    this->factor = f;

    // The filter in hand serves as long as its band edge stays within a fifth of the new one's
    // (zita-resampler's own range of change is 0.95 to 16 times the ratio it was built for).
    // Otherwise a new one is built, which allocates: the preview sets a new pitch on its priming
    // thread, just before the seek.
    const double r = 1.0 / f;
    const bool serves = builtRatio > 0.0 && ! cascade && r >= 1.0 / widestStepDown && r >= 0.95 * builtRatio
                     && r <= 16.0 * builtRatio && juce::jmin (r, 1.0) <= 1.25 * juce::jmin (builtRatio, 1.0)
                     && juce::jmin (r, 1.0) >= juce::jmin (builtRatio, 1.0);

    if (serves)
        resampler.set_rratio (r / builtRatio);
    else
        buildResampler (f);

    if (side == Side::none && std::abs (f - 1.0) > 1.0e-9)
    {
        side = f > 1.0 ? Side::before : Side::after;
        primeResampler();
    }
}

void TimeStretcher::buildResampler (double newFactor)
{
    const double r = 1.0 / newFactor;
    cascade = r < 1.0 / widestStepDown;

    if (cascade && firstEighth.nchan() != channels)
        firstEighth.setup (1.0 / 8.0, (unsigned int) channels, resamplerHalfLength);

    resampler.setup (cascade ? 8.0 * r : r, (unsigned int) channels, resamplerHalfLength);
    builtRatio = r;
    primeResampler();
}

void TimeStretcher::primeResampler()
{
    // Half a filter's length of silence first, so that the first output lines up with the first
    // input that follows.
    for (auto* r : { &firstEighth, &resampler })
    {
        if (r == &firstEighth && ! cascade)
            continue;

        r->reset();
        r->inp_count = (unsigned int) juce::jmax (0, r->inpsize() / 2 - 1);
        r->inp_data = nullptr;
        r->out_count = 1;
        r->out_data = nullptr;
        r->process();
    }
}

int TimeStretcher::resamplerReach() const
{
    // Input beyond the current position that one more output needs.
    const int last = resampler.inpsize() / 2 + 1;
    return cascade ? firstEighth.inpsize() / 2 + 1 + 8 * last : last;
}

void TimeStretcher::setTransposeSemitones (float semitones, float tonalityLimit)
{
    setTransposeFactor (std::pow (2.0f, semitones / 12.0f), tonalityLimit);
}

int TimeStretcher::inputLatency() const
{
    if (stretcher == nullptr)
        return 0;

    // What the library buffers before it gives output grows with the pitch factor (it resamples
    // upwards before stretching); measured with Rubber Band 3.1 and given a margin.
    const auto pad = (double) stretcher->getPreferredStartPad();

    if (outer)
    {
        const double library = std::ceil (1.5 * pad) + 512.0;
        return (int) std::ceil (factor > 1.0 ? library * factor + resamplerReach() + 2.0 : library);
    }

    return (int) std::ceil (1.5 * pad * juce::jmax (1.0, pitchScale)) + 512;
}

int TimeStretcher::outputLatency() const
{
    if (stretcher == nullptr)
        return 0;

    if (outer)
    {
        const double delay = (double) stretcher->getStartDelay() + juce::jmax (0.0, delayCorrection (timeRatio));
        return (int) std::ceil (factor < 1.0 ? (delay + resamplerReach()) / factor : delay) + cushion;
    }

    return (int) stretcher->getStartDelay() + cushion;
}

int TimeStretcher::outputSeekLength (float playbackRate) const
{
    seekRate = std::isfinite (playbackRate) && playbackRate > 0.0f ? (double) playbackRate : 1.0;
    return (int) ((float) inputLatency() + (float) outputLatency() * playbackRate);
}

//==============================================================================
void TimeStretcher::drainLibrary()
{
    const int fifoSize = fifo.getNumSamples();

    for (int ready = stretcher->available(); ready > 0; ready = stretcher->available())
    {
        const int writeAt = (fifoRead + fifoCount) % fifoSize;
        const int n = juce::jmin (ready, fifoSize - writeAt, fifoSize - fifoCount);

        if (n <= 0)
        {
            // Full: the oldest output goes, which only happens when nobody asks for output.
            discard (juce::jmin (ready, fifoCount));
            continue;
        }

        for (int c = 0; c < channels; ++c)
            channelPointers[c] = fifo.getWritePointer (c, writeAt);

        stretcher->retrieve (channelPointers, (size_t) n);
        fifoCount += n;

        if (pendingDiscard > 0)
            discard (juce::jmin (pendingDiscard, fifoCount));
    }
}

void TimeStretcher::discard (int count)
{
    fifoRead = (fifoRead + count) % fifo.getNumSamples();
    fifoCount -= count;
    pendingDiscard = juce::jmax (0, pendingDiscard - count);
}

void TimeStretcher::feed (const float* const* inputs, int count, bool final)
{
    for (int done = 0; done < count || (final && done == count);)
    {
        const int n = juce::jmin (count - done, feedPiece);
        const bool last = final && done + n == count;

        for (int c = 0; c < channels; ++c)
            channelPointers[c] = const_cast<float*> (inputs[c]) + done;

        // The library loses the tail (or crashes) on an empty final block, so the last one is real.
        stretcher->process (channelPointers, (size_t) juce::jmax (n, last ? 1 : 0), last);
        drainLibrary();
        done += n;

        if (last)
            break;
    }
}

void TimeStretcher::feedSilence (int count, bool final)
{
    do
    {
        const int n = juce::jmin (count, feedPiece);
        count -= n;
        feed (silence.getArrayOfReadPointers(), juce::jmax (n, final && count == 0 ? 1 : 0), final && count == 0);
    }
    while (count > 0);
}

int TimeStretcher::popInto (float* const* outputs, int count)
{
    const int fifoSize = fifo.getNumSamples();
    const int n = juce::jmin (count, fifoCount);

    for (int done = 0; done < n;)
    {
        const int run = juce::jmin (n - done, fifoSize - fifoRead);

        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::copy (outputs[c] + done, fifo.getReadPointer (c, fifoRead), run);

        fifoRead = (fifoRead + run) % fifoSize;
        fifoCount -= run;
        done += run;
    }

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::clear (outputs[c] + n, count - n);

    return n;
}

//==============================================================================
void TimeStretcher::feedOuter (const float* const* inputs, int count)
{
    if (side != Side::before)
    {
        feed (inputs, count, false);
        return;
    }

    float* planar[2] = { resampled.getWritePointer (0), resampled.getWritePointer (channels - 1) };

    for (int done = 0; done < count;)
    {
        const int n = juce::jmin (count - done, feedPiece);
        interleave (inputs, channels, done, n, interleavedIn.get());
        resampler.inp_data = interleavedIn.get();
        resampler.inp_count = (unsigned int) n;

        if (cascade)
        {
            firstEighth.inp_data = interleavedIn.get();
            firstEighth.inp_count = (unsigned int) n;
            firstEighth.out_data = interleavedMid.get();
            firstEighth.out_count = (unsigned int) interleavedSize;
            firstEighth.process();
            resampler.inp_data = interleavedMid.get();
            resampler.inp_count = (unsigned int) interleavedSize - firstEighth.out_count;
        }

        // Several passes when the factor has fallen below one since the seek chose this side.
        while (resampler.inp_count > 0)
        {
            resampler.out_data = interleavedOut.get();
            resampler.out_count = (unsigned int) interleavedSize;
            resampler.process();
            const int made = interleavedSize - (int) resampler.out_count;
            deinterleave (interleavedOut.get(), channels, made, planar, 0);
            feed (resampled.getArrayOfReadPointers(), made, false);
        }

        done += n;
    }
}

int TimeStretcher::pullResampled (float* const* outputs, int count, bool clearRest)
{
    if (side != Side::after)
        return popInto (outputs, clearRest ? count : juce::jmin (fifoCount, count));

    const int fifoSize = fifo.getNumSamples();
    const float* fifoChannels[2] = { fifo.getReadPointer (0), fifo.getReadPointer (channels - 1) };
    int done = 0;

    while (done < count)
    {
        const int want = juce::jmin (count - done, interleavedSize);
        const int run = juce::jmin (fifoCount, fifoSize - fifoRead, interleavedSize,
                                    (int) (want * factor) + resamplerReach() + 2);
        interleave (fifoChannels, channels, fifoRead, run, interleavedIn.get());
        resampler.inp_data = interleavedIn.get();
        resampler.inp_count = (unsigned int) run;
        resampler.out_data = interleavedOut.get();
        resampler.out_count = (unsigned int) want;
        resampler.process();
        const int used = run - (int) resampler.inp_count;
        const int made = want - (int) resampler.out_count;
        deinterleave (interleavedOut.get(), channels, made, outputs, done);
        fifoRead = (fifoRead + used) % fifoSize;
        fifoCount -= used;
        done += made;

        if (made == 0 && used == 0)
            break;
    }

    if (clearRest)
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::clear (outputs[c] + done, count - done);

    return done;
}

void TimeStretcher::outputSeek (const float* const* inputs, int inputLength)
{
    if (stretcher == nullptr)
        return;

    reset();
    totalInput = totalOutput = 0;

    if (! outer)
    {
        setRatios (1.0 / seekRate, pitchScale);

        // The stream begins with the library's preferred run of silence before the seek point, and
        // the output it gives for that run (its start delay) is dropped.
        pendingDiscard = (int) stretcher->getStartDelay();
        feedSilence ((int) stretcher->getPreferredStartPad(), false);
        feed (inputs, inputLength, false);
        return;
    }

    side = std::abs (factor - 1.0) <= 1.0e-9 ? Side::none : (factor > 1.0 ? Side::before : Side::after);
    setRatios (factor / seekRate, 1.0);

    // The first output lines up with the seek point once the library's start delay is dropped
    // (the resampler starts with half its filter of silence). The library's later output runs
    // early or late by what the table holds for this ratio; that difference is taken up by
    // running it a little slower or faster over the first part of the stream, so that both the
    // seek point and what follows line up.
    slip = -delayCorrection (timeRatio);
    pendingDiscard = (int) std::lround ((double) stretcher->getStartDelay());

    feedSilence ((int) stretcher->getPreferredStartPad(), false);
    feedOuter (inputs, inputLength);
}

void TimeStretcher::process (const float* const* inputs, int inputSamples, float* const* outputs, int outputSamples)
{
    if (stretcher == nullptr || outputSamples <= 0)
        return;

    int done = 0;
    const float* in[2] = {};
    float* out[2] = {};

    if (inputSamples > 0 && ! finished)
    {
        // The ratio follows running totals, so that input counts that alternate by one sample
        // (409, 410, ...) do not make the library re-plan every block; a real change of speed
        // starts the totals afresh.
        const double callRatio = (double) outputSamples / (double) inputSamples;

        if (totalInput == 0 || std::abs (callRatio * (double) totalInput / (double) totalOutput - 1.0) > 0.01)
            totalInput = totalOutput = 0;

        totalInput += inputSamples;
        totalOutput += outputSamples;
        double ratio = (double) totalOutput / (double) totalInput * (outer ? factor : 1.0);

        if (outer && slip != 0.0)
        {
            // What this call adds to (or takes from) the library's output, in its samples.
            const double step = slipRate * outputSamples * (side == Side::after ? factor : 1.0);
            ratio *= slip > 0.0 ? 1.0 + slipRate : 1.0 - slipRate;
            slip = slip > 0.0 ? juce::jmax (0.0, slip - step) : juce::jmin (0.0, slip + step);
        }

        if (std::abs (ratio / timeRatio - 1.0) > 1.0e-4)
            setRatios (ratio, outer ? 1.0 : pitchScale);

        // Output is handed over as it is made, so a long call needs no room for all of it.
        for (int fed = 0; fed < inputSamples; fed += feedPiece)
        {
            for (int c = 0; c < channels; ++c)
            {
                in[c] = inputs[c] + fed;
                out[c] = outputs[c] + done;
            }

            const int n = juce::jmin (feedPiece, inputSamples - fed);

            if (outer)
            {
                feedOuter (in, n);
                done += pullResampled (out, outputSamples - done, false);
            }
            else
            {
                feed (in, n, false);
                done += popInto (out, juce::jmin (fifoCount, outputSamples - done));
            }
        }
    }

    for (int c = 0; c < channels; ++c)
        out[c] = outputs[c] + done;

    underrunSamples += outputSamples - done - (outer ? pullResampled (out, outputSamples - done, true)
                                                     : popInto (out, outputSamples - done));
}

void TimeStretcher::flush (float* const* outputs, int outputSamples)
{
    if (stretcher == nullptr || outputSamples <= 0)
        return;

    if (! finished)
    {
        feedSilence (cushion, true);
        finished = true;
    }

    if (outer)
        pullResampled (outputs, outputSamples, true);
    else
        popInto (outputs, outputSamples);
}

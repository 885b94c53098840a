#include "core/TimeStretcher.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <rubberband/RubberBandStretcher.h>
#include <cmath>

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
} // namespace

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

    int options = RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionThreadingNever;
    options |= finer ? RubberBandStretcher::OptionEngineFiner : RubberBandStretcher::OptionEngineFaster;

    if (engine == Engine::finerShortWindow)
        options |= RubberBandStretcher::OptionWindowShort;

    cushion = juce::jmax (1024, intervalSamples);
    maxInput = juce::jmax (1, maxInputSamples);

    // Built for the most extreme ratios the engines use, so that later changes stay within the
    // sizes it allocated for.
    stretcher = std::make_unique<RubberBandStretcher> ((size_t) std::lround (rate), (size_t) channels,
                                                       std::make_shared<CountingLogger> (libraryMessages),
                                                       options, 0.25, 4.0);
    stretcher->setMaxProcessSize ((size_t) maxInput);

    silenceSize = juce::jmax (maxInput, 8192);
    silence.allocate ((size_t) silenceSize * 2, true);
    channelPointers.allocate (4, true);

    // Warm up at the extremes, then settle at unity.
    for (auto [t, p] : { std::pair { 0.25, 4.0 }, std::pair { 4.0, 0.25 }, std::pair { 1.0, 1.0 } })
    {
        stretcher->setTimeRatio (t);
        stretcher->setPitchScale (p);
        feedSilence (juce::jmin (maxInput, 8192), false);

        while (stretcher->available() > 0)
            retrieveInto (nullptr, 0, juce::jmin (stretcher->available(), silenceSize));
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
    if (stretcher != nullptr && std::isfinite (factor) && factor > 0.0f)
        setRatios (timeRatio, juce::jlimit (0.0625, 16.0, (double) factor));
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
    // upwards before stretching); measured here with a margin.
    const auto pad = (double) stretcher->getPreferredStartPad();
    return (int) std::ceil (2.0 * pad * juce::jmax (1.0, pitchScale)) + 1024;
}

int TimeStretcher::outputLatency() const
{
    return stretcher == nullptr ? 0 : (int) stretcher->getStartDelay() + cushion;
}

int TimeStretcher::outputSeekLength (float playbackRate) const
{
    seekRate = std::isfinite (playbackRate) && playbackRate > 0.0f ? (double) playbackRate : 1.0;
    return (int) ((float) inputLatency() + (float) outputLatency() * playbackRate);
}

void TimeStretcher::feedSilence (int count, bool final)
{
    for (int c = 0; c < channels; ++c)
        channelPointers[c] = silence.get();

    while (count > 0 || final)
    {
        const int n = juce::jmin (count, juce::jmin (silenceSize, maxInput));
        const bool last = final && n == count;
        // The library loses the tail (or crashes) on an empty final block, so the last one is real.
        stretcher->process (channelPointers.get(), (size_t) juce::jmax (n, last ? 1 : 0), last);
        count -= n;

        if (last)
            break;
    }
}

void TimeStretcher::retrieveInto (float* const* outputs, int offset, int count)
{
    // Without outputs the samples are dropped into the scratch half of the silence block.
    while (count > 0)
    {
        const int n = juce::jmin (count, silenceSize);

        for (int c = 0; c < channels; ++c)
            channelPointers[2 + c] = outputs != nullptr ? outputs[c] + offset : silence.get() + silenceSize;

        stretcher->retrieve (channelPointers.get() + 2, (size_t) n);
        offset += n;
        count -= n;
    }
}

void TimeStretcher::outputSeek (const float* const* inputs, int inputLength)
{
    if (stretcher == nullptr)
        return;

    reset();
    setRatios (1.0 / seekRate, pitchScale);
    // The stream begins with the library's preferred run of silence before the seek point.
    feedSilence ((int) stretcher->getPreferredStartPad(), false);

    for (int done = 0; done < inputLength;)
    {
        const int n = juce::jmin (inputLength - done, maxInput);

        for (int c = 0; c < channels; ++c)
            channelPointers[c] = const_cast<float*> (inputs[c]) + done;

        stretcher->process (channelPointers.get(), (size_t) n, false);
        done += n;
    }

    // The start delay is output that precedes the seek point; drop it.
    retrieveInto (nullptr, 0, juce::jmin ((int) stretcher->getStartDelay(), juce::jmax (0, stretcher->available())));
}

void TimeStretcher::process (const float* const* inputs, int inputSamples, float* const* outputs, int outputSamples)
{
    if (stretcher == nullptr || outputSamples <= 0)
        return;

    if (inputSamples > 0 && ! finished)
    {
        setRatios ((double) outputSamples / (double) inputSamples, pitchScale);

        for (int done = 0; done < inputSamples;)
        {
            const int n = juce::jmin (inputSamples - done, maxInput);

            for (int c = 0; c < channels; ++c)
                channelPointers[c] = const_cast<float*> (inputs[c]) + done;

            stretcher->process (channelPointers.get(), (size_t) n, false);
            done += n;
        }
    }

    const int ready = juce::jmin (outputSamples, juce::jmax (0, stretcher->available()));
    retrieveInto (outputs, 0, ready);

    if (ready < outputSamples)
    {
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::clear (outputs[c] + ready, outputSamples - ready);

        underrunSamples += outputSamples - ready;
    }
}

void TimeStretcher::flush (float* const* outputs, int outputSamples)
{
    if (stretcher == nullptr || outputSamples <= 0)
        return;

    if (! finished)
    {
        feedSilence (juce::jmin (cushion, maxInput), true);
        finished = true;
    }

    const int ready = juce::jmin (outputSamples, juce::jmax (0, stretcher->available()));
    retrieveInto (outputs, 0, ready);

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::clear (outputs[c] + ready, outputSamples - ready);
}

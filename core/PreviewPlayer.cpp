#include "core/PreviewPlayer.h"
#include "core/TempoMath.h"

#include <cmath>

using velmoranth::Sound;

namespace
{
bool validRate (double rate) { return std::isfinite (rate) && rate > 0.0; }
}

//==============================================================================
void PreviewPlayer::prepare (double rate, int newBlockSize)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    sampleRate = validRate (rate) ? rate : 44100.0;
    blockSize = juce::jmax (32, newBlockSize);

    const int capacity = 10 * blockSize + (int) (2.0 * sampleRate);
    const auto r = (float) sampleRate;

    // The library at unity pitch with the pitch and rate change outside it: it costs about half,
    // allocates nothing when the pitch changes, and takes any factor a sound and output rate give.
    constexpr auto engine = TimeStretcher::Engine::outerResampler;
    monoStretcher.configure (sampleRate, 1, (int) (r * 0.1f), (int) (r * 0.04f), true, capacity, engine);
    stereoStretcher.configure (sampleRate, 2, (int) (r * 0.1f), (int) (r * 0.04f), true, capacity, engine);

    auto reshape = [] (juce::AudioBuffer<float>& b, int channels, int samples)
    {
        if (b.getNumChannels() != channels || b.getNumSamples() != samples)
        {
            b.setSize (channels, samples, false, true, true);
            b.clear();
        }
    };

    reshape (inputBuffer, 2, capacity);
    reshape (outputBuffer, 2, blockSize);

    // One run on silence so that the first real chunk finds everything warmed up.
    for (auto* stretcher : { &monoStretcher, &stereoStretcher })
    {
        inputBuffer.clear();
        stretcher->outputSeek (inputBuffer.getArrayOfReadPointers(),
                               juce::jmin (stretcher->outputSeekLength (4.0f), capacity));
        stretcher->process (inputBuffer.getArrayOfReadPointers(), juce::jmin (4 * blockSize, capacity),
                            outputBuffer.getArrayOfWritePointers(), blockSize);
        stretcher->reset();
    }

    outputBuffer.clear();
    makeChime();

    restartPending = true;
    startPosition = displayPosition;
}

void PreviewPlayer::makeChime()
{
    const int n = juce::jmax (1, (int) std::lround (0.42 * sampleRate));
    chimeBuffer.setSize (1, n, false, false, true);
    auto* out = chimeBuffer.getWritePointer (0);

    for (int i = 0; i < n; ++i)
    {
        const double t = i / sampleRate;
        const double v = juce::jmin (t / 0.004, 1.0)
                       * (0.6 * std::sin (8284.442659369357 * t) + 0.4 * std::sin (12412.621069892488 * t))
                       * std::exp (-9.0 * t);
        out[i] = (float) v * chimeGain;
    }
}

//==============================================================================
double PreviewPlayer::tempoRatio (const HostTransport& host) const
{
    if (! (options.soundBpm > 0.0))
        return 1.0;

    if (options.followHost && host.hasTempo && host.bpm > 0.0)
        return velmoranth::foldTempoRatio (host.bpm / options.soundBpm);

    if (options.targetBpm > 0.0)
        return velmoranth::foldTempoRatio (options.targetBpm / options.soundBpm);

    return 1.0;
}

double PreviewPlayer::durationSeconds() const
{
    if (sound == nullptr || ! (sound->sampleRate > 0.0))
        return 0.0;

    return sound->buffer.getNumSamples() / sound->sampleRate;
}

void PreviewPlayer::render (juce::AudioBuffer<float>& output, int numSamples, const HostTransport& host)
{
    const juce::SpinLock::ScopedTryLockType sl (lock);

    if (! sl.isLocked() || ! playing || sound == nullptr || numSamples <= 0)
        return;

    if (soundLength() < 4)
    {
        playing = false;
        return;
    }

    const double ratio = tempoRatio (host);
    currentBpm = options.soundBpm > 0.0 ? options.soundBpm * ratio : 0.0;

    const bool stretch = std::abs (ratio - 1.0) > 0.001 || std::abs (options.semitones) > 0.001;

    if (stretch != stretching)
    {
        stretching = stretch;
        restartPending = true;
        startPosition = displayPosition;
    }

    syncToHost (host, numSamples);

    for (int offset = 0; offset < numSamples && playing;)
    {
        const int n = juce::jmin (blockSize, numSamples - offset);
        outputBuffer.clear (0, n);

        if (stretching)
            renderStretched (n, ratio);
        else
            renderPlain (n);

        if (markAudibly)
            addWatermark (n);

        addMappedChannels (output, offset, n);
        outputCounter += n;
        offset += n;
    }
}

void PreviewPlayer::syncToHost (const HostTransport& host, int numSamples)
{
    const bool hostRunning = host.hasTempo && host.isPlaying && host.bpm > 0.0;

    if (options.followHost && options.loop && hostRunning && options.soundBpm > 0.0)
    {
        const double loopBeats = juce::jmax (1.0, std::round (options.soundBpm * durationSeconds() / 60.0));
        const bool jumped = expectedHostBeat < 0.0 || std::abs (host.ppqPosition - expectedHostBeat) > 0.05;

        if (! hostWasRunning || jumped)
        {
            auto x = std::fmod (host.ppqPosition, loopBeats);

            if (x < 0.0)
                x += loopBeats;

            startPosition = displayPosition = plainPosition = x / loopBeats * soundLength();
            restartPending = true;
        }

        expectedHostBeat = host.ppqPosition + (numSamples / sampleRate) * host.bpm / 60.0;
    }
    else
    {
        expectedHostBeat = -1.0;
    }

    hostWasRunning = hostRunning;
}

void PreviewPlayer::renderPlain (int n)
{
    if (restartPending)
    {
        plainPosition = startPosition;
        restartPending = false;
    }

    const double step = sound->sampleRate / sampleRate;
    const int len = soundLength();
    const int channels = sound->buffer.getNumChannels();
    const bool loop = options.loop;

    for (int i = 0; i < n; ++i)
    {
        if (plainPosition >= len)
        {
            if (! loop)
            {
                playing = false;
                break;
            }

            plainPosition -= len;
        }

        for (int c = 0; c < channels; ++c)
            outputBuffer.setSample (c, i, velmoranth::cubicInterpolate (sound->buffer.getReadPointer (c), len,
                                                                        plainPosition, loop));

        plainPosition += step;
    }

    displayPosition = plainPosition;
}

void PreviewPlayer::primeStretcher (TimeStretcher& stretcher, double g)
{
    const int capacity = inputBuffer.getNumSamples();
    const int k = juce::jlimit (1, capacity, stretcher.outputSeekLength ((float) g));

    readPosition = std::floor (startPosition);
    fetchSource (k);
    stretcher.outputSeek (inputBuffer.getArrayOfReadPointers(), k);

    inputCarry = 0.0;
    tailCountdown = -1;
    displayPosition = startPosition;
    restartPending = false;
    readPosition += k;
}

void PreviewPlayer::renderStretched (int n, double ratio)
{
    auto& stretcher = sound->buffer.getNumChannels() == 1 ? monoStretcher : stereoStretcher;
    const double f = sound->sampleRate / sampleRate;
    const double g = f * ratio;
    const int capacity = inputBuffer.getNumSamples();
    const int len = soundLength();

    stretcher.setTransposeFactor ((float) (std::pow (2.0, options.semitones / 12.0) * f), 0.0f);

    if (restartPending)
        primeStretcher (stretcher, g);

    const double want = n * g + inputCarry;
    const int take = (int) juce::jlimit (0.0, (double) capacity, std::trunc (want));
    inputCarry = want - take;

    fetchSource (take);
    readPosition += take;

    stretcher.process (inputBuffer.getArrayOfReadPointers(), take, outputBuffer.getArrayOfWritePointers(), n);
    displayPosition += n * g;

    if (options.loop)
    {
        displayPosition = std::fmod (displayPosition, (double) len);
        readPosition = std::fmod (readPosition, (double) len);
    }
    else if (displayPosition >= len)
    {
        if (tailCountdown < 0)
            tailCountdown = stretcher.inputLatency() + stretcher.outputLatency();

        displayPosition = len;
        tailCountdown -= n;

        if (tailCountdown <= 0)
            playing = false;
    }
}

void PreviewPlayer::fetchSource (int count)
{
    const int len = soundLength();
    const int channels = sound->buffer.getNumChannels();
    const bool loop = options.loop;
    const auto base = (juce::int64) std::trunc (readPosition);

    // Copied in runs: a run inside the sound, a run of silence outside it, or a wrap.
    for (int j = 0; j < count;)
    {
        auto index = base + j;

        if (loop)
        {
            index %= len;

            if (index < 0)
                index += len;
        }

        int run;

        if (index >= 0 && index < len)
        {
            run = (int) juce::jmin ((juce::int64) (count - j), (juce::int64) len - index);

            for (int c = 0; c < channels; ++c)
                inputBuffer.copyFrom (c, j, sound->buffer, c, (int) index, run);
        }
        else
        {
            run = index < 0 ? (int) juce::jmin ((juce::int64) (count - j), -index) : count - j;

            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::clear (inputBuffer.getWritePointer (c, j), run);
        }

        j += run;
    }
}

void PreviewPlayer::addMappedChannels (juce::AudioBuffer<float>& output, int offset, int n) const
{
    if (outputBuffer.hasBeenCleared())
        return;

    const int c = sound->buffer.getNumChannels();
    const int outChannels = output.getNumChannels();

    if (c == 2 && outChannels == 1)
    {
        output.addFrom (0, offset, outputBuffer, 0, 0, n, 0.5f);
        output.addFrom (0, offset, outputBuffer, 1, 0, n, 0.5f);
        return;
    }

    for (int i = 0; i < outChannels; ++i)
        output.addFrom (i, offset, outputBuffer, juce::jmin (i, c - 1), 0, n);
}

void PreviewPlayer::addWatermark (int n)
{
    const auto chimeLength = (juce::int64) chimeBuffer.getNumSamples();

    if (chimeLength < 2)
        return;

    const auto total = (juce::int64) (sampleRate * durationSeconds());
    const auto first = juce::jmin ((juce::int64) (0.35 * (double) total), (juce::int64) (1.2 * sampleRate));
    const auto period = (juce::int64) (6.0 * sampleRate);
    const auto chunkStart = outputCounter;
    const auto chunkEnd = outputCounter + n;
    const int channels = sound->buffer.getNumChannels();
    const auto* chime = chimeBuffer.getReadPointer (0);

    // The earliest chime that can still sound in this chunk.
    auto k = juce::jmax ((juce::int64) 0, (chunkStart - chimeLength - first) / period);

    for (;; ++k)
    {
        const auto begin = first + k * period;

        if (begin >= chunkEnd || (begin >= total && ! options.loop))
            break;

        const auto from = juce::jmax (begin, chunkStart);
        const auto to = juce::jmin (begin + chimeLength, chunkEnd);

        for (int c = 0; c < channels && from < to; ++c)
            outputBuffer.addFrom (c, (int) (from - chunkStart), chime + (from - begin), (int) (to - from));
    }
}

//==============================================================================
void PreviewPlayer::start (std::shared_ptr<Sound> newSound, const PlayOptions& newOptions, bool mark)
{
    std::shared_ptr<Sound> replaced;

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        replaced = std::exchange (sound, std::move (newSound));
        options = newOptions;
        playing = sound != nullptr;
        expectedHostBeat = -1.0;
        markAudibly = mark;
        plainPosition = readPosition = inputCarry = displayPosition = startPosition = 0.0;
        outputCounter = 0;
        tailCountdown = -1;
        restartPending = true;
        hostWasRunning = false;
    }
}

void PreviewPlayer::seek (double fraction)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (sound == nullptr)
        return;

    const double x = soundLength() * juce::jlimit (0.0, 1.0, fraction);
    displayPosition = startPosition = plainPosition = x;
    restartPending = true;
    tailCountdown = -1;
    playing = true;
}

void PreviewPlayer::setOptions (const PlayOptions& newOptions)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    const bool loopSwitchedOn = newOptions.loop && ! options.loop;
    options = newOptions;

    if (loopSwitchedOn && sound != nullptr && ! playing)
    {
        playing = true;
        restartPending = true;
        startPosition = 0.0;
    }
}

void PreviewPlayer::stop()
{
    std::shared_ptr<Sound> replaced;

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        replaced = std::move (sound);
        sound = nullptr;
        playing = false;
    }
}

PreviewState PreviewPlayer::getState() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    PreviewState state;

    if (sound == nullptr)
        return state;

    state.playing = playing;
    state.durationSeconds = durationSeconds();
    state.positionSeconds = playing && sound->sampleRate > 0.0
                              ? juce::jlimit (0.0, state.durationSeconds, displayPosition / sound->sampleRate)
                              : 0.0;
    state.bpm = currentBpm;
    return state;
}

bool PreviewPlayer::hasSound() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return sound != nullptr;
}

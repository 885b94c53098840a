#include "core/PreviewPlayer.h"
#include "core/TempoMath.h"

#include <chrono>
#include <cmath>

using velmoranth::Sound;

namespace
{
bool validRate (double rate) { return std::isfinite (rate) && rate > 0.0; }

// How much output the priming thread keeps rendered ahead of the audio thread: enough to ride out
// a priming (a few ms) and the scheduler, little enough that a change of tempo is taken up soon.
constexpr double aheadSeconds = 0.05;
// Output a lane has rendered before it is handed over, in pieces.
constexpr int prefillPieces = 2;
// How much faster or slower a lane reads its input while it takes up input it owes.
constexpr double catchUpRate = 0.05;
}

//==============================================================================
PreviewPlayer::PreviewPlayer()
{
    primer = std::thread ([this] { primerLoop(); });
}

PreviewPlayer::~PreviewPlayer()
{
    quit = true;
    wake.release();
    primer.join();
}

void PreviewPlayer::prepare (double rate, int newBlockSize)
{
    // No lane is primed while the lanes are configured.
    const std::scoped_lock primerLock (primerMutex);
    const juce::SpinLock::ScopedLockType sl (lock);

    sampleRate = validRate (rate) ? rate : 44100.0;
    blockSize = juce::jmax (32, newBlockSize);

    const int capacity = 10 * blockSize + (int) (2.0 * sampleRate);
    const auto r = (float) sampleRate;

    auto reshape = [] (juce::AudioBuffer<float>& b, int channels, int samples)
    {
        if (b.getNumChannels() != channels || b.getNumSamples() != samples)
        {
            b.setSize (channels, samples, false, true, true);
            b.clear();
        }
    };

    reshape (inputBuffer, 2, capacity);
    reshape (primerBuffer, 2, capacity);
    reshape (outputBuffer, 2, blockSize);
    reshape (fadeBuffer, 2, blockSize);
    fadeLength = juce::jmax (32, (int) std::lround (0.005 * sampleRate));

    // Rendered in pieces of one block, so that the audio thread rendering for itself (and the
    // tests that step block by block) gives what it always gave.
    pieceLength = blockSize;
    aheadTarget = juce::jmax (2 * pieceLength, (int) std::lround (aheadSeconds * sampleRate));
    pieceSlots = (aheadTarget + pieceLength - 1) / pieceLength + 2;
    aheadAsked = false;

    // The library at unity pitch with the pitch and rate change outside it: it costs about half,
    // allocates nothing when the pitch changes, and takes any factor a sound and output rate give.
    constexpr auto engine = TimeStretcher::Engine::outerResampler;

    for (auto& lane : lanes)
    {
        for (auto* stretcher : { &lane.mono, &lane.stereo })
        {
            stretcher->configure (sampleRate, stretcher == &lane.mono ? 1 : 2, (int) (r * 0.1f), (int) (r * 0.04f),
                                  true, capacity, engine);

            // One run on silence so that the first real chunk finds everything warmed up.
            inputBuffer.clear();
            stretcher->outputSeek (inputBuffer.getArrayOfReadPointers(),
                                   juce::jmin (stretcher->outputSeekLength (4.0f), capacity));
            stretcher->process (inputBuffer.getArrayOfReadPointers(), juce::jmin (4 * blockSize, capacity),
                                outputBuffer.getArrayOfWritePointers(), blockSize);
            stretcher->reset();
        }

        lane.ahead.setSize (2, pieceSlots * pieceLength, false, true, false);
        lane.ahead.clear();
        lane.aheadChannels[0] = lane.ahead.getWritePointer (0);
        lane.aheadChannels[1] = lane.ahead.getWritePointer (1);
        lane.pieceRates.assign ((size_t) pieceSlots, 0.0);
        lane.written = lane.taken = 0;
        lane.skip = 0;
        lane.busy = false;
        lane.state = laneFree;
    }

    active = fading = nullptr;
    awaited = 0;
    plainUntilReady = fadeFromPlain = false;
    outputBuffer.clear();
    makeChime();

    restartPending = true;
    restartFollows = false;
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
        // Onto the plain path at once; onto the stretched one once its stretcher is ready, the
        // plain path playing on until then (unless a start or seek is pending anyway).
        plainUntilReady = stretch && ! restartPending;
        restartFollows = plainUntilReady;

        if (! restartPending)
            startPosition = displayPosition;

        stretching = stretch;
        restartPending = true;

        if (! stretch)
            dropLanes();
    }

    syncToHost (host, numSamples);

    for (int offset = 0; offset < numSamples && playing;)
    {
        const int n = juce::jmin (blockSize, numSamples - offset);
        outputBuffer.clear (0, n);

        if (stretching)
            renderStretched (n, ratio);
        else
            renderPlain (0, n, outputBuffer);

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
            restartFollows = true;
        }

        expectedHostBeat = host.ppqPosition + (numSamples / sampleRate) * host.bpm / 60.0;
    }
    else
    {
        expectedHostBeat = -1.0;
    }

    hostWasRunning = hostRunning;
}

void PreviewPlayer::renderPlain (int offset, int n, juce::AudioBuffer<float>& into)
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

    for (int i = offset; i < offset + n; ++i)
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
            into.setSample (c, i, velmoranth::cubicInterpolate (sound->buffer.getReadPointer (c), len,
                                                                        plainPosition, loop));

        plainPosition += step;
    }

    displayPosition = plainPosition;
}

//==============================================================================
void PreviewPlayer::postRequest (double position, double g, double transpose, juce::int64 dueAt)
{
    // One writer (the audio thread); the priming thread retries while the count is odd or moved.
    const auto seq = request.sequence.load (std::memory_order_relaxed);
    request.sequence.store (seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    request.serial.store (++requestCounter, std::memory_order_relaxed);
    request.soundSerial.store (soundSerial, std::memory_order_relaxed);
    request.position.store (position, std::memory_order_relaxed);
    request.rate.store (g, std::memory_order_relaxed);
    request.transpose.store (transpose, std::memory_order_relaxed);
    request.dueAt.store (dueAt, std::memory_order_relaxed);
    request.loop.store (options.loop, std::memory_order_relaxed);
    request.sequence.store (seq + 2, std::memory_order_release);
    awaited = requestCounter;

    if (! primeOnRenderThread)
    {
        wake.release();
        return;
    }

    // Primed here and now, with this thread's own input buffer: the priming thread may still be
    // at work on what it was asked before the host went offline.
    for (auto& lane : lanes)
    {
        int expected = laneFree;

        if (lane.state.compare_exchange_strong (expected, lanePriming))
        {
            primeLane (lane, readRequest(), *sound, inputBuffer, 0);
            lane.state.store (laneReady, std::memory_order_release);
            primedUpTo = requestCounter;
            return;
        }
    }
}

PreviewPlayer::RequestCopy PreviewPlayer::readRequest() const
{
    RequestCopy r;

    for (;;)
    {
        const auto before = request.sequence.load (std::memory_order_acquire);

        if ((before & 1) != 0)
        {
            std::this_thread::yield();
            continue;
        }

        r.serial = request.serial.load (std::memory_order_relaxed);
        r.soundSerial = request.soundSerial.load (std::memory_order_relaxed);
        r.position = request.position.load (std::memory_order_relaxed);
        r.rate = request.rate.load (std::memory_order_relaxed);
        r.transpose = request.transpose.load (std::memory_order_relaxed);
        r.dueAt = request.dueAt.load (std::memory_order_relaxed);
        r.loop = request.loop.load (std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_acquire);

        if (request.sequence.load (std::memory_order_relaxed) == before)
            return r;
    }
}

void PreviewPlayer::primerLoop()
{
    juce::uint64 done = 0;

    while (! quit)
    {
        wake.acquire();

        while (! quit)
        {
            const auto r = readRequest();

            // With nothing to prime, the lanes that play are rendered ahead.
            if (r.serial == done)
            {
                if (renderLanesAhead (done))
                    continue;

                break;
            }

            std::shared_ptr<Sound> s;

            {
                const std::scoped_lock sl (primerSoundMutex);

                if (primerSoundSerial == r.soundSerial)
                    s = primerSound;
            }

            // A request for a sound that has been replaced is dropped: the new one asks again.
            if (s == nullptr || s->buffer.getNumSamples() < 4)
            {
                done = r.serial;
                primedUpTo = done;
                break;
            }

            std::unique_lock primerLock (primerMutex);
            Lane* lane = nullptr;

            for (auto& l : lanes)
            {
                int expected = laneFree;

                if (l.state.compare_exchange_strong (expected, lanePriming))
                {
                    lane = &l;
                    break;
                }
            }

            if (lane == nullptr)
            {
                // Every lane is in use: the audio thread frees one at its next block.
                primerLock.unlock();
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                continue;
            }

            primeLane (*lane, r, *s, primerBuffer, renderAheadOn ? prefillPieces : 0);
            lane->state.store (laneReady, std::memory_order_release);
            done = r.serial;
            primedUpTo = done;
        }
    }
}

bool PreviewPlayer::renderLanesAhead (juce::uint64 done)
{
    // Cleared first: an ask that comes while this runs wakes the thread once more.
    aheadAsked = false;

    if (! renderAheadOn || primeOnRenderThread)
        return false;

    std::shared_ptr<Sound> s;
    juce::uint64 serial = 0;

    {
        const std::scoped_lock sl (primerSoundMutex);
        s = primerSound;
        serial = primerSoundSerial;
    }

    if (s == nullptr)
        return false;

    const std::scoped_lock primerLock (primerMutex);
    bool rendered = false;

    for (auto& lane : lanes)
    {
        auto plays = [&lane]
        {
            const int state = lane.state.load (std::memory_order_acquire);
            return state == laneActive || state == laneReady;
        };

        if (lane.soundSerial != serial)
            continue;

        const auto room = (juce::int64) lane.ahead.getNumSamples() - pieceLength;

        while (plays() && aheadOf (lane) < juce::jmin ((juce::int64) aheadTarget, room + 1))
        {
            // A new request is primed first. Once render does the rendering itself (the host went
            // offline), this stops: the two would take turns at the lane, and each time render
            // found it held it would go without.
            if (quit || request.serial.load (std::memory_order_acquire) != done)
                return true;

            if (primeOnRenderThread)
                return false;

            // The audio thread is rendering it for itself just now.
            if (lane.busy.exchange (true, std::memory_order_acquire))
                break;

            renderPiece (lane, *s, primerBuffer, lane.rate.load (std::memory_order_relaxed), lane.loop);
            lane.busy.store (false, std::memory_order_release);
            rendered = true;
        }
    }

    return rendered;
}

juce::int64 PreviewPlayer::aheadOf (const Lane& lane) const
{
    return lane.written.load (std::memory_order_acquire) - lane.taken.load (std::memory_order_acquire);
}

void PreviewPlayer::waitUntilPrimed() const
{
    const auto wanted = request.serial.load();

    while (primedUpTo.load() < wanted)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

void PreviewPlayer::waitUntilRenderedAhead() const
{
    for (int tries = 0; tries < 20000; ++tries)
    {
        {
            const juce::SpinLock::ScopedLockType sl (lock);

            if (primeOnRenderThread || ! renderAheadOn || active == nullptr || sound == nullptr
                || aheadOf (*active) >= aheadTarget / 2)
                return;
        }

        std::this_thread::sleep_for (std::chrono::microseconds (500));
    }
}

bool PreviewPlayer::primeLane (Lane& lane, const RequestCopy& r, const Sound& s, juce::AudioBuffer<float>& buffer,
                               int prefill)
{
    // A free lane is never held by the audio thread. Primed inside render (a host that has just
    // gone offline), the priming thread can still be finishing a piece it was rendering into the
    // lane when it was freed: that is waited for.
    while (lane.busy.exchange (true, std::memory_order_acquire))
        std::this_thread::yield();

    auto& stretcher = lane.forChannels (s.buffer.getNumChannels());
    const int capacity = buffer.getNumSamples();

    stretcher.setTransposeFactor ((float) r.transpose, 0.0f);
    const int k = juce::jlimit (1, capacity, stretcher.outputSeekLength ((float) r.rate));
    const double from = std::floor (r.position);

    fetchInto (buffer, s, from, k, r.loop);
    stretcher.outputSeek (buffer.getArrayOfReadPointers(), k);

    lane.serial = r.serial;
    lane.soundSerial = r.soundSerial;
    lane.transpose = r.transpose;
    lane.startPosition = r.position;
    lane.readPosition = from + k;
    lane.inputCarry = 0.0;
    lane.dueAt = r.dueAt;
    lane.loop = r.loop;

    if (r.loop)
        lane.readPosition = std::fmod (lane.readPosition, (double) s.buffer.getNumSamples());

    lane.written.store (0, std::memory_order_relaxed);
    lane.taken.store (0, std::memory_order_relaxed);
    lane.skip = 0;
    lane.rate.store (r.rate, std::memory_order_relaxed);
    lane.inputOwed.store (0.0, std::memory_order_relaxed);
    lane.inputPaid = 0.0;
    lane.tail.store (stretcher.inputLatency() + stretcher.outputLatency(), std::memory_order_relaxed);

    for (int i = 0; i < prefill; ++i)
        renderPiece (lane, s, buffer, r.rate, r.loop);

    lane.busy.store (false, std::memory_order_release);
    return true;
}

PreviewPlayer::Lane* PreviewPlayer::readyLane()
{
    Lane* found = nullptr;

    for (auto& lane : lanes)
    {
        if (lane.state.load (std::memory_order_acquire) != laneReady)
            continue;

        if (lane.serial == awaited && lane.soundSerial == soundSerial)
        {
            found = &lane;
        }
        else
        {
            int expected = laneReady;
            lane.state.compare_exchange_strong (expected, laneFree);
        }
    }

    return found;
}

void PreviewPlayer::activate (Lane& lane)
{
    if (fading != nullptr)
        fading->state = laneFree;

    fading = active;
    fadeDone = 0;

    if (fading != nullptr)
        fading->state = laneFading;

    // From the plain path the fade is from its own output, which goes on from where it was.
    fadeFromPlain = fading == nullptr && plainUntilReady;
    active = &lane;
    lane.state = laneActive;
    displayPosition = lane.startPosition;
    awaited = 0;
    holdDisplay = false;
    plainUntilReady = false;
    tailCountdown = -1;
}

void PreviewPlayer::dropLanes()
{
    for (auto** lane : { &active, &fading })
    {
        if (*lane != nullptr)
            (*lane)->state = laneFree;

        *lane = nullptr;
    }

    awaited = 0;
    holdDisplay = false;
    fadeFromPlain = false;
}

void PreviewPlayer::renderStretched (int n, double ratio)
{
    const double f = sound->sampleRate / sampleRate;
    const double g = f * ratio;
    const double transpose = std::pow (2.0, options.semitones / 12.0) * f;

    // A new pitch is a restart at the current position, handed over like any other; so is a
    // change of loop while the priming thread renders ahead, since what it has rendered may
    // already have wrapped round (or not).
    const bool loopMoved = active != nullptr && ! primeOnRenderThread && active->loop != options.loop;

    if (! restartPending && active != nullptr && awaited == 0
        && (std::abs (active->transpose / transpose - 1.0) > 1.0e-9 || loopMoved))
    {
        restartPending = true;
        restartFollows = true;
        startPosition = displayPosition;
    }

    if (restartPending)
    {
        restartPending = false;
        tailCountdown = -1;

        // The lanes of a sound that has been replaced cannot play on.
        for (auto** lane : { &active, &fading })
        {
            if (*lane != nullptr && (*lane)->soundSerial != soundSerial)
            {
                (*lane)->state = laneFree;
                *lane = nullptr;
            }
        }

        // A restart that continues what plays is asked for a little ahead, and takes over exactly
        // there, so that the hand-over neither skips nor repeats; a seek or a start takes over as
        // soon as it is ready and shows its target meanwhile.
        const int lead = primeOnRenderThread ? 0 : juce::jmax (2 * blockSize, (int) std::lround (0.02 * sampleRate));
        const bool follows = restartFollows && lead > 0 && (active != nullptr || plainUntilReady);
        const double speed = plainUntilReady ? f : g;
        double position = follows ? startPosition + lead * speed : startPosition;

        if (options.loop)
            position = std::fmod (position, (double) soundLength());

        holdDisplay = ! follows;
        displayPosition = startPosition;
        postRequest (position, g, transpose, follows ? outputCounter + lead : 0);
        restartFollows = false;
    }

    for (int offset = 0; offset < n && playing;)
    {
        int span = n - offset;

        if (awaited != 0)
        {
            if (auto* lane = readyLane())
            {
                const auto now = outputCounter + offset;

                if (lane->dueAt <= now)
                    activate (*lane);
                else if (lane->dueAt < now + span)
                    span = (int) (lane->dueAt - now);
            }
        }

        renderSpan (offset, span, g);
        offset += span;
    }
}

void PreviewPlayer::renderSpan (int offset, int n, double g)
{
    if (active == nullptr)
    {
        // Until the first stretcher is ready: the plain path plays on after a switch, otherwise
        // this is silence.
        if (plainUntilReady)
            renderPlain (offset, n, outputBuffer);

        return;
    }

    const int len = soundLength();
    renderLane (*active, outputBuffer, offset, n, g, true);

    if (fading != nullptr || fadeFromPlain)
    {
        // The old stretcher fades out of the output it already holds (what was rendered ahead,
        // then what it has ready), without reading further input.
        if (fading != nullptr)
        {
            renderLane (*fading, fadeBuffer, offset, n, 0.0, false);
        }
        else
        {
            const auto keepPosition = displayPosition;
            const bool keepPlaying = playing;
            fadeBuffer.clear (offset, n);
            renderPlain (offset, n, fadeBuffer);
            displayPosition = keepPosition;
            playing = keepPlaying;
        }

        for (int c = 0; c < sound->buffer.getNumChannels(); ++c)
        {
            auto* out = outputBuffer.getWritePointer (c, offset);
            const auto* old = fadeBuffer.getReadPointer (c, offset);

            for (int i = 0; i < n; ++i)
            {
                const float w = juce::jmin (1.0f, (float) (fadeDone + i + 1) / (float) fadeLength);
                out[i] = out[i] * w + old[i] * (1.0f - w);
            }
        }

        fadeDone += n;

        if (fadeDone >= fadeLength)
        {
            if (fading != nullptr)
                fading->state = laneFree;

            fading = nullptr;
            fadeFromPlain = false;
        }
    }

    if (! holdDisplay)
        displayPosition += n * g;

    if (options.loop)
    {
        displayPosition = std::fmod (displayPosition, (double) len);
    }
    else if (displayPosition >= len)
    {
        if (tailCountdown < 0)
            tailCountdown = active->tail.load (std::memory_order_relaxed);

        displayPosition = len;
        tailCountdown -= n;

        if (tailCountdown <= 0)
            playing = false;
    }
}

void PreviewPlayer::renderLane (Lane& lane, juce::AudioBuffer<float>& into, int offset, int n, double g, bool isActive)
{
    const int channels = sound->buffer.getNumChannels();
    const auto ring = (juce::int64) lane.ahead.getNumSamples();
    double owed = 0.0;

    if (isActive)
        lane.rate.store (g, std::memory_order_relaxed);

    for (int done = 0; done < n;)
    {
        const auto r = lane.taken.load (std::memory_order_relaxed);
        const auto w = lane.written.load (std::memory_order_acquire);

        if (w == r)
        {
            // Nothing rendered ahead: rendered here, unless the priming thread is rendering a
            // piece of it this moment. Then this goes without, and as much of what follows is
            // dropped, so that the lane keeps its timeline. A host rendering offline waits for
            // that piece instead (the priming thread stops after it): nothing is lost there.
            bool held = lane.busy.exchange (true, std::memory_order_acquire);

            while (held && primeOnRenderThread.load (std::memory_order_relaxed))
            {
                std::this_thread::yield();
                held = lane.busy.exchange (true, std::memory_order_acquire);
            }

            if (held)
            {
                for (int c = 0; c < channels; ++c)
                    juce::FloatVectorOperations::clear (into.getWritePointer (c, offset + done), n - done);

                lane.skip += n - done;
                wentWithout.fetch_add (n - done, std::memory_order_relaxed);
                break;
            }

            renderPiece (lane, *sound, inputBuffer, g, options.loop);
            piecesHere.fetch_add (1, std::memory_order_relaxed);
            lane.busy.store (false, std::memory_order_release);
            continue;
        }

        // Within one piece (a piece never wraps round the ring).
        const auto inPiece = (juce::int64) pieceLength - r % pieceLength;
        const int at = (int) (r % ring);

        if (lane.skip > 0)
        {
            const int drop = (int) juce::jmin ((juce::int64) lane.skip, w - r, inPiece);
            lane.skip -= drop;
            lane.taken.store (r + drop, std::memory_order_release);
            continue;
        }

        const int run = (int) juce::jmin ((juce::int64) (n - done), w - r, inPiece);

        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::copy (into.getWritePointer (c, offset + done), lane.aheadChannels[c] + at, run);

        // Output rendered at another rate than it is played at owes (or has taken too much)
        // input; the pieces still to come take it up.
        if (isActive)
            owed += run * (g - lane.pieceRates[(size_t) ((r / pieceLength) % pieceSlots)]);

        lane.taken.store (r + run, std::memory_order_release);
        done += run;
    }

    if (owed != 0.0)
        lane.inputOwed.store (lane.inputOwed.load (std::memory_order_relaxed) + owed, std::memory_order_relaxed);

    if (isActive && ! primeOnRenderThread && renderAheadOn.load (std::memory_order_relaxed)
        && aheadOf (lane) < aheadTarget / 2 && ! aheadAsked.exchange (true))
        wake.release();
}

void PreviewPlayer::renderPiece (Lane& lane, const Sound& s, juce::AudioBuffer<float>& input, double g, bool loop)
{
    auto& stretcher = lane.forChannels (s.buffer.getNumChannels());
    const int capacity = input.getNumSamples();
    double want = 0.0;

    if (g > 0.0)
    {
        const double most = catchUpRate * pieceLength * g;
        const double pay = juce::jlimit (-most, most, lane.inputOwed.load (std::memory_order_relaxed) - lane.inputPaid);
        lane.inputPaid += pay;
        want = pieceLength * g + pay + lane.inputCarry;
    }

    const int take = (int) juce::jlimit (0.0, (double) capacity, std::trunc (want));
    lane.inputCarry = g > 0.0 ? want - take : lane.inputCarry;

    fetchInto (input, s, lane.readPosition, take, loop);
    lane.readPosition += take;

    if (loop)
        lane.readPosition = std::fmod (lane.readPosition, (double) s.buffer.getNumSamples());

    const auto w = lane.written.load (std::memory_order_relaxed);
    const int at = (int) (w % lane.ahead.getNumSamples());
    float* outputs[2] = { lane.aheadChannels[0] + at, lane.aheadChannels[1] + at };
    stretcher.process (input.getArrayOfReadPointers(), take, outputs, pieceLength);

    lane.pieceRates[(size_t) ((w / pieceLength) % pieceSlots)] = g;
    lane.tail.store (stretcher.inputLatency() + stretcher.outputLatency(), std::memory_order_relaxed);
    lane.written.store (w + pieceLength, std::memory_order_release);
}

void PreviewPlayer::fetchInto (juce::AudioBuffer<float>& buffer, const Sound& s, double from, int count, bool loop) const
{
    const int len = s.buffer.getNumSamples();
    const int channels = s.buffer.getNumChannels();
    const auto base = (juce::int64) std::trunc (from);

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
                buffer.copyFrom (c, j, s.buffer, c, (int) index, run);
        }
        else
        {
            run = index < 0 ? (int) juce::jmin ((juce::int64) (count - j), -index) : count - j;

            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::clear (buffer.getWritePointer (c, j), run);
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
    std::shared_ptr<Sound> replaced, replacedForPrimer;
    const auto serial = ++soundSerialSource;

    // The priming thread gets the sound before the audio thread can ask for it.
    {
        const std::scoped_lock sl (primerSoundMutex);
        replacedForPrimer = std::exchange (primerSound, newSound);
        primerSoundSerial = serial;
    }

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        replaced = std::exchange (sound, std::move (newSound));
        soundSerial = serial;
        restartFollows = false;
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
    restartFollows = false;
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
        restartFollows = false;
        startPosition = 0.0;
    }
}

void PreviewPlayer::stop()
{
    std::shared_ptr<Sound> replaced, replacedForPrimer;

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        replaced = std::move (sound);
        sound = nullptr;
        playing = false;
    }

    const std::scoped_lock sl (primerSoundMutex);
    replacedForPrimer = std::move (primerSound);
    primerSound = nullptr;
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

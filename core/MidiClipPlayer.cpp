/*
 * Sequences the notes of a MIDI clip and mixes them as piano voices into the audio output. render
 * cuts each block at note starts and at the clip's end, renders the voices up to each cut, and
 * only then moves currentBeat, which renderVoices reads as the time of its first sample. Notes end
 * by being marked released, after which they fade out. One spin lock guards the state, and the
 * private methods expect it to be held.
 */
#include "core/MidiClipPlayer.h"

#include <algorithm>
#include <cmath>

using velmoranth::MidiSequence;
using velmoranth::PianoSet;

void MidiClipPlayer::prepare (double rate)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    sampleRate = std::isfinite (rate) && rate > 0.0 ? rate : 44100.0;
    // A quarter of a second of release multiplies the envelope by e^-6.9, about 0.001 or -60 dB.
    releaseCoefficient = (float) std::exp (-6.9 / (0.25 * sampleRate));
    // Voices carry increments and filter coefficients worked out for the old rate, so they are
    // dropped.
    voices.fill ({});
}

void MidiClipPlayer::render (juce::AudioBuffer<float>& output, int numSamples, const HostTransport& host)
{
    const juce::SpinLock::ScopedTryLockType sl (lock);

    // While another thread holds the lock, the block gets nothing from here and the clip does not
    // advance.
    if (! sl.isLocked() || numSamples <= 0)
        return;

    const double bpm = followHost && host.hasTempo && host.bpm > 0.0 ? juce::jlimit (20.0, 400.0, host.bpm) : ownBpm;
    const double beatsPerSample = bpm / 60.0 / sampleRate;

    // Voices are rendered even when no clip plays, so that released notes can ring out after a
    // stop.
    if (! playing || sequence == nullptr || pianoSet == nullptr)
    {
        renderVoices (output, 0, numSamples, beatsPerSample);
        return;
    }

    currentBpm = bpm;
    const auto& events = sequence->events;
    const double length = sequence->lengthBeats;

    if (followHost && loop && host.hasTempo && host.isPlaying)
    {
        // Folds negative host positions too: -1 in a 4-beat clip gives 3.
        const double target = std::fmod (std::fmod (host.ppqPosition, length) + length, length);
        const double d = std::abs (target - currentBeat);

        // The distance is taken round the loop: 3.995 against 0.005 in 4 beats is 0.01, so a wrap
        // alone causes no seek. Small differences are let pass because a seek releases the voices.
        if (juce::jmin (d, length - d) > 0.02)
            seekToBeat (target);
    }

    for (int done = 0; done < numSamples;)
    {
        if (! playing)
        {
            renderVoices (output, done, numSamples - done, beatsPerSample);
            break;
        }

        const double span = (numSamples - done) * beatsPerSample;
        const double blockEnd = currentBeat + span;

        if (nextEvent < events.size() && events[nextEvent].startBeat < length && events[nextEvent].startBeat < blockEnd)
        {
            const int at = juce::jlimit (done, numSamples,
                                         done + (int) std::trunc ((events[nextEvent].startBeat - currentBeat) / beatsPerSample));
            renderVoices (output, done, at - done, beatsPerSample);
            currentBeat += (at - done) * beatsPerSample;
            done = at;

            // Truncation can leave the beat just under one sample short of the event, so events up
            // to one sample ahead count as due. Without that margin the event found above might
            // not start and the outer loop would stand still.
            while (nextEvent < events.size() && events[nextEvent].startBeat <= currentBeat + beatsPerSample)
                startNote (events[nextEvent++]);
        }
        else if (blockEnd >= length)
        {
            // Rounded up, so a pass from beat 0 uses at least one sample and even a tiny looped
            // clip moves the block on.
            const int at = juce::jlimit (done, numSamples,
                                         done + (int) std::ceil ((length - currentBeat) / beatsPerSample));
            renderVoices (output, done, at - done, beatsPerSample);
            // The beat falls back after a wrap, so a note ending at or past the loop point would
            // otherwise sound on into the next pass.
            releaseAllVoices();
            nextEvent = 0;

            if (loop)
            {
                currentBeat = 0.0;
            }
            else
            {
                playing = false;
                currentBeat = length;
            }

            done = at;
        }
        else
        {
            renderVoices (output, done, numSamples - done, beatsPerSample);
            currentBeat += span;
            break;
        }
    }
}

// Needs a sequence. With starts 0, 1, 1, 2, beat 1 gives index 1. Notes that began before the beat
// are not restarted, even if they would still be held.
void MidiClipPlayer::seekToBeat (double beat)
{
    currentBeat = beat;
    const auto& events = sequence->events;
    nextEvent = (size_t) (std::lower_bound (events.begin(), events.end(), beat,
                                            [] (const MidiSequence::Event& e, double b) { return e.startBeat < b; })
                          - events.begin());
    releaseAllVoices();
}

void MidiClipPlayer::releaseAllVoices()
{
    for (auto& v : voices)
        if (v.sound != nullptr)
            v.released = true;
}

void MidiClipPlayer::startNote (const MidiSequence::Event& event)
{
    if (pianoSet == nullptr)
        return;

    const auto* zone = pianoSet->findNearestZone (event.note);

    if (zone == nullptr)
        return;

    Voice* chosen = nullptr;

    for (auto& v : voices)
    {
        if (v.sound == nullptr)
        {
            chosen = &v;
            break;
        }
    }

    // None free: the oldest released voice, else the oldest of all.
    if (chosen == nullptr)
        for (auto& v : voices)
            if (v.released && (chosen == nullptr || v.startOrder < chosen->startOrder))
                chosen = &v;

    if (chosen == nullptr)
    {
        chosen = &voices[0];

        for (auto& v : voices)
            if (v.startOrder < chosen->startOrder)
                chosen = &v;
    }

    const double v = juce::jlimit (0.0, 1.0, (double) event.velocity);
    const auto& sound = *zone->sound;

    *chosen = {};
    chosen->sound = &sound;
    // Note 72 on root 69 reads 2^(3/12) = 1.189 times as fast; a 48000 Hz sample played at 44100
    // Hz makes that 1.294.
    chosen->increment = std::pow (2.0, (event.note - zone->rootNote) / 12.0) * sound.sampleRate / sampleRate;
    chosen->noteOffBeat = event.endBeat;
    // Velocity 0 still gives 0.06, 0.25 gives 0.115 and 1 gives 0.5.
    chosen->gain = ((float) std::pow ((float) v, 1.5f) * 0.88f + 0.12f) * 0.5f;
    // Softer notes are duller: velocity 0.5 puts the low-pass cutoff at 5450 Hz, 1 at 18200 Hz.
    // The cap keeps it below half the sample rate.
    chosen->filterCoefficient = (float) std::exp (-2.0 * juce::MathConstants<double>::pi
                                                  * juce::jmin (0.45 * sampleRate, 1200.0 + 17000.0 * v * v) / sampleRate);
    chosen->envelope = 1.0f;
    chosen->startOrder = ++startCounter;
}

void MidiClipPlayer::renderVoices (juce::AudioBuffer<float>& output, int startSample, int count, double beatsPerSample)
{
    // A count of 0 is normal: it comes up when an event falls on the sample already reached.
    if (count <= 0)
        return;

    float* left = output.getWritePointer (0);
    float* right = output.getNumChannels() > 1 ? output.getWritePointer (1) : nullptr;

    for (auto& v : voices)
    {
        if (v.sound == nullptr)
            continue;

        const auto& buffer = v.sound->buffer;
        const int len = buffer.getNumSamples();
        const float* l = buffer.getReadPointer (0);
        const float* r = buffer.getReadPointer (juce::jmin (1, buffer.getNumChannels() - 1));
        const bool stereo = buffer.getNumChannels() > 1;
        const float scale = stereo ? 0.5f : 1.0f;

        for (int i = 0; i < count; ++i)
        {
            if (! v.released && currentBeat + i * beatsPerSample >= v.noteOffBeat)
                v.released = true;

            const auto k = (juce::int64) v.position;

            // Interpolation reads k and k + 1, so a voice is freed once its position reaches the
            // last sample.
            if (k + 1 >= len)
            {
                v.sound = nullptr;
                break;
            }

            const auto t = (float) (v.position - (double) k);
            float x = l[k] + t * (l[k + 1] - l[k]);

            if (stereo)
                x += r[k] + t * (r[k + 1] - r[k]);

            v.filterState = (1.0f - v.filterCoefficient) * x * scale + v.filterCoefficient * v.filterState;

            if (v.released)
                v.envelope *= releaseCoefficient;

            const float y = v.filterState * v.gain * v.envelope;
            left[startSample + i] += y;

            if (right != nullptr)
                right[startSample + i] += y;

            v.position += v.increment;

            // Only release lowers the envelope; it gets here after about a third of a second.
            if (v.envelope < 0.0001f)
            {
                v.sound = nullptr;
                break;
            }
        }
    }
}

void MidiClipPlayer::start (std::shared_ptr<MidiSequence> newSequence, double bpm, bool follow, bool shouldLoop)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // The old sequence leaves with the parameter, which outlives the lock, so any freeing happens
    // after the unlock.
    std::swap (sequence, newSequence);
    ownBpm = currentBpm = juce::jlimit (20.0, 400.0, std::isfinite (bpm) ? bpm : 120.0);
    followHost = follow;
    loop = shouldLoop;
    currentBeat = 0.0;
    nextEvent = 0;
    // render divides by the clip length, so an empty or zero-length clip must not count as
    // playing.
    playing = sequence != nullptr && ! sequence->events.empty() && sequence->lengthBeats > 0.0;
    releaseAllVoices();
}

void MidiClipPlayer::stop()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    playing = false;
    releaseAllVoices();
}

MidiClipState MidiClipPlayer::getState() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return { playing, currentBeat, sequence != nullptr ? sequence->lengthBeats : 0.0, currentBpm };
}

bool MidiClipPlayer::hasPianoSet() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return pianoSet != nullptr;
}

void MidiClipPlayer::setPianoSet (std::shared_ptr<PianoSet> set)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // Voices point into the old set's sounds without owning them, so they are cleared before the
    // set can go.
    voices.fill ({});
    std::swap (pianoSet, set);
}

std::array<MidiClipPlayer::Voice, MidiClipPlayer::numVoices> MidiClipPlayer::getVoices() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return voices;
}

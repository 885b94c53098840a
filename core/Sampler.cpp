/*
 * Turns MIDI notes into sound by resampling shared sounds and adding them to the output.
 * renderBlock cuts the block at the events: renderVoices runs up to an event, then noteOn or
 * noteOff changes the voices, so that a note starts and ends on its own sample. One lock guards
 * the sounds, the mode and the voices. prepare must run before the envelope increments match the
 * host's rate.
 */
#include "core/Sampler.h"
#include "core/TempoMath.h"

#include <cmath>

using velmoranth::Sound;

void Sampler::prepare (double rate)
{
    // Declared outside the locked scope, so that the old voices let go of their sounds after the
    // lock is released.
    std::array<Voice, numVoices> old;

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        sampleRate = std::isfinite (rate) && rate > 0.0 ? rate : 44100.0;
        // Envelope steps per sample for 2 ms up and 60 ms down: at 44100 Hz about 1/88 and 1/2646.
        // A release that starts below full level ends sooner.
        attackIncrement = (float) (1.0 / (0.002 * sampleRate));
        releaseIncrement = (float) (1.0 / (0.06 * sampleRate));
        std::swap (old, voices);
    }
}

void Sampler::renderBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int numSamples)
{
    const juce::SpinLock::ScopedTryLockType sl (lock);

    if (! sl.isLocked() || mode == off)
        return;

    int done = 0;

    for (const auto metadata : midi)
    {
        // Positions outside the block are pulled to its edges. Two events at 100 in a block of 512
        // give one render of 100 samples, both events, then the remaining 412.
        const int p = juce::jlimit (0, numSamples, metadata.samplePosition);

        if (done < p)
        {
            renderVoices (output, done, p - done);
            done = p;
        }

        const auto message = metadata.getMessage();

        // JUCE counts a note-on with velocity 0 as a note-off, so it lands in the second branch.
        if (message.isNoteOn())
            noteOn (message.getNoteNumber(), message.getFloatVelocity());
        else if (message.isNoteOff())
            noteOff (message.getNoteNumber());
        else if (message.isAllNotesOff() || message.isAllSoundOff())
            for (auto& v : voices)
                v.releasing = true;
    }

    if (done < numSamples)
        renderVoices (output, done, numSamples - done);
}

void Sampler::noteOn (int note, float velocity)
{
    std::shared_ptr<Sound>* source = nullptr;
    double pitch = 1.0;
    bool oneShot = false;

    if (mode == kit)
    {
        if (note < firstPadNote || note >= firstPadNote + numPads)
            return;

        source = &pads[(size_t) (note - firstPadNote)];
        oneShot = true;
    }
    else if (mode == keys)
    {
        source = &keyboardSound;
        // Equal temperament around note 60: 72 plays at twice the speed, 48 at half.
        pitch = std::pow (2.0, (note - 60) / 12.0);
    }
    else
    {
        return;
    }

    // Leaving before a voice is chosen keeps a note without sound from stealing one.
    if (*source == nullptr || (*source)->buffer.getNumSamples() == 0)
        return;

    auto* chosen = &voices[0];
    bool foundFree = false;

    for (auto& v : voices)
    {
        if (v.sound == nullptr)
        {
            chosen = &v;
            foundFree = true;
            break;
        }
    }

    // All busy: the quietest releasing voice, else voice 0.
    if (! foundFree)
        for (auto& v : voices)
            if (v.releasing && v.envelope < chosen->envelope)
                chosen = &v;

    // The stolen voice's Sound is also held by a pad, the keyboard or the release pool, so this
    // copy never drops the last reference here.
    chosen->sound = *source;
    chosen->position = 0.0;
    // Source frames per output sample: a 48000 Hz sound at 44100 Hz on note 72 moves by about
    // 2.18.
    chosen->increment = (*source)->sampleRate / sampleRate * pitch;
    chosen->gain = juce::jlimit (0.05f, 1.0f, velocity) * 0.85f;
    chosen->envelope = 0.0f;
    chosen->note = note;
    chosen->releasing = false;
    chosen->oneShot = oneShot;
}

void Sampler::noteOff (int note)
{
    for (auto& v : voices)
        if (v.sound != nullptr && v.note == note && ! v.oneShot)
            v.releasing = true;
}

void Sampler::renderVoices (juce::AudioBuffer<float>& output, int startSample, int count)
{
    const int outChannels = output.getNumChannels();

    for (auto& v : voices)
    {
        if (v.sound == nullptr)
            continue;

        const auto& buffer = v.sound->buffer;
        const int len = buffer.getNumSamples();
        const int lastChannel = buffer.getNumChannels() - 1;

        for (int i = 0; i < count; ++i)
        {
            // The envelope moves before the test below, since a new voice starts at 0 and would
            // otherwise be freed at once.
            if (v.releasing)
                v.envelope -= releaseIncrement;
            else if (v.envelope < 1.0f)
                v.envelope = juce::jmin (v.envelope + attackIncrement, 1.0f);

            if (v.envelope <= 0.0f || v.position >= len)
            {
                v.sound.reset();
                break;
            }

            const float level = v.envelope * v.gain;
            float value = 0.0f;

            // Output channels past the sound's last one repeat it: read each source channel once.
            for (int j = 0; j < outChannels; ++j)
            {
                if (j <= lastChannel)
                    value = level * velmoranth::cubicInterpolate (buffer.getReadPointer (j), len, v.position, false);

                output.addSample (j, startSample + i, value);
            }

            v.position += v.increment;
        }
    }
}

void Sampler::setPad (int index, std::shared_ptr<Sound> sound)
{
    if (index < 0 || index >= numPads)
        return;

    const juce::SpinLock::ScopedLockType sl (lock);
    // The old sound leaves in the parameter, which outlives the lock, so any freeing happens
    // outside it. Voices playing that sound hold their own reference and go on; a null sound
    // empties the pad.
    std::swap (pads[(size_t) index], sound);
}

void Sampler::setKeyboardSound (std::shared_ptr<Sound> sound)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    std::swap (keyboardSound, sound);
}

void Sampler::setMode (int newMode)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    mode = newMode;

    // One-shot voices are released here too, though noteOff passes them over.
    for (auto& v : voices)
        if (v.sound != nullptr)
            v.releasing = true;
}

Sampler::State Sampler::getState() const
{
    // One full lock: each one can make the audio thread's try-lock skip a block.
    const juce::SpinLock::ScopedLockType sl (lock);
    State state;
    state.mode = mode;
    state.keyboardSound = keyboardSound != nullptr;

    for (size_t i = 0; i < pads.size(); ++i)
        state.pads[i] = pads[i] != nullptr;

    return state;
}

bool Sampler::hasPad (int index) const
{
    if (index < 0 || index >= numPads)
        return false;

    const juce::SpinLock::ScopedLockType sl (lock);
    return pads[(size_t) index] != nullptr;
}

std::array<Sampler::Voice, Sampler::numVoices> Sampler::getVoices() const
{
    // The copies share ownership of their sounds and keep them alive as long as the caller holds
    // them.
    const juce::SpinLock::ScopedLockType sl (lock);
    return voices;
}

#pragma once

#include "core/Sound.h"

#include <array>
#include <memory>

// Plays sounds from MIDI: one sound across the keyboard (keys mode) or sixteen pads on notes 36
// to 51 (kit mode), with 24 voices, a short linear attack and release and cubic interpolation.
// Threading: renderBlock on the audio thread (try-locks only); everything else takes the lock
// fully from the message thread, prepare from the host's preparing thread.
class Sampler final
{
public:
    enum Mode { off = 0, keys = 1, kit = 2 };
    static constexpr int numVoices = 24;
    static constexpr int numPads = 16;
    static constexpr int firstPadNote = 36;

    struct Voice
    {
        std::shared_ptr<velmoranth::Sound> sound; // empty: the voice is free
        double position = 0.0;
        double increment = 1.0;
        float gain = 1.0f;
        float envelope = 0.0f;
        int note = -1;
        bool releasing = false;
        bool oneShot = false;
    };

    // What the page shows of the sampler: one consistent snapshot.
    struct State
    {
        int mode = keys;
        bool keyboardSound = false;
        std::array<bool, numPads> pads {};
    };

    Sampler() = default;

    void prepare (double rate);
    void renderBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int numSamples); // audio thread

    void setPad (int index, std::shared_ptr<velmoranth::Sound> sound);
    void setKeyboardSound (std::shared_ptr<velmoranth::Sound> sound);
    void setMode (int newMode);
    State getState() const;
    bool hasPad (int index) const;

    // Copies of the voices, for inspection.
    std::array<Voice, numVoices> getVoices() const;

private:
    void renderVoices (juce::AudioBuffer<float>& output, int startSample, int count);
    void noteOn (int note, float velocity);
    void noteOff (int note);

    mutable juce::SpinLock lock;
    std::shared_ptr<velmoranth::Sound> keyboardSound;
    std::array<std::shared_ptr<velmoranth::Sound>, numPads> pads;
    int mode = keys;
    std::array<Voice, numVoices> voices;
    double sampleRate = 44100.0;
    float attackIncrement = 0.01f;
    float releaseIncrement = 0.001f;

    friend struct ProcessorTestAccess;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sampler)
};

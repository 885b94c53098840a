#pragma once

#include "core/HostTransport.h"
#include "core/MidiSequence.h"
#include "core/PianoSet.h"

#include <array>
#include <cstdint>
#include <memory>

// The clip player's state as the editor reports it.
struct MidiClipState
{
    bool playing = false;
    double beat = 0.0;
    double lengthBeats = 0.0;
    double bpm = 0.0;
};

// Plays one MIDI clip on the built-in piano at its own tempo or the host's, once or looped, with
// sample-accurate note starts and 64 voices.
// Threading: render on the audio thread (try-locks only); everything else takes the lock fully
// from the message thread, prepare from the host's preparing thread.
class MidiClipPlayer final
{
public:
    static constexpr int numVoices = 64;

    struct Voice
    {
        const velmoranth::Sound* sound = nullptr; // owned by the piano set; null: free
        double position = 0.0;
        double increment = 1.0;
        double noteOffBeat = 0.0;
        float gain = 0.0f;
        float envelope = 1.0f;
        float filterCoefficient = 0.0f;
        float filterState = 0.0f;
        bool released = false;
        std::uint32_t startOrder = 0;
    };

    MidiClipPlayer() = default;

    void prepare (double rate);
    void render (juce::AudioBuffer<float>& output, int numSamples, const HostTransport& host); // audio thread

    void start (std::shared_ptr<velmoranth::MidiSequence> newSequence, double bpm, bool followHost, bool loop);
    void stop();
    MidiClipState getState() const;
    bool hasPianoSet() const;
    void setPianoSet (std::shared_ptr<velmoranth::PianoSet> set);

    std::array<Voice, numVoices> getVoices() const; // copies, for inspection

private:
    void seekToBeat (double beat);
    void releaseAllVoices();
    void startNote (const velmoranth::MidiSequence::Event& event);
    void renderVoices (juce::AudioBuffer<float>& output, int startSample, int count, double beatsPerSample);

    mutable juce::SpinLock lock;
    std::shared_ptr<velmoranth::PianoSet> pianoSet;
    std::shared_ptr<velmoranth::MidiSequence> sequence;
    bool playing = false;
    bool loop = false;
    bool followHost = false;
    double ownBpm = 120.0;
    double currentBpm = 120.0;
    double currentBeat = 0.0;
    size_t nextEvent = 0;
    std::uint32_t startCounter = 0;
    std::array<Voice, numVoices> voices;
    double sampleRate = 44100.0;
    float releaseCoefficient = 0.999f;

    friend struct ProcessorTestAccess;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiClipPlayer)
};

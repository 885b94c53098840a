#pragma once

#include "core/HostTransport.h"
#include "core/PlayOptions.h"
#include "core/PreviewState.h"
#include "core/Sound.h"
#include "core/TimeStretcher.h"

#include <memory>
#include <utility>

// Plays one decoded sound through the output: at its own speed, or tempo-matched to a target or
// the host's tempo, pitch-shifted, once or looped in step with the host.
// Threading: render on the audio thread (try-locks only); everything else takes the lock fully
// from the message thread, prepare from the host's preparing thread.
class PreviewPlayer final
{
public:
    PreviewPlayer() = default;

    void prepare (double rate, int blockSize);
    void render (juce::AudioBuffer<float>& output, int numSamples, const HostTransport& host); // audio thread

    void start (std::shared_ptr<velmoranth::Sound> newSound, const PlayOptions& newOptions, bool markAudibly);
    void seek (double fraction);
    void setOptions (const PlayOptions& newOptions);
    void stop();
    PreviewState getState() const;
    bool hasSound() const;

    // The playback speed for these options and host; the caller holds the lock.
    double tempoRatio (const HostTransport& host) const;

    static constexpr float chimeGain = 0.2f;

private:
    void syncToHost (const HostTransport& host, int numSamples);
    void renderPlain (int n);
    void renderStretched (int n, double ratio);
    void primeStretcher (TimeStretcher& stretcher, double g);
    void fetchSource (int count);
    void addMappedChannels (juce::AudioBuffer<float>& output, int offset, int n) const;
    void addWatermark (int n);
    void makeChime();
    double durationSeconds() const;
    int soundLength() const { return sound != nullptr ? sound->buffer.getNumSamples() : 0; }

    mutable juce::SpinLock lock;
    std::shared_ptr<velmoranth::Sound> sound;
    PlayOptions options;
    bool playing = false;
    bool markAudibly = false;
    bool restartPending = false;
    double startPosition = 0.0;
    double plainPosition = 0.0;
    double readPosition = 0.0;
    double inputCarry = 0.0;
    double displayPosition = 0.0;
    juce::int64 outputCounter = 0;
    juce::int64 tailCountdown = -1;
    bool stretching = false;
    bool hostWasRunning = false;
    double expectedHostBeat = -1.0;
    double currentBpm = 0.0;
    double sampleRate = 44100.0;
    int blockSize = 512;
    TimeStretcher monoStretcher;
    TimeStretcher stereoStretcher;
    juce::AudioBuffer<float> inputBuffer;
    juce::AudioBuffer<float> outputBuffer;
    juce::AudioBuffer<float> chimeBuffer;

    friend struct ProcessorTestAccess;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewPlayer)
};

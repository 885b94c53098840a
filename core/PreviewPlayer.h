#pragma once

#include "core/HostTransport.h"
#include "core/PlayOptions.h"
#include "core/PreviewState.h"
#include "core/Sound.h"
#include "core/TimeStretcher.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <utility>
#include <vector>

// Plays one decoded sound through the output: at its own speed, or tempo-matched to a target or
// the host's tempo, pitch-shifted, once or looped in step with the host.
// Threading: render on the audio thread (try-locks only); everything else takes the lock fully
// from the message thread, prepare from the host's preparing thread.
// A stretched start, seek, pitch change or host re-alignment is primed on a thread of the
// player's own, in one of a few lanes, and handed to the audio thread when ready: the preview that
// was playing goes on until then and is crossfaded into the new one, so that priming never costs
// the audio thread more than an ordinary block. The same thread keeps the lane that plays rendered
// a little ahead, so that the library's own work (a whole analysis hop now and then) stays off the
// audio thread too; the audio thread renders for itself only when that runs dry.
class PreviewPlayer final
{
public:
    PreviewPlayer();
    ~PreviewPlayer();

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

    // Priming and rendering then happen inside render, so that a restart takes effect in the block
    // that asks for it: for a host that renders offline (faster than real time, where the
    // priming thread could not keep up) and for tests that step the player block by block. The
    // priming thread stops rendering ahead, and render waits for a piece it is just finishing.
    void primeInsideRender (bool inside) { primeOnRenderThread = inside; }

    // Blocks until the priming thread has finished what it was asked for (tests).
    void waitUntilPrimed() const;

    // Blocks until the preview that plays has its output rendered ahead again, as the time a
    // real-time host leaves between blocks allows (tests that render faster than real time).
    void waitUntilRenderedAhead() const;

    // For tests and benchmarks: off, the priming thread only primes and the audio thread renders
    // every block itself, as it does whenever the output rendered ahead runs dry.
    void renderAhead (bool shouldRenderAhead) { renderAheadOn = shouldRenderAhead; }

    // For benchmarks: pieces of output the audio thread rendered for itself, and output samples
    // it went without because the priming thread was rendering that very piece.
    juce::int64 getPiecesRenderedOnAudioThread() const noexcept { return piecesHere.load(); }
    juce::int64 getSamplesWentWithout() const noexcept { return wentWithout.load(); }

private:
    // A stretcher pair and where it reads; owned by whoever its state says.
    enum LaneState : int { laneFree, lanePriming, laneReady, laneActive, laneFading };

    struct Lane
    {
        TimeStretcher mono, stereo;
        std::atomic<int> state { laneFree };
        juce::uint64 serial = 0; // the request it was primed for
        juce::uint64 soundSerial = 0;
        double transpose = 1.0;
        double startPosition = 0.0;
        bool loop = false;
        juce::int64 dueAt = 0; // output sample at which it takes over; 0 = at once

        // Whoever renders into the lane holds this: the stretchers, the read position and the
        // writing end of the output ahead. The audio thread only ever tries it.
        std::atomic<bool> busy { false };
        double readPosition = 0.0;
        double inputCarry = 0.0;
        double inputPaid = 0.0; // of inputOwed, what the rendering has taken up

        // Output rendered ahead, in pieces of one block: a ring with one writer (the holder of
        // busy) and one reader (the audio thread), and the input rate each piece was rendered at.
        juce::AudioBuffer<float> ahead;
        float* aheadChannels[2] {}; // its channels, taken once (the buffer's own flags are not shared)
        std::vector<double> pieceRates;
        std::atomic<juce::int64> written { 0 }, taken { 0 };
        int skip = 0; // audio thread: output it went without, dropped from what comes next

        // Set by the audio thread: the rate it plays the lane at, and the input the lane owes
        // because output rendered ahead was played at a rate other than the one it was made at.
        std::atomic<double> rate { 0.0 };
        std::atomic<double> inputOwed { 0.0 };
        std::atomic<int> tail { 0 }; // input and output latency, for the tail after the end

        TimeStretcher& forChannels (int channels) { return channels == 1 ? mono : stereo; }
    };

    // What the audio thread asks the priming thread for; published under a sequence count.
    struct Request
    {
        std::atomic<juce::uint64> serial { 0 }, soundSerial { 0 };
        std::atomic<double> position { 0.0 }, rate { 1.0 }, transpose { 1.0 };
        std::atomic<juce::int64> dueAt { 0 };
        std::atomic<bool> loop { false };
        std::atomic<juce::uint32> sequence { 0 };
    };

    struct RequestCopy
    {
        juce::uint64 serial = 0, soundSerial = 0;
        double position = 0, rate = 1, transpose = 1;
        juce::int64 dueAt = 0;
        bool loop = false;
    };

    void postRequest (double position, double g, double transpose, juce::int64 dueAt);
    RequestCopy readRequest() const;
    void primerLoop();
    bool primeLane (Lane& lane, const RequestCopy& r, const velmoranth::Sound& s, juce::AudioBuffer<float>& buffer, int prefill);
    Lane* readyLane();
    void activate (Lane& lane);
    void renderSpan (int offset, int n, double g);
    void renderLane (Lane& lane, juce::AudioBuffer<float>& into, int offset, int n, double g, bool isActive);
    void renderPiece (Lane& lane, const velmoranth::Sound& s, juce::AudioBuffer<float>& input, double g, bool loop);
    bool renderLanesAhead (juce::uint64 done);
    juce::int64 aheadOf (const Lane& lane) const;
    void dropLanes();
    void fetchInto (juce::AudioBuffer<float>& buffer, const velmoranth::Sound& s, double from, int count, bool loop) const;

    void syncToHost (const HostTransport& host, int numSamples);
    void renderPlain (int offset, int n, juce::AudioBuffer<float>& into);
    void renderStretched (int n, double ratio);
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
    juce::AudioBuffer<float> inputBuffer;
    juce::AudioBuffer<float> outputBuffer;
    juce::AudioBuffer<float> chimeBuffer;

    // The hand-over.
    std::array<Lane, 3> lanes;
    Lane* active = nullptr;
    Lane* fading = nullptr;
    int fadeDone = 0;
    int fadeLength = 256;
    juce::uint64 awaited = 0;      // request the audio thread waits for; 0 = none
    juce::uint64 soundSerial = 0;  // grows with every start
    bool plainUntilReady = false;  // a switch from the plain path plays on until the stretcher is ready
    bool fadeFromPlain = false;    // ... and is then crossfaded into it
    bool restartFollows = false;   // the pending restart continues what plays (pitch, host, path)
    bool holdDisplay = false;      // a seek shows its target while the old preview plays on
    std::atomic<bool> primeOnRenderThread { false };
    juce::AudioBuffer<float> fadeBuffer;
    juce::AudioBuffer<float> primerBuffer; // the priming thread's input
    int pieceLength = 512;     // output samples per piece rendered
    int pieceSlots = 4;        // pieces the ring of each lane holds
    int aheadTarget = 2048;    // output the priming thread keeps rendered ahead
    int aheadPrefill = 1024;   // ... and renders before a lane is handed over
    std::atomic<bool> renderAheadOn { true };
    std::atomic<bool> aheadAsked { false }; // the audio thread has asked for more output ahead
    std::atomic<juce::int64> piecesHere { 0 }, wentWithout { 0 };

    Request request;
    juce::uint64 requestCounter = 0;
    std::mutex primerMutex;                // held while a lane is primed or the lanes are configured
    mutable std::mutex primerSoundMutex;   // guards primerSound; never taken by the audio thread
    std::shared_ptr<velmoranth::Sound> primerSound;
    juce::uint64 primerSoundSerial = 0;
    std::counting_semaphore<> wake { 0 };
    std::atomic<juce::uint64> primedUpTo { 0 };
    std::atomic<juce::uint64> soundSerialSource { 0 };
    std::atomic<bool> quit { false };
    std::thread primer;


    friend struct ProcessorTestAccess;
    friend struct PreviewPlayerTestAccess;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewPlayer)
};

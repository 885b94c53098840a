#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <memory>
#include <zita-resampler/vresampler.h>

namespace RubberBand { class RubberBandStretcher; }

// Time-stretch and pitch-shift of a stream, with the operations the engines use: the caller hands
// over exactly the input it wants consumed and asks for exactly the output it wants back.
// Rubber Band (real-time mode) does the work; its variable output is evened out by keeping a
// cushion of output ready, and its start delay is dropped on a seek so that output lines up with
// the seek position.
// Threading: configure on a preparing thread; everything else on one thread at a time (a preview's
// priming thread, then its audio thread). Nothing but configure allocates, and setTransposeFactor
// with the outer resampler when the factor leaves what its filter was built for (so a new pitch is
// set where the stream is primed, off the audio thread).
class TimeStretcher final
{
public:
    // outerResampler: the fine engine's short window at unity pitch, with the pitch and the rate
    // change done by a resampler outside it (before it when the stream is read faster, after it
    // when slower) and its delay corrected from a table measured once for the library.
    enum class Engine { automatic, faster, finer, finerShortWindow, outerResampler };

    TimeStretcher();
    ~TimeStretcher();

    // Blocks of 0.1 s or shorter pick the fine engine's short window, longer ones its standard
    // window. maxInput is the most input samples a single outputSeek will pass; process hands its
    // output over while it consumes its input, so its input may be of any length.
    void configure (double sampleRate, int channels, int blockSamples, int intervalSamples,
                    bool splitComputation, int maxInput, Engine engine = Engine::automatic);

    void reset();

    void setTransposeFactor (float factor, float tonalityLimit = 0.0f);
    void setTransposeSemitones (float semitones, float tonalityLimit = 0.0f);

    // Input samples held back before the first output, and output samples held ready, at the
    // current pitch. Their sum is the tail still owed after the input ends.
    int inputLatency() const;
    int outputLatency() const;

    // Input that outputSeek needs for output to begin at the input's first sample when it is
    // then played at playbackRate (input samples per output sample).
    int outputSeekLength (float playbackRate) const;

    // Restarts the stream so that the next output begins at inputs' first sample.
    void outputSeek (const float* const* inputs, int inputLength);

    // Consumes exactly inputSamples and produces exactly outputSamples.
    void process (const float* const* inputs, int inputSamples, float* const* outputs, int outputSamples);

    // Produces outputSamples of the tail after the input has ended.
    void flush (float* const* outputs, int outputSamples);

    int getNumChannels() const noexcept { return channels; }
    bool isFinerEngine() const noexcept { return finer; }

    // How far the library's output runs late (or, below 0, early) after a seek at this time ratio
    // of its own, in its output samples: the shipped table, measured at unity pitch.
    static double delayCorrection (double libraryRatio);

    // Output samples that had to be filled with silence because the stretcher had none ready.
    juce::int64 getUnderrunSamples() const noexcept { return underrunSamples; }
    // Messages the library tried to log (it only logs on misuse).
    int getLibraryMessages() const noexcept { return libraryMessages->load(); }

private:
    void setRatios (double timeRatio, double pitchScale);
    void feed (const float* const* inputs, int count, bool final);
    void feedSilence (int count, bool final);
    void drainLibrary();
    void discard (int count);
    int popInto (float* const* outputs, int count);
    void feedOuter (const float* const* inputs, int count);
    int pullResampled (float* const* outputs, int count, bool clearRest);
    void buildResampler (double newFactor);
    void primeResampler();
    int resamplerReach() const;

    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
    std::shared_ptr<std::atomic<int>> libraryMessages;
    // Output is moved out of the library after every small piece of input, because its own ring
    // is short, and is kept here until asked for.
    juce::AudioBuffer<float> fifo;
    int fifoRead = 0;
    int fifoCount = 0;
    int pendingDiscard = 0;
    juce::AudioBuffer<float> silence;
    float* channelPointers[2] {};
    int channels = 0;
    static constexpr int cushion = 1024;
    double pitchScale = 1.0;
    double timeRatio = 1.0;
    mutable double seekRate = 1.0;
    juce::int64 totalInput = 0;
    juce::int64 totalOutput = 0;
    bool finer = true;

    // The outer resampler.
    enum class Side { none, before, after };
    bool outer = false;
    Side side = Side::none;
    double factor = 1.0;            // input samples read per output sample, at unity tempo
    // zita-resampler, band-limited, interleaved. Beyond its widest step down (64) a fixed eighth
    // goes first. builtRatio is the output-per-input ratio its filter was built for.
    VResampler resampler;
    VResampler firstEighth;
    bool cascade = false;
    double builtRatio = 0.0;
    juce::HeapBlock<float> interleavedIn, interleavedMid, interleavedOut;
    int interleavedSize = 0;
    juce::AudioBuffer<float> resampled; // the resampler's output, before the library
    double slip = 0.0; // library output samples still to add (or, below 0, to take away)
    bool finished = false;
    juce::int64 underrunSamples = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeStretcher)
};

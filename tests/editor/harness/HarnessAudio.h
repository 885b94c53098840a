#pragma once

#include "core/VelmoranthProcessor.h"

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

// The host's audio thread for a processor in the harness: blocks of the processor rendered at
// the pace of a sound card, each block's loudness and the wall-clock time it was asked for
// kept, so that a check can hear what the preview plays and a measurement can find the first
// block that sounds. The times are milliseconds since 1970 (the clock the page's
// performance.timeOrigin counts from), so that they compare with the page's event times.
// Threading: start and stop on the message thread; the readers on any thread.
class HarnessAudio final
{
public:
    static constexpr int blockSize = 128;
    static constexpr double sampleRate = 44100.0;
    static constexpr float audibleLevel = 1.0e-3f; // -60 dBFS

    explicit HarnessAudio (VelmoranthProcessor& processor);
    ~HarnessAudio();

    void start();
    void stop();

    struct Heard
    {
        int blocks = 0, audibleBlocks = 0;
        float peak = 0.0f;
        double rms = 0.0;
    };

    // What the blocks asked for at or after the time (and before `until`, when given) held.
    Heard heardSince (double fromMs, double untilMs = 1.0e300) const;
    // The time of the first block at or after the time whose peak reaches audibleLevel.
    std::optional<double> firstAudibleAfter (double fromMs) const;
    static double nowMs();
    static double blockMs() { return blockSize * 1000.0 / sampleRate; }

private:
    struct Block
    {
        double at = 0.0;
        float peak = 0.0f;
        double sumOfSquares = 0.0;
    };

    void run();

    VelmoranthProcessor& processor;
    std::vector<Block> blocks;      // written only by the audio thread, below `count`
    std::atomic<size_t> count { 0 };
    std::atomic<bool> running { false };
    std::thread thread;
};

/*
 * Renders the processor on a thread of its own and keeps one loudness record for each block until
 * the store is full; after that it goes on rendering without recording. The thread writes a record
 * first and then raises the count, and the readers look only below the count, so they need no lock
 * while it runs. Records carry wall-clock times, but the pace is kept by the steady clock, which
 * clock changes don't disturb.
 */
#include "HarnessAudio.h"

#include <chrono>

HarnessAudio::HarnessAudio (VelmoranthProcessor& p) : processor (p)
{
    // About 25 minutes of blocks, so that the audio thread never allocates.
    blocks.resize ((size_t) (25 * 60 * sampleRate / blockSize));
}

// A std::thread destroyed while still joinable ends the program, so it is joined first.
HarnessAudio::~HarnessAudio()
{
    stop();
}

double HarnessAudio::nowMs()
{
    using namespace std::chrono;
    return (double) duration_cast<microseconds> (system_clock::now().time_since_epoch()).count() / 1000.0;
}

void HarnessAudio::start()
{
    // A second start finds the flag set and leaves the running thread alone.
    if (running.exchange (true))
        return;

    processor.prepareToPlay (sampleRate, 512);
    thread = std::thread ([this] { run(); });
}

void HarnessAudio::stop()
{
    if (! running.exchange (false))
        return;

    thread.join();
}

void HarnessAudio::run()
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // 128 samples at 44100 Hz last 2902 whole microseconds.
    const auto period = std::chrono::microseconds ((long long) (blockSize * 1.0e6 / sampleRate));
    auto due = std::chrono::steady_clock::now();

    while (running.load())
    {
        const auto at = nowMs();
        buffer.clear();
        midi.clear();
        processor.processBlock (buffer, midi);

        Block block { at, 0.0f, 0.0 };

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            block.peak = std::max (block.peak, buffer.getMagnitude (channel, 0, blockSize));
            const auto* samples = buffer.getReadPointer (channel);

            for (int i = 0; i < blockSize; ++i)
                block.sumOfSquares += (double) samples[i] * samples[i];
        }

        const auto n = count.load (std::memory_order_relaxed);

        if (n < blocks.size())
        {
            blocks[n] = block;
            // The release pairs with the readers' acquire: whoever sees the new count also sees
            // the finished record.
            count.store (n + 1, std::memory_order_release);
        }

        // At a sound card's pace; a late block is not made up for by a burst.
        due += period;
        const auto now = std::chrono::steady_clock::now();

        if (due < now)
            due = now;

        std::this_thread::sleep_until (due);
    }
}

HarnessAudio::Heard HarnessAudio::heardSince (double fromMs, double untilMs) const
{
    Heard heard;
    double sum = 0.0;
    const auto n = count.load (std::memory_order_acquire);

    for (size_t i = 0; i < n; ++i)
    {
        const auto& b = blocks[i];

        if (b.at < fromMs || b.at >= untilMs)
            continue;

        ++heard.blocks;
        heard.audibleBlocks += b.peak >= audibleLevel ? 1 : 0;
        heard.peak = std::max (heard.peak, b.peak);
        sum += b.sumOfSquares;
    }

    // Each block adds 2 channels of 128 samples; without blocks the result is 0 instead of a
    // division by zero.
    heard.rms = heard.blocks > 0 ? std::sqrt (sum / (2.0 * blockSize * heard.blocks)) : 0.0;
    return heard;
}

std::optional<double> HarnessAudio::firstAudibleAfter (double fromMs) const
{
    const auto n = count.load (std::memory_order_acquire);

    for (size_t i = 0; i < n; ++i)
        if (blocks[i].at >= fromMs && blocks[i].peak >= audibleLevel)
            return blocks[i].at;

    return std::nullopt;
}

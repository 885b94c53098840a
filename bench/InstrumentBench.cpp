/*
 * Times the sampler and the MIDI clip player at full polyphony and reports the cost as a share of
 * real time. Each benchmark sets up its instrument, then hands a render callback to timeBlocks,
 * which times each block by hand and records the mean fraction under a key. After the run, the
 * summary looks up the same keys and prints the medians, so both sides have to build their keys
 * with key().
 */
#include "BenchAudio.h"
#include "BenchRun.h"
#include "InstrumentBench.h"
#include "core/MidiClipPlayer.h"
#include "core/Sampler.h"
#include "core/VelmoranthProcessor.h"

#include <chrono>
#include <cmath>

namespace
{
constexpr double outputRate = 48000.0;
// Short enough that no piano note (2.5 s at the top) ends while it is timed.
constexpr double timedSeconds = 1.5;
constexpr int blockSizes[] = { 128, 512 };
constexpr double goal = 0.05;

using Clock = std::chrono::steady_clock;

// For example "instrument/sampler/128".
std::string key (const char* engine, int block) { return std::string ("instrument/") + engine + "/" + std::to_string (block); }

template <typename Render>
void timeBlocks (benchmark::State& state, int block, const char* engine, Render&& render)
{
    double total = 0.0;

    for (auto _ : state)
    {
        // The span covers the whole callback, so clearing the output buffer is counted along with
        // the rendering.
        const auto start = Clock::now();
        render();
        const double elapsed = std::chrono::duration<double> (Clock::now() - start).count();
        state.SetIterationTime (elapsed);
        total += elapsed;
    }

    // Mean time per block divided by the block's length in time. A 512-frame block lasts 10.67 ms
    // at 48 kHz, so a mean of 0.53 ms gives 0.05, which is just the goal.
    const double fraction = total / (double) state.iterations() / (block / outputRate);
    state.counters["budget_fraction"] = fraction;
    benchrun::record (key (engine, block), fraction);
}

void samplerBench (benchmark::State& state, int block)
{
    Sampler sampler;
    sampler.prepare (outputRate);
    auto sound = std::make_shared<velmoranth::Sound>();
    // Ten seconds of sound, far more than the timed stretch, at a rate that differs from the
    // output's.
    sound->buffer = benchaudio::makeSignal (44100.0, 10 * 44100);
    sound->sampleRate = 44100.0;
    sampler.setKeyboardSound (sound);

    juce::MidiBuffer notes;
    // One note per voice, all at the first sample and all different, so that every voice is in
    // use.
    for (int i = 0; i < Sampler::numVoices; ++i)
        notes.addEvent (juce::MidiMessage::noteOn (1, 48 + i, 0.8f), 0);

    juce::AudioBuffer<float> out (2, block);
    out.clear();
    // Rendered before the timing, so that starting the notes is not measured; the timed blocks get
    // an empty MIDI buffer.
    sampler.renderBlock (out, notes, block);

    const juce::MidiBuffer none;
    timeBlocks (state, block, "sampler", [&] { out.clear(); sampler.renderBlock (out, none, block); });
}

void pianoBench (benchmark::State& state, int block)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto set = VelmoranthProcessor::getDefaultPianoSet (formats);

    if (set == nullptr)
    {
        // Returns without recording a value, so the summary shows "-" for this run.
        state.SkipWithError ("the built-in piano did not decode");
        return;
    }

    MidiClipPlayer player;
    player.prepare (outputRate);
    player.setPianoSet (set);

    auto clip = std::make_shared<velmoranth::MidiSequence>();
    // One event per voice. With 64 voices the notes run from 30 to 93 and the levels from 0.30 to
    // 0.93.
    for (int i = 0; i < MidiClipPlayer::numVoices; ++i)
        clip->events.push_back ({ 0.0, 100.0, 30 + i, 0.3f + 0.01f * (float) i });
    clip->lengthBeats = 200.0;
    // Nothing is rendered between this and the timing, so the first timed block includes the start
    // of the notes.
    player.start (clip, 120.0, false, false);

    juce::AudioBuffer<float> out (2, block);
    const HostTransport host;
    timeBlocks (state, block, "piano", [&] { out.clear(); player.render (out, block, host); });
}
} // namespace

void registerInstrumentBenchmarks (const benchrun::Settings& settings)
{
    for (int block : blockSizes)
    {
        // Rounded up: 563 blocks of 128 frames or 141 of 512.
        const auto iterations = (benchmark::IterationCount) std::ceil (timedSeconds * outputRate / block);

        // The voice counts in these names, and in the table's heading, are plain text; they have
        // to be edited if numVoices changes.
        for (auto [name, fn] : { std::pair { "Sampler24Voices", &samplerBench }, std::pair { "Piano64Voices", &pianoBench } })
        {
            auto* b = benchmark::RegisterBenchmark ((std::string (name) + "/" + std::to_string (block)).c_str(),
                                                    [fn = fn, block] (benchmark::State& s) { fn (s, block); });
            b->UseManualTime()->Iterations (iterations)->Unit (benchmark::kMicrosecond);
            settings.apply (*b);
        }
    }
}

void printInstrumentSummary (std::FILE* out)
{
    std::fprintf (out, "\nInstruments at 48 kHz, median cost per block as a fraction of its real-time budget (goal %s)\n\n",
                  benchrun::percent (goal, 0).c_str());
    std::fprintf (out, "  block  24 sampler voices   64 piano voices\n");

    // A benchmark left out by a filter has no recorded value and prints as "-".
    for (int block : blockSizes)
        std::fprintf (out, "  %-5d  %-18s  %s\n", block, benchrun::percent (benchrun::median (key ("sampler", block))).c_str(),
                      benchrun::percent (benchrun::median (key ("piano", block))).c_str());
}

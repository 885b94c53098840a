#include "core/EditRender.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>
#include <cmath>
#include <map>
#include <ostream>
#include <random>

// Render speed of a 60 s stereo 44.1 kHz edit, as a multiple of real time: a plain cut beside
// the stretched render (100 -> 125 bpm, 3 semitones up), measured in the same run.
namespace
{
constexpr double rate = 44100.0;
constexpr double seconds = 60.0;

// Music-like material, so that the stretcher works as it would on a real loop: a chord with
// partials, a bass line that changes every half second, and a noisy hit every quarter second.
const velmoranth::Sound& source()
{
    static const velmoranth::Sound sound = []
    {
        velmoranth::Sound s;
        s.sampleRate = rate;
        const int n = (int) (seconds * rate);
        s.buffer.setSize (2, n);

        std::mt19937 random (7);
        std::normal_distribution<float> noise (0.0f, 1.0f);
        const double twoPi = juce::MathConstants<double>::twoPi;

        for (int i = 0; i < n; ++i)
        {
            const double t = i / rate;
            const double bass = 55.0 * std::pow (2.0, (double) ((i / 22050) % 5) / 12.0);
            const float hit = noise (random) * (float) std::exp (-std::fmod (t, 0.25) / 0.01);
            const double chord = std::sin (twoPi * 261.63 * t) + 0.5 * std::sin (twoPi * 329.63 * t)
                               + 0.5 * std::sin (twoPi * 392.0 * t) + 0.25 * std::sin (twoPi * 523.25 * t);

            s.buffer.setSample (0, i, (float) (0.15 * chord + 0.3 * std::sin (twoPi * bass * t)) + 0.2f * hit);
            s.buffer.setSample (1, i, (float) (0.15 * chord - 0.3 * std::sin (twoPi * bass * t + 0.3)) + 0.2f * hit);
        }

        return s;
    }();

    return sound;
}

void renderAndCount (benchmark::State& state, const RenderOptions& options)
{
    const auto& sound = source();

    for (auto _ : state)
    {
        auto edit = renderEdit (sound, options);
        benchmark::DoNotOptimize (edit.getReadPointer (0));
    }

    // Seconds of audio rendered per second of wall time.
    state.counters["xRealTime"] = benchmark::Counter (seconds, benchmark::Counter::kIsIterationInvariantRate);
}

void plainCut (benchmark::State& state)
{
    RenderOptions options;
    options.end = seconds;
    renderAndCount (state, options);
}

void stretchedCut (benchmark::State& state)
{
    RenderOptions options;
    options.end = seconds;
    options.soundBpm = 100.0;
    options.targetBpm = 125.0;
    options.semitones = 3.0;
    renderAndCount (state, options);
}

BENCHMARK (plainCut)->Name ("EditRender/plainCut60sStereo")->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (stretchedCut)->Name ("EditRender/stretched100to125bpmPlus3st60sStereo")->Unit (benchmark::kSecond)->UseRealTime()->Iterations (3);

// Prints as the console does, and at the end how much slower the stretched render is.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter (OO_Tabular) {}

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && ! run.error_occurred && run.counters.count ("xRealTime") > 0)
                speeds[run.benchmark_name()] = run.counters.at ("xRealTime").value;
    }

    void printSummary()
    {
        double plainSpeed = 0.0, stretchedSpeed = 0.0;

        for (const auto& [name, speed] : speeds)
        {
            if (name.rfind ("EditRender/plainCut", 0) == 0)
                plainSpeed = speed;
            else if (name.rfind ("EditRender/stretched", 0) == 0)
                stretchedSpeed = speed;
        }

        if (plainSpeed > 0.0 && stretchedSpeed > 0.0)
            GetOutputStream() << "\nplain cut: " << juce::roundToInt (plainSpeed) << "x real time; stretched render: "
                              << juce::String (stretchedSpeed, 1) << "x real time; plain / stretched: "
                              << juce::roundToInt (plainSpeed / stretchedSpeed) << std::endl;
    }

private:
    std::map<std::string, double> speeds;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    juce::MessageManager::getInstance();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSummary();
    benchmark::Shutdown();

    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return 0;
}

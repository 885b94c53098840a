#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace benchrun
{
// How every benchmark is run. Options given in code override Google Benchmark's flags, so they
// are set only where the command line says nothing: a plain run then gives medians over
// repetitions, and --benchmark_repetitions and the aggregate flags still work.
struct Settings
{
    int repetitions = 0;         // 0: left to the command line
    bool aggregatesOnly = false; // false: left to the command line
    bool interleave = false;     // whether to add the flag that shuffles repetitions
    bool summaryToStderr = false;

    static constexpr int defaultRepetitions = 9;

    // Reads argv before benchmark::Initialize takes the flags out of it.
    static Settings fromCommandLine (int argc, char** argv);

    // argv with the defaults that only exist as flags added. Repetitions of different benchmarks
    // are interleaved by default, so that a slow spell of a shared machine falls on all of them
    // alike and the ratios between them stay fair.
    std::vector<char*> arguments (int argc, char** argv) const;
    void apply (benchmark::internal::Benchmark& b) const;
};

// Values kept once per repetition, for the summary printed after the run. Each benchmark runs a
// fixed number of iterations, so Google Benchmark calls it exactly once per repetition.
void record (const std::string& key, double value);
std::vector<double> values (const std::string& key);
std::optional<double> median (const std::string& key);
std::optional<double> maximum (const std::string& key);

// "12.3 %" or "-" for a missing value.
std::string percent (const std::optional<double>& fraction, int decimals = 2);
std::string number (const std::optional<double>& value, int decimals = 2);
} // namespace benchrun

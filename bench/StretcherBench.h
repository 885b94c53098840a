#pragma once

#include "BenchRun.h"

#include <cstdio>

// The TimeStretcher adapter on its own, once for each engine it offers.
void registerStretcherBenchmarks (const benchrun::Settings& settings);
void printStretcherSummary (std::FILE* out);

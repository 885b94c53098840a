#pragma once

#include "BenchRun.h"

#include <cstdio>

// The sampler with all 24 voices sounding and the clip player with 64 piano voices sounding.
void registerInstrumentBenchmarks (const benchrun::Settings& settings);
void printInstrumentSummary (std::FILE* out);

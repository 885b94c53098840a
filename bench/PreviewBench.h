#pragma once

#include "BenchRun.h"

#include <cstdio>

// VelmoranthProcessor::processBlock with a stereo preview playing, plain and stretched.
void registerPreviewBenchmarks (const benchrun::Settings& settings);
void printPreviewSummary (std::FILE* out);

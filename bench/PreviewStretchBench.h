#pragma once

#include "BenchRun.h"

#include <cstdio>

// The preview's stretcher configuration against the one it replaced, measured side by side: CPU
// per second of output and a quality figure at +3, +12 and -12 semitones; the JUCE resamplers it
// could use; and the worst audio block over a thousand paced starts and seeks, with the priming
// on its own thread and, for reference, inside the block as before.
void registerPreviewStretchBenchmarks (const benchrun::Settings& settings);
void printPreviewStretchSummary (std::FILE* out);

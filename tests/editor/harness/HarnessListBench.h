#pragma once

#include <juce_core/juce_core.h>

// Runs the list benchmark's built page (bench/page) from the folder in the real web view and
// prints its checks and figures; answers the exit code (the checks only, never the speed).
// Threading: message thread.
int runListBench (const juce::File& folder);

#pragma once

#include <juce_core/juce_core.h>

// Counts and prints the harness's checks, one line each, and the closing "N passed, N failed".
// Threading: message thread.
class HarnessReport final
{
public:
    // Returns passed, so that a check can guard the ones that depend on it.
    bool check (const juce::String& name, bool passed, const juce::String& detail = {});
    void section (const juce::String& title);
    void printSummary() const;
    int getNumFailed() const noexcept { return failed; }

private:
    int passed = 0;
    int failed = 0;
};

/*
 * Prints each check as it is made and keeps the two tallies that the summary reads; every line is
 * flushed, so it survives a later crash.
 */
#include "HarnessReport.h"

#include <iostream>

bool HarnessReport::check (const juce::String& name, bool ok, const juce::String& detail)
{
    ++(ok ? passed : failed);
    std::cout << (ok ? "  ok    " : "  FAIL  ") << name;

    if (! ok && detail.isNotEmpty())
        std::cout << ": " << detail;

    std::cout << std::endl;
    return ok;
}

void HarnessReport::section (const juce::String& title)
{
    std::cout << title << std::endl;
}

void HarnessReport::printSummary() const
{
    std::cout << passed << " passed, " << failed << " failed" << std::endl;
}

#pragma once

#include <juce_core/juce_core.h>

namespace velmoranth
{

// Turns a name from server data into a file or folder name: no characters a file name cannot
// hold, no leading dots, no trailing dots or blanks, at most 120 characters and 240 bytes of UTF-8
// (cut between characters); the fallback when nothing is left. Threading: any thread.
juce::String safeFileName (const juce::String& text, const juce::String& fallback);

} // namespace velmoranth

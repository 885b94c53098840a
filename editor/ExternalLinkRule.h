#pragma once

#include <juce_core/juce_core.h>

// The rule for links that the page may open in the default browser, apart from the editor's
// window rules so that it can be checked without a window.
// Threading: any thread (no state).
namespace EditorRules
{
constexpr int maxExternalUrlLength = 4096;

// The links that may leave for the default browser: mailto and magnet links, and https links
// whose host holds a dot and no at sign; nothing longer than 4096 characters, and nothing holding
// a blank, a tab, a line break, a backslash, a double quote or an angle bracket.
bool isAllowedExternalUrl (const juce::String& link);
} // namespace EditorRules

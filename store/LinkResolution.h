#pragma once

#include <juce_core/juce_core.h>

namespace velmoranth
{

// The absolute link that a reference (such as a redirect's Location) names when read against the
// link it came from, as a browser reads it: "//host/x", "/x", "x", "../x" and "?q" forms, dot
// segments removed. Fragments are dropped, since they are never requested. No character is decoded
// or encoded. Threading: any thread; nothing here keeps state.
juce::String resolveLink (const juce::String& base, const juce::String& reference);

} // namespace velmoranth

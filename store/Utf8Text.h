#pragma once

#include <juce_core/juce_core.h>

namespace velmoranth
{

// Text from bytes that should be UTF-8 but come from outside (a file, a host's saved state): up to
// the first zero byte, every byte that does not begin a valid character (a stray continuation
// byte, a cut or overlong sequence, a surrogate, a code point past 0x10ffff) becomes U+FFFD.
// juce::String takes invalid UTF-8 as it stands, and then counts its own bytes differently from
// what it holds, so that copies by that count read past the text.
// Threading: any thread (no state).
juce::String textFromUtf8 (const char* data, size_t size);

} // namespace velmoranth

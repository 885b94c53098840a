#pragma once

#include <juce_core/juce_core.h>

namespace velmoranth
{

// The device id derived from the machine: "hw-" and 32 lower-case hexadecimal digits, or empty when
// the machine gives no identifier. The same machine and build settings always give the same text.
// Threading: any thread; nothing here keeps state.
juce::String machineDeviceId();

// 64-bit FNV-1a over the low byte of each character's code point.
juce::uint64 fnv1a64 (const juce::String& text);

} // namespace velmoranth

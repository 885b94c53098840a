#pragma once

#include <juce_core/juce_core.h>

namespace velmoranth
{

// The keystream that scrambles cached previews: xorshift64* words, used lowest byte first; applying
// it twice from the same seed restores the data.
// Threading: one thread at a time per instance.
class PreviewScrambler final
{
public:
    explicit PreviewScrambler (juce::uint64 seed);

    // XORs the bytes in place with the next count bytes of the keystream.
    void apply (void* data, size_t count);

    // Used in place of a seed of 0, which would keep xorshift at 0 for ever.
    static juce::uint64 getDefaultSeed();

private:
    void nextWord();

    juce::uint64 state;
    juce::uint64 word = 0;
    juce::uint32 used = 8;
};

} // namespace velmoranth

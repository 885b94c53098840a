/*
 * XORs data in place with a keystream made from the seed, eight bytes per nextWord call. The
 * position in the current word survives between apply calls, so data may come in pieces of any
 * size, provided they keep their order.
 */
#include "store/PreviewScrambler.h"

#include <cstring>

namespace velmoranth
{

PreviewScrambler::PreviewScrambler (juce::uint64 seed)
    : state (seed != 0 ? seed : getDefaultSeed())
{
}

juce::uint64 PreviewScrambler::getDefaultSeed()
{
    return static_cast<juce::uint64> (VELMORANTH_PREVIEW_DEFAULT_SEED);
}

void PreviewScrambler::nextWord()
{
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    word = state * 0x2545F4914F6CDD1DULL;
    used = 0;
}

void PreviewScrambler::apply (void* data, size_t count)
{
    auto* bytes = static_cast<juce::uint8*> (data);
    size_t i = 0;

    // Finish the current word, then whole words at a time, then the tail byte by byte.
    while (i < count && used < 8)
        bytes[i++] ^= static_cast<juce::uint8> (word >> (8 * used++));

   #if JUCE_LITTLE_ENDIAN
    // In little-endian memory the word's lowest byte comes first, so this gives the same bytes as
    // the loop below.
    for (; i + 8 <= count; i += 8)
    {
        nextWord();
        juce::uint64 chunk;
        std::memcpy (&chunk, bytes + i, 8);
        chunk ^= word;
        std::memcpy (bytes + i, &chunk, 8);
        used = 8;
    }
   #endif

    while (i < count)
    {
        if (used == 8)
            nextWord();

        bytes[i++] ^= static_cast<juce::uint8> (word >> (8 * used++));
    }
}

} // namespace velmoranth

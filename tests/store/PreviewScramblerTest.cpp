/*
 * Pins down the byte stream that PreviewScrambler XORs onto data, because cache files written
 * earlier can only be read while that stream stays the same. The first test works out the
 * generator by hand, and the others compare whole runs with different seeds and chunk sizes.
 */
#include "store/PreviewScrambler.h"

#include <gtest/gtest.h>
#include <vector>

using velmoranth::PreviewScrambler;

namespace
{
std::vector<juce::uint8> sample (size_t count)
{
    std::vector<juce::uint8> bytes (count);
    juce::Random random (1234);

    for (auto& b : bytes)
        b = static_cast<juce::uint8> (random.nextInt (256));

    return bytes;
}

// Works on its own copy and passes it on in pieces through one scrambler, which has to remember
// its place in the stream between calls. The last piece may be shorter: 200003 bytes in chunks of
// 65536 end with one of 3395.
std::vector<juce::uint8> scrambled (juce::uint64 seed, std::vector<juce::uint8> bytes, size_t chunk)
{
    PreviewScrambler scrambler (seed);

    for (size_t i = 0; i < bytes.size(); i += chunk)
        scrambler.apply (bytes.data() + i, std::min (chunk, bytes.size() - i));

    return bytes;
}
} // namespace

TEST (PreviewScrambler, FirstBytesAreTheFirstXorshiftWordLowestByteFirst)
{
    const juce::uint64 seed = 0x0123456789ABCDEFULL;
    auto state = seed;
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    const juce::uint64 word = state * 0x2545F4914F6CDD1DULL;

    // XOR with zero leaves the stream itself. Nine bytes reach just past the first eight-byte
    // word, so the last one must be the lowest byte of the second word.
    std::vector<juce::uint8> zeros (9, 0);
    PreviewScrambler (seed).apply (zeros.data(), zeros.size());

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (zeros[(size_t) i], static_cast<juce::uint8> (word >> (8 * i))) << i;

    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    EXPECT_EQ (zeros[8], static_cast<juce::uint8> (state * 0x2545F4914F6CDD1DULL));
}

TEST (PreviewScrambler, SeedZeroIsTheDefaultSeed)
{
    EXPECT_NE (PreviewScrambler::getDefaultSeed(), 0u);
    const auto data = sample (1000);
    EXPECT_EQ (scrambled (0, data, data.size()), scrambled (PreviewScrambler::getDefaultSeed(), data, data.size()));
    EXPECT_NE (scrambled (0, data, data.size()), data);
}

TEST (PreviewScrambler, ChunksGiveTheSameStreamAndTwiceRestores)
{
    const auto data = sample (200003);
    const auto whole = scrambled (42, data, data.size());

    // 1, 3 and 7 stop in the middle of a stream word, 8 stops exactly between two words.
    for (const size_t chunk : { 1, 3, 7, 8, 65536 })
        EXPECT_EQ (scrambled (42, data, chunk), whole) << chunk;

    EXPECT_NE (whole, data);
    EXPECT_EQ (scrambled (42, whole, 7), data);
    EXPECT_NE (scrambled (43, data, data.size()), whole);
}

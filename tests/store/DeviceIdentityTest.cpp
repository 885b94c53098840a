/*
 * Checks the 64-bit FNV-1a hash and the device id built from two salted hashes of the machine's
 * identifiers. The id test rebuilds the expected text from the same identifiers and salts, then
 * compares it with machineDeviceId.
 */
#include "StoreTestSupport.h"
#include "store/DeviceIdentity.h"

#include <cinttypes>
#include <cstring>
#include <regex>

using namespace storetest;

TEST (DeviceIdentity, Fnv1a64)
{
    constexpr juce::uint64 basis = 0xcbf29ce484222325ull, prime = 0x100000001b3ull;

    // A round is xor, then multiply by the prime. The empty text runs no round and gives the basis
    // itself.
    const struct { juce::String text; juce::uint64 hash; } cases[] = {
        { "", basis },
        { "a", 0xaf63dc4c8601ec8cull },
        { "foobar", 0x85944171f73967e8ull },
        // Only the low byte of a code point counts, not its UTF-8 bytes.
        { juce::String::charToString (static_cast<juce::juce_wchar> (0xe9)), (basis ^ 0xe9) * prime },
        { juce::String::charToString (static_cast<juce::juce_wchar> (0x20ac)), (basis ^ 0xac) * prime },
    };

    for (const auto& c : cases)
        EXPECT_EQ (velmoranth::fnv1a64 (c.text), c.hash) << c.text;
}

TEST (DeviceIdentity, SaltsAreTwentyOneCharacters)
{
    // The salts go into the hash, so a lost or added character would change the id of a machine.
    EXPECT_EQ (std::strlen (VELMORANTH_DEVICE_ID_SALT_FIRST), 21u);
    EXPECT_EQ (std::strlen (VELMORANTH_DEVICE_ID_SALT_SECOND), 21u);
}

TEST (DeviceIdentity, MachineIdIsTheSaltedHashOfTheMachineIdentifiers)
{
    using Flags = juce::SystemStats::MachineIdFlags;
    auto ids = juce::SystemStats::getMachineIdentifiers (Flags::uniqueId);

    // The file system's identifier is used only when the machine gives no unique one.
    if (ids.isEmpty())
        ids = juce::SystemStats::getMachineIdentifiers (Flags::fileSystemId);

    const auto joined = ids.joinIntoString ("|").trim();
    ASSERT_TRUE (joined.isNotEmpty()) << "this machine gives no identifier";

    char expected[64] {};
    // The salt stands before the text in one hash and after it in the other. Two zero-padded
    // groups of 16 digits follow "hw-".
    std::snprintf (expected, sizeof (expected), "hw-%016" PRIx64 "%016" PRIx64,
                   static_cast<std::uint64_t> (velmoranth::fnv1a64 (VELMORANTH_DEVICE_ID_SALT_FIRST + joined)),
                   static_cast<std::uint64_t> (velmoranth::fnv1a64 (joined + VELMORANTH_DEVICE_ID_SALT_SECOND)));

    const auto id = velmoranth::machineDeviceId();
    EXPECT_EQ (id, juce::String (expected));
    EXPECT_TRUE (std::regex_match (id.toStdString(), std::regex ("hw-[0-9a-f]{32}"))) << id;
    EXPECT_EQ (velmoranth::machineDeviceId(), id);
}

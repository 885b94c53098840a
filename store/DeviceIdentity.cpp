/*
 * Hashes the machine's identifiers twice with differently placed salts and joins both results into
 * one device id. CloudStore::previewSeed uses the same hash, so a change to fnv1a64 alters the
 * keystream of cached previews as well as the device ids.
 */
#include "store/DeviceIdentity.h"

// The two salts are build settings (see cmake/Store.cmake): a change of either changes every
// "hw-" device id.
#if ! defined (VELMORANTH_DEVICE_ID_SALT_FIRST) || ! defined (VELMORANTH_DEVICE_ID_SALT_SECOND)
 #error "the device-id salts are set by the build"
#endif

namespace velmoranth
{

namespace
{
    // Padding restores the leading zeros that toHexString drops, so 0xab still fills 16 digits.
    juce::String sixteenHexDigits (juce::uint64 value)
    {
        return juce::String::toHexString (value).paddedLeft ('0', 16);
    }
}

juce::String machineDeviceId()
{
    using Flags = juce::SystemStats::MachineIdFlags;
    auto ids = juce::SystemStats::getMachineIdentifiers (Flags::uniqueId);

    if (ids.isEmpty())
        ids = juce::SystemStats::getMachineIdentifiers (Flags::fileSystemId);

    const auto joined = ids.joinIntoString ("|").trim();

    if (joined.isEmpty())
        return {};

    const auto first = fnv1a64 (VELMORANTH_DEVICE_ID_SALT_FIRST + joined);
    const auto second = fnv1a64 (joined + VELMORANTH_DEVICE_ID_SALT_SECOND);
    return "hw-" + sixteenHexDigits (first) + sixteenHexDigits (second);
}

juce::uint64 fnv1a64 (const juce::String& text)
{
    juce::uint64 hash = 0xcbf29ce484222325ull;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        // The mask drops the higher bits of a code point: U+0141 hashes like "A" (0x41).
        hash ^= static_cast<juce::uint64> (static_cast<juce::uint32> (p.getAndAdvance()) & 0xffu);
        hash *= 0x100000001b3ull;
    }

    return hash;
}

} // namespace velmoranth

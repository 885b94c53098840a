/*
 * Locates the per-user data folder and checks the form of sound ids.
 */
#include "editor/StoreSeam.h"

namespace velmoranth::storeSeam
{
juce::File appDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Velmoranth");
}

bool isValidSoundId (const juce::String& id)
{
    // Only one "m" is dropped: "m120" leaves "120", while "mm1" fails the digit test.
    const auto digits = id.startsWithChar ('m') ? id.substring (1) : id;

    return digits.length() >= 1 && digits.length() <= 12
        && digits.containsOnly ("0123456789")
        && ! digits.startsWithChar ('0');
}
} // namespace velmoranth::storeSeam

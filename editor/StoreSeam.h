#pragma once

#include <juce_core/juce_core.h>

// Stand-ins for two things the cloud store owns, so that the editor works before the store is in
// the tree. When it lands, each call site switches to the store's own function and this file goes:
// storeSeam::appDataFolder becomes velmoranth::appDataFolder and storeSeam::isValidSoundId becomes
// velmoranth::CloudStore::isValidSoundId.
// Threading: any thread; no state.
namespace velmoranth::storeSeam
{
// The per-user data folder: the user's application-data folder, child "Velmoranth". Worked out
// anew on every call and never created here.
juce::File appDataFolder();

// The sound-id rule: an optional leading lower-case "m", then one to twelve decimal digits, the
// first not "0".
bool isValidSoundId (const juce::String& id);
} // namespace velmoranth::storeSeam

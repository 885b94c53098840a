#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <optional>

namespace velmoranth
{

// The platform's protected store of the sign-in token: one item of the current user that belongs
// to the program, whose secret is the whole token. Each platform gives one backend, made by
// createForPlatform. Threading: any thread; a call blocks while the platform answers.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // The stored secret; nothing when there is no item or the store cannot be reached.
    virtual std::optional<juce::String> read() = 0;

    // Creates or replaces the item; false when the store refused or cannot be reached.
    virtual bool write (const juce::String& secret) = 0;

    // Deletes the item; true when none is left, also when there was none.
    virtual bool remove() = 0;

    static std::unique_ptr<CredentialStore> createForPlatform();
};

} // namespace velmoranth

#pragma once

#include "store/CredentialStore.h"

namespace velmoranth
{

// The credential on Linux: one item of the user's Secret Service (gnome-keyring, KWallet and so
// on, through libsecret) under the program's own schema. Threading: any thread; the calls are
// synchronous D-Bus round trips.
class SecretServiceCredentialStore final : public CredentialStore
{
public:
    SecretServiceCredentialStore() = default;

    std::optional<juce::String> read() override;
    bool write (const juce::String& secret) override;
    bool remove() override;

    static constexpr const char* schemaName = "com.velmoranth.Velmoranth.SignIn";
    static constexpr const char* attributeName = "account";
    static constexpr const char* attributeValue = "sign-in token";
    static constexpr const char* label = "Velmoranth sign-in";

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SecretServiceCredentialStore)
};

} // namespace velmoranth

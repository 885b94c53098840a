#include "store/SecretServiceCredentialStore.h"

#include <libsecret/secret.h>

namespace velmoranth
{

namespace
{
    const SecretSchema& schema()
    {
        static const SecretSchema s {
            SecretServiceCredentialStore::schemaName,
            SECRET_SCHEMA_NONE,
            { { SecretServiceCredentialStore::attributeName, SECRET_SCHEMA_ATTRIBUTE_STRING },
              { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING } },
            0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr
        };
        return s;
    }

    // The error text may name the bus but never holds the secret; it is dropped all the same,
    // since the store reports only success or failure.
    bool succeeded (GError* error)
    {
        if (error == nullptr)
            return true;

        g_error_free (error);
        return false;
    }
}

std::optional<juce::String> SecretServiceCredentialStore::read()
{
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync (&schema(), nullptr, &error,
                                                 attributeName, attributeValue, nullptr);

    if (! succeeded (error) || secret == nullptr)
        return std::nullopt;

    const juce::String text { juce::CharPointer_UTF8 (secret) };
    secret_password_free (secret); // wipes the copy libsecret made
    return text;
}

bool SecretServiceCredentialStore::write (const juce::String& secret)
{
    GError* error = nullptr;
    const bool stored = secret_password_store_sync (&schema(), SECRET_COLLECTION_DEFAULT, label,
                                                    secret.toRawUTF8(), nullptr, &error,
                                                    attributeName, attributeValue, nullptr);
    return succeeded (error) && stored;
}

bool SecretServiceCredentialStore::remove()
{
    GError* error = nullptr;
    // False without an error means that there was nothing to delete.
    secret_password_clear_sync (&schema(), nullptr, &error, attributeName, attributeValue, nullptr);
    return succeeded (error);
}

std::unique_ptr<CredentialStore> CredentialStore::createForPlatform()
{
    return std::make_unique<SecretServiceCredentialStore>();
}

} // namespace velmoranth

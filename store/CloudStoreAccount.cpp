// CloudStore: the account file, the sign-in token and the device identity.
#include "store/CloudStore.h"
#include "store/CredentialStore.h"
#include "store/DeviceIdentity.h"
#include "store/StoreFiles.h"

namespace velmoranth
{

namespace
{
    bool isValidInstallId (const juce::String& text)
    {
        return text.length() >= 8 && text.length() <= 64 && text.containsOnly ("0123456789abcdefABCDEF-");
    }
}

void CloudStore::loadAccount()
{
    juce::String fileToken;
    bool fileHadToken = false;
    const auto root = readJsonFile (accountFile());

    if (auto* object = root.getDynamicObject())
    {
        if (const auto id = object->getProperty ("deviceId").toString(); isValidInstallId (id))
            installId = id;

        if (object->hasProperty ("token"))
        {
            fileHadToken = true;

            if (const auto text = object->getProperty ("token").toString(); isValidToken (text))
                fileToken = text;
        }

        if (const auto folder = object->getProperty ("libraryFolder").toString(); isAbsolutePathText (folder))
            libraryFolder = juce::File (folder);
    }

    const auto stored = CredentialStore::createForPlatform()->read();

    if (stored.has_value() && isValidToken (*stored))
        token = *stored;
    else
        token = fileToken;

    if (installId.isEmpty() || fileHadToken)
    {
        const bool newInstallId = installId.isEmpty();

        if (newInstallId)
            installId = juce::Uuid().toDashedString();

        // An older file's token leaves the file only once the credential store holds it, so that
        // it is not lost when the store cannot be reached.
        tokenInFile = ! storeCredential() && token.isNotEmpty() && token == fileToken;

        if (newInstallId || ! tokenInFile)
            writeAccountFile();
    }

    deviceId = machineDeviceId();

    if (deviceId.isEmpty())
        deviceId = "in-" + installId;
}

bool CloudStore::writeAccountFile() const
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty ("version", 1);
    object->setProperty ("deviceId", installId);

    if (libraryFolder.getFullPathName().isNotEmpty())
        object->setProperty ("libraryFolder", libraryFolder.getFullPathName());

    if (tokenInFile)
        object->setProperty ("token", token);

    return writeFileAtomically (accountFile(), juce::JSON::toString (juce::var (object.get())));
}

bool CloudStore::storeCredential() const
{
    auto credentials = CredentialStore::createForPlatform();
    return token.isNotEmpty() ? credentials->write (token) : credentials->remove();
}

bool CloudStore::saveAccount()
{
    // Both steps are always tried; the fields keep their values either way. The credential goes
    // first, so that a token still kept in the file leaves it once the credential store has it.
    const bool credentialStored = storeCredential();

    if (credentialStored)
        tokenInFile = false;

    const bool fileWritten = writeAccountFile();
    return fileWritten && credentialStored;
}

bool CloudStore::isValidToken (const juce::String& text)
{
    return text.length() <= 256
           && text.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.");
}

bool CloudStore::setToken (const juce::String& newToken)
{
    if (! isValidToken (newToken))
        return false;

    // A new token (or signing out) replaces the one that an older file kept in the clear.
    if (newToken != token)
        tokenInFile = false;

    token = newToken;
    return saveAccount();
}

juce::String CloudStore::getDeviceId() const
{
    return deviceId;
}

juce::String CloudStore::getToken() const
{
    return token;
}

} // namespace velmoranth

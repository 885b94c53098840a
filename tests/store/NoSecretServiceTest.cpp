// Run with no Secret Service reachable (VELMORANTH_SECRET_SERVICE=none): every credential call
// fails, and the token must still never reach a file or the log.
#include "StoreTestSupport.h"
#include "store/CredentialStore.h"
#include "store/StoreFiles.h"

using namespace storetest;
using velmoranth::CloudStoreTestAccess;

namespace
{
// Unlike a fixture that holds one store, this one leaves it to each test to create them, so that a
// test can end one store and see what the next one finds on disk.
class NoSecretService : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        auto credentials = velmoranth::CredentialStore::createForPlatform();
        // A fatal failure in SetUp keeps googletest from running the test body, so with a
        // reachable service no test goes on to write its tokens there.
        ASSERT_FALSE (credentials->write ("probe")) << "a Secret Service is reachable; run with VELMORANTH_SECRET_SERVICE=none";
    }

    // True when no file under HOME holds the text.
    bool noFileHolds (const juce::String& text) const
    {
        // Reads each listed file again as text and looks for the plain characters, so a token
        // stored in an encoded form would not be noticed.
        for (const auto& path : listFiles (homeFolder()))
            if (juce::File (path).loadFileAsString().contains (text))
                return false;

        return true;
    }

    bool noLogLineHolds (const juce::String& text) const
    {
        return ! log->contains (text);
    }
};
} // namespace

TEST_F (NoSecretService, CredentialCallsFail)
{
    auto credentials = velmoranth::CredentialStore::createForPlatform();
    // A failed read gives an empty optional, not an empty string.
    EXPECT_FALSE (credentials->read().has_value());
    EXPECT_FALSE (credentials->write ("abc"));
    EXPECT_FALSE (credentials->remove());
}

TEST_F (NoSecretService, SetTokenAnswersFalseAndKeepsTheTokenForThisRunOnly)
{
    const juce::String token = "secret-Token_0123456789.abc";
    {
        // The scope ends this store before the files are searched and the next store is made, so
        // whatever is found later can only come from disk.
        const auto store = CloudStoreTestAccess::createSeparate();
        // False says that the token was not stored for good. It is still in use, as the next line
        // shows.
        EXPECT_FALSE (store->setToken (token));
        EXPECT_EQ (store->getToken(), token);
        // An empty token signs out. That also answers false, because the credential store cannot
        // remove anything, but the token in memory is gone all the same.
        EXPECT_FALSE (store->setToken (""));
        EXPECT_EQ (store->getToken(), "");
        // Set once more so that the store still holds a token when it is destroyed, which covers a
        // write at that moment too.
        EXPECT_FALSE (store->setToken (token));
    }

    // Makes sure that there is at least one file to search; in an empty home folder the next check
    // would prove nothing.
    EXPECT_TRUE (velmoranth::accountFile().existsAsFile());
    EXPECT_TRUE (noFileHolds (token));
    EXPECT_TRUE (noLogLineHolds (token));
    EXPECT_EQ (CloudStoreTestAccess::createSeparate()->getToken(), "");
}

TEST_F (NoSecretService, FirstRunStillWritesTheAccountFile)
{
    const auto store = CloudStoreTestAccess::createSeparate();
    const auto account = velmoranth::readJsonFile (velmoranth::accountFile());
    EXPECT_EQ (account["deviceId"].toString(), CloudStoreTestAccess::getInstallId (*store));
}

TEST_F (NoSecretService, TokenOfAnOlderFileStaysInItUntilTheCredentialStoreTakesIt)
{
    // The id here is accepted as it stands, so there is no reason to rewrite the file and its text
    // must stay the same to the last character. The test further down covers files that need a new
    // id.
    const juce::String text = "{\"version\": 1, \"deviceId\": \"ABCDEF12\", \"token\": \"old-token\"}";
    makeFile (velmoranth::accountFile(), text);

    const auto store = CloudStoreTestAccess::createSeparate();
    EXPECT_EQ (store->getToken(), "old-token");
    EXPECT_EQ (velmoranth::accountFile().loadFileAsString(), text);
    EXPECT_TRUE (noLogLineHolds ("old-token"));
}

TEST_F (NoSecretService, ChoosingAFolderNeedsNoCredentialStore)
{
    const auto folder = homeFolder().getChildFile ("Chosen");
    const auto store = CloudStoreTestAccess::createSeparate();
    EXPECT_TRUE (store->setLibraryFolder (folder));
    EXPECT_EQ (store->getLibraryFolder(), folder);
    EXPECT_EQ (velmoranth::readJsonFile (velmoranth::accountFile())["libraryFolder"].toString(), folder.getFullPathName());

    // Also while a sign-in lives only in memory; the token still reaches no file.
    const juce::String token = "memory-only-token";
    EXPECT_FALSE (store->setToken (token));
    // Choosing the default takes the property out of the account file again, so this is a second
    // save, now made while a token is held in memory.
    EXPECT_TRUE (store->setLibraryFolder (velmoranth::CloudStore::getDefaultLibraryFolder()));
    EXPECT_FALSE (velmoranth::readJsonFile (velmoranth::accountFile()).hasProperty ("libraryFolder"));
    EXPECT_TRUE (noFileHolds (token));
}

TEST_F (NoSecretService, TokenOfAnOlderFileWithoutAnInstallIdIsKeptUntilTheCredentialStoreTakesIt)
{
    // One text has no id and the other has one that is not accepted. Both make the store save a
    // new id, and that save has to carry the old token along.
    const juce::String fileTexts[] = {
        "{\"version\": 1, \"token\": \"old-token\"}",
        "{\"version\": 1, \"deviceId\": \"not-hex\", \"token\": \"old-token\"}",
    };

    for (const auto& text : fileTexts)
    {
        SCOPED_TRACE (text);
        // Replaces the whole file, so the second pass starts without the id and the folder that
        // the first pass saved.
        makeFile (velmoranth::accountFile(), text);

        juce::String firstInstallId;
        {
            const auto first = CloudStoreTestAccess::createSeparate();
            EXPECT_EQ (first->getToken(), "old-token");
            // Copied out because the store ends with this scope; the second store must then read
            // the same id from the file.
            firstInstallId = CloudStoreTestAccess::getInstallId (*first);
        }

        // The new install id is saved beside the token, and a second store finds both.
        const auto second = CloudStoreTestAccess::createSeparate();
        EXPECT_EQ (second->getToken(), "old-token");
        EXPECT_EQ (CloudStoreTestAccess::getInstallId (*second), firstInstallId);

        // Saving the account for another reason keeps it too.
        EXPECT_TRUE (second->setLibraryFolder (homeFolder().getChildFile ("Chosen")));
        EXPECT_EQ (CloudStoreTestAccess::createSeparate()->getToken(), "old-token");
        EXPECT_TRUE (noLogLineHolds ("old-token"));
    }

    // Signing out removes it from the file although the credential store still cannot be reached.
    {
        const auto store = CloudStoreTestAccess::createSeparate();
        EXPECT_FALSE (store->setToken (""));
    }

    EXPECT_TRUE (noFileHolds ("old-token"));
    // A new store would pick the token up again if the file still held it, as the stores in the
    // loop did.
    EXPECT_EQ (CloudStoreTestAccess::createSeparate()->getToken(), "");
}

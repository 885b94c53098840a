/*
 * Checks how a store object reads and writes the account file, and how the token is kept in the
 * credential store instead. Most tests first put a file or a credential in place, then create a
 * separate store and compare its getters with what is on disk and in the credential store. That
 * order matters, because creating a store is enough to write the file. The credential outlives a
 * store object, so it is cleared before each test and set again for each migration case.
 */
#include "StoreTestSupport.h"
#include "store/CredentialStore.h"
#include "store/DeviceIdentity.h"
#include "store/StoreFiles.h"

#include <regex>

using namespace storetest;
using velmoranth::CloudStoreTestAccess;

namespace
{
class AccountFileTest : public StoreTest
{
protected:
    static void writeAccount (const juce::String& text) { makeFile (velmoranth::accountFile(), text); }
    static juce::var readAccount() { return velmoranth::readJsonFile (velmoranth::accountFile()); }
    // Makes a new CredentialStore for each call, so the value cannot come from a field of the
    // object that wrote it. An empty optional means that nothing is stored.
    static std::optional<juce::String> credential() { return velmoranth::CredentialStore::createForPlatform()->read(); }

    void SetUp() override
    {
        // The base set-up comes first. A failed assertion after it makes GoogleTest skip the test
        // body. The removal must also succeed when nothing is stored, as the first migration case
        // removes again straight away.
        StoreTest::SetUp();
        // These tests need the Secret Service of tests/with-secret-service.sh.
        ASSERT_TRUE (velmoranth::CredentialStore::createForPlatform()->remove()) << "no Secret Service reachable";
    }
};

// Matches the whole text: 32 lower-case hex digits and 4 dashes, 36 characters. A kept id such as
// "ABCDEF12" therefore cannot pass for a new one.
bool isNewInstallId (const juce::String& id)
{
    return std::regex_match (id.toStdString(), std::regex ("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
}

// Keeps the object's own key order, so the comparisons check the order as well as the set of keys.
// Anything but an object gives an empty list.
juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;

    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.add (p.name.toString());

    return keys;
}
} // namespace

TEST_F (AccountFileTest, FirstRunWritesANewInstallIdAndNothingElse)
{
    ASSERT_FALSE (velmoranth::appDataFolder().exists());
    const auto store = CloudStoreTestAccess::createSeparate();

    const auto account = readAccount();
    EXPECT_EQ (keysOf (account), juce::StringArray ("version", "deviceId"));
    // The type is checked apart from the value, because a text "1" would also cast to 1.
    EXPECT_TRUE (account["version"].isInt());
    EXPECT_EQ (static_cast<int> (account["version"]), 1);

    const auto id = account["deviceId"].toString();
    EXPECT_EQ (id.length(), 36);
    EXPECT_TRUE (isNewInstallId (id)) << id;
    EXPECT_EQ (CloudStoreTestAccess::getInstallId (*store), id);

    // Multi-line, CR LF, as JUCE writes it; no byte-order mark.
    const auto text = velmoranth::accountFile().loadFileAsString();
    // Parsing the file and formatting it again must give the same characters, which pins the
    // layout.
    EXPECT_EQ (text, juce::JSON::toString (account));
    EXPECT_TRUE (text.contains ("\r\n"));
    // Loading as a string strips a byte-order mark, so only the raw bytes can show one.
    EXPECT_EQ (bytesOf (velmoranth::accountFile()), bytesOf (text));
    EXPECT_FALSE (credential().has_value());
}

TEST_F (AccountFileTest, InstallIdRule)
{
    // A null installId means that a new id is expected. Seven characters are too few where eight
    // pass, and the longer run of a's is refused. Hex digits in either case and dashes are kept; a
    // "g" or a blank is not.
    const struct { const char* json; const char* installId; } cases[] = {
        // kept as read
        { "\"ABCDEF12\"", "ABCDEF12" },
        { "\"0123abcd-ef\"", "0123abcd-ef" },
        { "\"--------\"", "--------" },
        { "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" },
        { "12345678", "12345678" }, // a number is read as its digits
        // replaced by a new one
        { "\"abcdef1\"", nullptr },
        { "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"", nullptr },
        { "\"abcdefg1\"", nullptr },
        { "\"abcd ef12\"", nullptr },
        { "\"\"", nullptr },
        { "null", nullptr },
        { "[\"ABCDEF12\"]", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        // The JSON goes in as it stands, with its own quotes, so a case can also be a number, null
        // or an array.
        const auto text = juce::String ("{\"version\": 1, \"deviceId\": ") + c.json + "}";
        writeAccount (text);

        const auto store = CloudStoreTestAccess::createSeparate();
        const auto installId = CloudStoreTestAccess::getInstallId (*store);

        if (c.installId != nullptr)
        {
            EXPECT_EQ (installId, juce::String (c.installId));
            EXPECT_EQ (velmoranth::accountFile().loadFileAsString(), text); // not rewritten
        }
        else
        {
            EXPECT_TRUE (isNewInstallId (installId)) << installId;
            // The new id must reach the file too, or the next store would make another.
            EXPECT_EQ (readAccount()["deviceId"].toString(), installId);
        }
    }
}

TEST_F (AccountFileTest, AFileThatIsNotAnObjectCountsAsNone)
{
    // The last text holds a good id but lacks its closing brace, so nothing may be rescued from
    // it. "[1, 2]" parses, but is not an object.
    for (const auto* text : { "", "not json", "[1, 2]", "\"text\"", "{\"deviceId\": \"ABCDEF12\"" })
    {
        SCOPED_TRACE (text);
        writeAccount (juce::String (text) + "\r\n");
        const auto store = CloudStoreTestAccess::createSeparate();
        EXPECT_TRUE (isNewInstallId (CloudStoreTestAccess::getInstallId (*store)));
        EXPECT_EQ (keysOf (readAccount()), juce::StringArray ("version", "deviceId"));
    }
}

TEST_F (AccountFileTest, AFolderInPlaceOfTheFileGivesAnInstallIdForThisRunOnly)
{
    // A file below the account path turns that path into a folder with something in it, so writing
    // the account file fails.
    makeFile (velmoranth::accountFile().getChildFile ("blocker"));
    const auto store = CloudStoreTestAccess::createSeparate();

    EXPECT_TRUE (isNewInstallId (CloudStoreTestAccess::getInstallId (*store)));
    EXPECT_TRUE (velmoranth::accountFile().isDirectory());
    EXPECT_TRUE (log->contains ("Velmoranth: failed to write " + velmoranth::accountFile().getFullPathName()));
}

TEST_F (AccountFileTest, LibraryFolderRule)
{
    const auto defaultFolder = velmoranth::CloudStore::getDefaultLibraryFolder();

    // Absolute paths in Unix or Windows form are taken. "D:" passes but "D:Samples" does not, as
    // it depends on the drive's current folder.
    const struct { const char* path; bool taken; } cases[] = {
        { "/srv/samples/Library", true },
        { "/", true },
        { "\\\\server\\share\\Library", true },
        { "D:", true },
        { "D:\\Samples", true },
        { "relative/Library", false },
        { "Library", false },
        { "", false },
        { "D:Samples", false },
        { "~/Library", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        // The inner toString quotes the path and escapes its backslashes: D:\Samples is written as
        // "D:\\Samples". The outer parse and toString give the whole object JUCE's own layout.
        const auto text = juce::JSON::toString (juce::JSON::parse (
            juce::String ("{\"version\": 1, \"deviceId\": \"ABCDEF12\", \"libraryFolder\": ")
            + juce::JSON::toString (juce::var (c.path)) + "}"));
        writeAccount (text);

        const auto store = CloudStoreTestAccess::createSeparate();

        if (c.taken)
            EXPECT_EQ (store->getLibraryFolder(), juce::File (c.path));
        else
            EXPECT_EQ (store->getLibraryFolder(), defaultFolder);

        EXPECT_EQ (velmoranth::accountFile().loadFileAsString(), text); // reading rewrites nothing
    }
}

TEST_F (AccountFileTest, ReadsMultiLineCrLfJsonWithKeysInAnyOrder)
{
    // Neither an unknown key nor a version other than 1 stops the values from being read or causes
    // a rewrite.
    const juce::String text = "{\r\n  \"libraryFolder\": \"/srv/Library\",\r\n  \"other\": [1, 2],\r\n"
                              "  \"deviceId\": \"ABCDEF12-34\",\r\n  \"version\": 7\r\n}\r\n";
    writeAccount (text);
    const auto store = CloudStoreTestAccess::createSeparate();

    EXPECT_EQ (CloudStoreTestAccess::getInstallId (*store), "ABCDEF12-34");
    EXPECT_EQ (store->getLibraryFolder(), juce::File ("/srv/Library"));
    EXPECT_EQ (velmoranth::accountFile().loadFileAsString(), text);
}

TEST_F (AccountFileTest, TokenOfAnOlderFileMovesToTheCredentialStore)
{
    // A null storedBefore means no credential beforehand; token is what the store must report
    // afterwards, empty for none.
    const struct { const char* what; const char* fileToken; const char* storedBefore; const char* token; } cases[] = {
        { "a valid token moves", "abc.DEF-123_x", nullptr, "abc.DEF-123_x" },
        { "a token breaking the rule is dropped", "abc def", nullptr, "" },
        { "an empty token is dropped", "", nullptr, "" },
        { "the stored credential wins", "fromFile", "fromKeyring", "fromKeyring" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto credentials = velmoranth::CredentialStore::createForPlatform();
        // Each case sets the credential itself. Otherwise the token moved by the first case would
        // still be stored and would win in the second.
        ASSERT_TRUE (c.storedBefore != nullptr ? credentials->write (c.storedBefore) : credentials->remove());

        writeAccount (juce::String ("{\"version\": 1, \"deviceId\": \"ABCDEF12\", \"libraryFolder\": \"/srv/L\", \"token\": \"")
                      + c.fileToken + "\"}");
        const auto store = CloudStoreTestAccess::createSeparate();

        EXPECT_EQ (store->getToken(), juce::String (c.token));
        EXPECT_EQ (credential().value_or ("<none>"), juce::String (*c.token != 0 ? c.token : "<none>"));

        // The file is rewritten without the token, keeping the rest.
        const auto account = readAccount();
        EXPECT_EQ (keysOf (account), juce::StringArray ("version", "deviceId", "libraryFolder"));
        EXPECT_EQ (account["deviceId"].toString(), "ABCDEF12");
        EXPECT_EQ (account["libraryFolder"].toString(), "/srv/L");
    }

    // A file without a usable install id gets a new one, and its token moves all the same.
    ASSERT_TRUE (velmoranth::CredentialStore::createForPlatform()->remove());
    // "bad" is too short for an install id, so this one load must both replace the id and move the
    // token.
    writeAccount ("{\"version\": 1, \"deviceId\": \"bad\", \"token\": \"fromOldFile\"}");
    const auto store = CloudStoreTestAccess::createSeparate();
    EXPECT_EQ (store->getToken(), "fromOldFile");
    EXPECT_EQ (credential().value_or ("<none>"), "fromOldFile");
    EXPECT_EQ (keysOf (readAccount()), juce::StringArray ("version", "deviceId"));
    EXPECT_EQ (readAccount()["deviceId"].toString(), CloudStoreTestAccess::getInstallId (*store));
}

TEST_F (AccountFileTest, StoredCredentialIsTheToken)
{
    // The account file gets no token here, so the credential store is the only place it can come
    // from.
    auto credentials = velmoranth::CredentialStore::createForPlatform();

    ASSERT_TRUE (credentials->write ("stored-token"));
    EXPECT_EQ (CloudStoreTestAccess::createSeparate()->getToken(), "stored-token");

    // One that breaks the rule is not taken.
    ASSERT_TRUE (credentials->write ("not a token"));
    EXPECT_EQ (CloudStoreTestAccess::createSeparate()->getToken(), "");
}

TEST_F (AccountFileTest, SetTokenRules)
{
    // Every allowed character once: 26 + 26 + 10 + 3 = 65, well below the limit of 256.
    const auto allowed = juce::String ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.");
    const struct { juce::String text; bool accepted; } cases[] = {
        { allowed, true },
        { juce::String::repeatedString ("t", 256), true },
        { juce::String::repeatedString ("t", 257), false },
        { "has blank", false },
        { "plus+sign", false },
        { "slash/", false },
        { juce::String::fromUTF8 ("caf\xc3\xa9"), false },
        { "", true },
    };

    const auto store = CloudStoreTestAccess::createSeparate();
    // Gives a refused token something to leave intact. The end of the loop sets it again, so each
    // case starts from "previous".
    ASSERT_TRUE (store->setToken ("previous"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substring (0, 40));
        const auto before = store->getToken();

        EXPECT_EQ (store->setToken (c.text), c.accepted);
        EXPECT_EQ (velmoranth::CloudStore::isValidToken (c.text), c.accepted);

        // For 257 t's the call is refused and "previous" stays. The empty text is accepted and
        // signs out, which leaves no credential.
        const auto expected = c.accepted ? c.text : before;
        EXPECT_EQ (store->getToken(), expected);
        EXPECT_EQ (credential().value_or (""), expected); // read back unchanged; none when signed out
        // The line above reads a missing credential as "", so presence needs its own check.
        EXPECT_EQ (credential().has_value(), expected.isNotEmpty());

        // Skipped when signed out, because every string contains the empty one.
        if (expected.isNotEmpty())
            EXPECT_FALSE (velmoranth::accountFile().loadFileAsString().contains (expected));

        ASSERT_TRUE (store->setToken ("previous"));
    }
}

TEST_F (AccountFileTest, DeviceIdIsTheMachineIdElseTheInstallId)
{
    const auto store = CloudStoreTestAccess::createSeparate();
    const auto machine = velmoranth::machineDeviceId();
    // Allows for both kinds of machine: without a machine id, an install id "ABCDEF12" would give
    // "in-ABCDEF12".
    const auto expected = machine.isNotEmpty() ? machine : "in-" + CloudStoreTestAccess::getInstallId (*store);

    EXPECT_EQ (store->getDeviceId(), expected);
    // A second store must agree; in the fallback case that needs the install id to be read back
    // from the file.
    EXPECT_EQ (CloudStoreTestAccess::createSeparate()->getDeviceId(), expected);
}

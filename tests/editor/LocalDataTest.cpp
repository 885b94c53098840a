/*
 * Covers the data the editor keeps on disk for its page: how request paths become names, which
 * cache keys are valid, and how the user data file is checked, written and read back. Saving has
 * two separate steps, isAcceptableUserData for the content and writeUserData for the file, and
 * readUserData applies the size limit again when serving. Tests that touch the disk work in
 * scratch folders of their own. The failure tests also capture the log, since a failed save must
 * report itself once and leave what was there before.
 */
#include "editor/LocalData.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using storetest::bytesOf;
using storetest::LogCapture;

// A fresh folder of the test's own, deleted afterwards.
struct ScratchFolder
{
    // The member initialiser below has already run when this body starts, so the path is set.
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
    // The random part of the name keeps parallel or repeated runs out of each other's folders.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmoranth-local-data-" + juce::Uuid().toString());
};

// A JSON object {"a": "xxx…"} whose UTF-8 form has exactly the given number of bytes.
juce::String objectOfBytes (size_t bytes, juce::juce_wchar filler = 'x')
{
    // The byte count must be at least 9, as the unsigned subtraction would wrap below that. The
    // division rounds down to whole filler characters.
    const auto fillerBytes = juce::CharPointer_UTF8::getBytesRequiredFor (filler);
    const size_t frame = 9; // {"a": ""}
    const auto count = (bytes - frame) / fillerBytes;
    juce::String text;
    // The extra byte is for the closing zero, so the large text is allocated once.
    text.preallocateBytes (bytes + 1);
    text << "{\"a\": \"" << juce::String::repeatedString (juce::String::charToString (filler), (int) count) << "\"}";
    return text;
}
} // namespace

TEST (LocalDataNames, FollowThePrefixAndDropTheQuery)
{
    // Leading slashes and the query are dropped, but escapes stay as they are: cache/a%3Ab is not
    // decoded. An empty name stands both for the bare prefix and for a path outside it.
    const struct { const char* path; const char* name; } rows[] = {
        { "/__vm/user-data", "user-data" },
        { "/__vm/user-data?t=123", "user-data" },
        { "///__vm/ui-state", "ui-state" },
        { "__vm/cache/me", "cache/me" },
        { "/__vm/cache/a%3Ab?t=1", "cache/a%3Ab" },
        { "/__vm/user-data/", "user-data/" },
        { "/__vm/", "" },
        { "/index.html", "" },
        { "/__VM/user-data", "" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (LocalData::nameForPath (row.path), juce::String (row.name)) << row.path;
}

TEST (CacheKeys, FollowTheKeyRule)
{
    const auto longest = juce::String::repeatedString ("a", 64);
    // A key is a string of 1 to 64 characters; capitals, spaces, slashes, percent signs and
    // accented letters are refused. As a%3Ab fails and a:b_c-9 passes, a key taken from a path
    // must be decoded before this check. Numbers, booleans and void values fail for not being
    // strings.
    const struct { juce::var key; bool valid; } rows[] = {
        { "me", true },              { "a:b_c-9", true },         { longest, true },
        { longest + "a", false },    { "", false },               { "Me", false },
        { "a b", false },            { "a/b", false },            { "a%3Ab", false },
        { "caf\xc3\xa9", false },    { 12, false },               { juce::var(), false },
        { true, false },
    };

    for (const auto& row : rows)
        EXPECT_EQ (LocalData::isValidCacheKey (row.key), row.valid) << row.key.toString();
}

TEST (UserDataFile, LivesInTheDataFolder)
{
    // Looks at the path alone; the user's real file is neither read nor written.
    const auto file = LocalData::userDataFile();
    EXPECT_EQ (file.getFileName(), juce::String ("userdata.json"));
    EXPECT_EQ (file.getParentDirectory().getFileName(), juce::String ("Velmoranth"));
}

TEST (UserData, AcceptsJsonObjectsAndArraysOnly)
{
    // Valid JSON is not enough: numbers, strings, true and null are refused at the top level.
    // Whitespace around the object is accepted.
    const struct { const char* text; bool accepted; } rows[] = {
        { "{}", true },                    { "{\"likes\": [1, 2]}", true },     { "[]", true },
        { "  {\"a\": 1}\r\n", true },      { "1", false },                      { "\"text\"", false },
        { "null", false },                 { "true", false },                   { "{", false },
        { "", false },                     { "not json", false },
    };

    for (const auto& row : rows)
        EXPECT_EQ (LocalData::isAcceptableUserData (row.text), row.accepted) << row.text;
}

// The limit counts UTF-8 bytes when saving as when serving, so a text that is saved is always
// read back: a text within the limit in characters but not in bytes is refused.
TEST (UserData, LimitIsCountedInUtf8Bytes)
{
    const auto limit = (size_t) LocalData::maxUserDataBytes;
    EXPECT_TRUE (LocalData::isAcceptableUserData (objectOfBytes (limit)));
    EXPECT_FALSE (LocalData::isAcceptableUserData (objectOfBytes (limit + 1)));

    // Two bytes over the limit rather than one, because rounding down to whole two-byte characters
    // may drop a byte and the text must still end up too large.
    const auto wide = objectOfBytes (limit + 2, 0xe9); // two bytes per "é"
    // These two checks establish the case itself: few enough characters, too many bytes.
    ASSERT_LE (wide.length(), (int) limit);
    ASSERT_GT (wide.getNumBytesAsUTF8(), limit);
    EXPECT_FALSE (LocalData::isAcceptableUserData (wide));
}

TEST (UserData, IsWrittenUnchangedAndReadBack)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("Velmoranth").getChildFile ("userdata.json");
    // Mixes characters of two and four bytes with both kinds of line ending, so that any
    // conversion on the way to the disk changes the bytes.
    const auto text = juce::String::fromUTF8 ("{\"name\": \"caf\xc3\xa9 \xf0\x9d\x84\x9e\",\r\n \"likes\": [1]}\n");

    ASSERT_TRUE (LocalData::writeUserData (file, text)); // the folder is created on the way
    EXPECT_EQ (bytesOf (file), bytesOf (text));
    EXPECT_EQ (LocalData::readUserData (file), text);

    // A much shorter text replaces the first, so leftovers of the old content would show. The
    // count of one file then proves that no temporary sibling remains.
    ASSERT_TRUE (LocalData::writeUserData (file, "[]"));
    EXPECT_EQ (LocalData::readUserData (file), juce::String ("[]"));
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (UserData, FailuresAreLoggedAndLeaveTheOldFile)
{
    ScratchFolder scratch;
    LogCapture log;

    // A file stands where the folder should be.
    const auto blocker = scratch.folder.getChildFile ("Velmoranth");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto unreachable = blocker.getChildFile ("userdata.json");
    EXPECT_FALSE (LocalData::writeUserData (unreachable, "{}"));
    ASSERT_EQ (log.getLines().size(), 1);
    EXPECT_EQ (log.getLines()[0], "Velmoranth: cannot create " + blocker.getFullPathName());

    // A folder stands where the file should be: the temporary sibling cannot replace it.
    const auto folder = scratch.folder.getChildFile ("Other");
    const auto target = folder.getChildFile ("userdata.json");
    ASSERT_TRUE (target.createDirectory().wasOk());
    // Keeps the folder from being empty, since an empty one could be deleted to make way for the
    // file and the save would then succeed.
    ASSERT_TRUE (target.getChildFile ("keep").replaceWithText ("x"));
    EXPECT_FALSE (LocalData::writeUserData (target, "{\"a\": 1}"));
    ASSERT_EQ (log.getLines().size(), 2);
    EXPECT_EQ (log.getLines()[1], "Velmoranth: failed to save " + target.getFullPathName());
    EXPECT_TRUE (target.isDirectory());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1); // no temporary left
}

TEST (UserData, AFullDiskLeavesTheOldFileWhole)
{
    ScratchFolder scratch;
    const auto folder = scratch.folder.getChildFile ("disk");
    // Declared after the scratch folder and so destroyed before it, which ends the use of the disk
    // before the folder is deleted.
    const storetest::TinyDisk disk (folder);

    if (! disk.isMounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here";

    const auto file = folder.getChildFile ("userdata.json");
    ASSERT_TRUE (LocalData::writeUserData (file, "{\"likes\": [5071]}"));
    // Filled only after the first save, so there is an old file to preserve.
    disk.fill();

    LogCapture log;
    // The new text needs room of its own while the old file still stands, and the full disk has
    // none.
    EXPECT_FALSE (LocalData::writeUserData (file, objectOfBytes (256 * 1024)));
    EXPECT_EQ (LocalData::readUserData (file), juce::String ("{\"likes\": [5071]}"));
    ASSERT_EQ (log.getLines().size(), 1);
    EXPECT_EQ (log.getLines()[0], "Velmoranth: failed to save " + file.getFullPathName());
}

TEST (UserData, IsServedUpToTheLimitInBytes)
{
    ScratchFolder scratch;
    const auto limit = (size_t) LocalData::maxUserDataBytes;
    // writeUserData does not apply the limit, so a file one byte too large can be made here. The
    // same file serves both rows: the second read is empty because of the size, not because the
    // file is absent.
    const struct { size_t bytes; bool served; } rows[] = { { limit, true }, { limit + 1, false } };

    for (const auto& row : rows)
    {
        const auto file = scratch.folder.getChildFile ("userdata.json");
        const auto text = objectOfBytes (row.bytes);
        ASSERT_TRUE (LocalData::writeUserData (file, text));
        ASSERT_EQ ((size_t) file.getSize(), row.bytes);
        EXPECT_EQ (LocalData::readUserData (file).isNotEmpty(), row.served) << row.bytes;
    }

    // A missing file and a folder read as empty text, just like a file that is too large, so
    // callers cannot tell these cases apart.
    EXPECT_EQ (LocalData::readUserData (scratch.folder.getChildFile ("missing.json")), juce::String());
    EXPECT_EQ (LocalData::readUserData (scratch.folder), juce::String());
}

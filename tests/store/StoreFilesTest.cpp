/*
 * Runs the store's file functions on real files below a private HOME and checks what they return,
 * leave on disk and log. The fixture gives each test a fresh home folder and a captured log, so
 * expected paths are built from homeFolder(). Reading is checked through readJsonFile, which
 * answers a void var for a file it cannot take. The write tests compare bytes and file lists, and
 * the last one walks through a table of prepared failures, each with its own folder and log
 * capture.
 */
#include "StoreTestSupport.h"
#include "store/StoreFiles.h"

#include <cstring>

using namespace storetest;

namespace
{
class StoreFilesTest : public StoreTest {};

// size must be at least 7, the length of the object itself. For 67108864 it adds 67108857 blanks.
juce::String bigJson (juce::int64 size)
{
    // An object followed by blanks up to the size: valid JSON of exactly that many bytes.
    return "{\"a\":1}" + juce::String::repeatedString (" ", static_cast<int> (size - 7));
}
} // namespace

TEST_F (StoreFilesTest, FoldersLieInTheUsersConfigFolderAndAreNotCreatedByAsking)
{
    const auto base = homeFolder().getChildFile (".config").getChildFile ("Velmoranth");
    EXPECT_EQ (velmoranth::appDataFolder(), base);
    EXPECT_EQ (velmoranth::accountFile(), base.getChildFile ("account.json"));
    EXPECT_EQ (velmoranth::downloadsFile(), base.getChildFile ("downloads.json"));
    EXPECT_EQ (velmoranth::previewCacheFolder(), base.getChildFile ("PreviewCache"));
    // Checked after the four calls above, so a folder made by any of them would show.
    EXPECT_FALSE (base.exists());
}

TEST_F (StoreFilesTest, AbsolutePathRule)
{
    // A drive letter needs a colon and then either the end or a slash of either kind: D: and
    // Z:/Samples count, D:Samples does not. The Windows forms are expected to count on Linux too.
    const struct { const char* text; bool absolute; } cases[] = {
        { "/", true }, { "/home/user/Library", true }, { "\\", true }, { "\\\\server\\share", true },
        { "D:", true }, { "d:\\Samples", true }, { "Z:/Samples", true },
        { "", false }, { "relative/path", false }, { "Library", false }, { "~/Library", false },
        { "D:Samples", false }, { "1:\\Samples", false }, { ":\\Samples", false }, { "DD:\\x", false },
        { " /leading-blank", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (velmoranth::isAbsolutePathText (c.text), c.absolute) << c.text;
}

TEST_F (StoreFilesTest, ReadJsonFileAnswersVoidForWhatIsNotAJsonFile)
{
    const auto folder = homeFolder().getChildFile ("json");
    folder.getChildFile ("a-folder.json").createDirectory();
    makeFile (folder.getChildFile ("broken.json"), "{\"a\": ");
    makeFile (folder.getChildFile ("empty.json"), "");

    for (const auto* name : { "missing.json", "a-folder.json", "broken.json", "empty.json" })
        EXPECT_TRUE (velmoranth::readJsonFile (folder.getChildFile (name)).isVoid()) << name;

    EXPECT_TRUE (velmoranth::readJsonFile (juce::File()).isVoid());
}

TEST_F (StoreFilesTest, ReadJsonFileReadsMultiLineJsonWithCrLf)
{
    const auto file = makeFile (homeFolder().getChildFile ("crlf.json"),
                                "{\r\n  \"version\": 1,\r\n  \"files\": {\r\n    \"12\": \"/x/y.wav\"\r\n  }\r\n}\r\n");
    const auto parsed = velmoranth::readJsonFile (file);

    ASSERT_TRUE (parsed.isObject());
    EXPECT_EQ (static_cast<int> (parsed["version"]), 1);
    EXPECT_EQ (parsed["files"]["12"].toString(), "/x/y.wav");
}

TEST_F (StoreFilesTest, ReadTextFileGivesValidTextForInvalidUtf8)
{
    // A stray byte, a cut sequence and an overlong one: each bad byte becomes U+FFFD. Texts that
    // held such bytes as they stood were later copied past their end.
    const auto file = homeFolder().getChildFile ("bad-utf8.json");
    // The bytes 0xff and the cut 0xc3 give one U+FFFD each, and the overlong 0xe0 0x80 0x80 gives
    // three, one per byte. The valid pair 0xc3 0xa9 at the end must come through unchanged.
    const char bytes[] = "{\"p\": \"/a\xff/b\xc3/c\xe0\x80\x80/\xc3\xa9\"}";
    ASSERT_TRUE (file.replaceWithData (bytes, sizeof (bytes) - 1));

    const auto path = velmoranth::readJsonFile (file)["p"].toString();
    EXPECT_EQ (path, juce::String (juce::CharPointer_UTF8 ("/a\xef\xbf\xbd/b\xef\xbf\xbd/c\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd/\xc3\xa9")));
    EXPECT_EQ (path.getNumBytesAsUTF8(), std::strlen (path.toRawUTF8()));
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (path.toRawUTF8(), (int) std::strlen (path.toRawUTF8())));

    // A UTF-8 byte-order mark is skipped.
    const char marked[] = "\xef\xbb\xbf{\"v\": 1}";
    ASSERT_TRUE (file.replaceWithData (marked, sizeof (marked) - 1));
    EXPECT_EQ (static_cast<int> (velmoranth::readJsonFile (file)["v"]), 1);
}

TEST_F (StoreFilesTest, ReadJsonFileTakesFilesOfAtMost64MiB)
{
    const auto file = homeFolder().getChildFile ("big.json");
    const juce::int64 limit = 67108864;

    ASSERT_TRUE (file.replaceWithText (bigJson (limit), false, false, nullptr));
    ASSERT_EQ (file.getSize(), limit);
    EXPECT_TRUE (velmoranth::readJsonFile (file).isObject());

    // One blank more is still valid JSON, so the void answer must come from the size.
    ASSERT_TRUE (file.replaceWithText (bigJson (limit + 1), false, false, nullptr));
    ASSERT_EQ (file.getSize(), limit + 1);
    EXPECT_TRUE (velmoranth::readJsonFile (file).isVoid());
}

TEST_F (StoreFilesTest, WriteFileAtomicallyWritesExactlyTheTextAndCreatesTheFolders)
{
    const auto file = homeFolder().getChildFile ("a").getChildFile ("b").getChildFile ("c.json");
    // Mixes CRLF and bare LF line ends with a two-byte and a three-byte character, so a conversion
    // of either would change the bytes.
    const juce::String text = juce::String::fromUTF8 ("{\r\n  \"name\": \"caf\xc3\xa9 \xe2\x82\xac\"\n}\r\n");

    ASSERT_TRUE (velmoranth::writeFileAtomically (file, text));
    EXPECT_EQ (bytesOf (file), bytesOf (text)); // UTF-8, no byte-order mark, line ends as given
    EXPECT_EQ (listFiles (homeFolder()), juce::StringArray (file.getFullPathName()));

    ASSERT_TRUE (velmoranth::writeFileAtomically (file, "second"));
    EXPECT_EQ (file.loadFileAsString(), "second");
    EXPECT_TRUE (log->getLines().isEmpty());
}

TEST_F (StoreFilesTest, WriteFileAtomicallyKeepsTheOldFileWholeWhenTheWriteFails)
{
    struct Case
    {
        const char* what;
        // Prepares the failure; answers the file to write and the log line to expect.
        std::function<std::pair<juce::File, juce::String> (const juce::File& folder)> prepare;
        // Larger than the tiny disk, unless a case says otherwise.
        juce::String text = juce::String::repeatedString ("new ", 40000);
    };

    // Owned out here because the obstacle must outlast prepare() and stand during the write. On an
    // early return both are destroyed before TearDown, which could not delete an immutable folder.
    std::unique_ptr<ImmutableFolder> immutable;
    std::unique_ptr<TinyDisk> disk;

    const Case cases[] = {
        { "a folder in the way of the file", [] (const juce::File& folder)
          {
              const auto target = folder.getChildFile ("account.json");
              // The target becomes a folder with a file in it, so a file cannot take its place.
              // bytesOf gives an empty block for a folder; it is the file list that shows whether
              // the inner file survives.
              makeFile (target.getChildFile ("inside"), "old");
              return std::pair (target, "Velmoranth: failed to write " + target.getFullPathName());
          } },
        { "a file in the way of the folder", [] (const juce::File& folder)
          {
              const auto blocker = makeFile (folder.getChildFile ("Velmoranth"), "old");
              return std::pair (blocker.getChildFile ("account.json"),
                                "Velmoranth: cannot create " + blocker.getFullPathName() + ": ");
          } },
        { "a read-only folder", [&] (const juce::File& folder)
          {
              const auto target = makeFile (folder.getChildFile ("account.json"), "old");
              // Set after makeFile, since nothing can be created in the folder once the flag is
              // on.
              immutable = std::make_unique<ImmutableFolder> (folder);
              return std::pair (target, "Velmoranth: failed to write " + target.getFullPathName());
          } },
        { "a full disk", [&] (const juce::File& folder)
          {
              // Mounted before makeFile, because a mount hides what the folder held. The default
              // text of 160000 bytes cannot fit in 65536.
              disk = std::make_unique<TinyDisk> (folder);
              const auto target = makeFile (folder.getChildFile ("account.json"), "old");
              return std::pair (target, "Velmoranth: failed to write " + target.getFullPathName());
          } },
        // Smaller than the file stream's 16 KiB buffer, so that nothing fails before its flush.
        { "a disk that is full already, and a small text", [&] (const juce::File& folder)
          {
              disk = std::make_unique<TinyDisk> (folder);
              const auto target = makeFile (folder.getChildFile ("account.json"), "old account");
              // The old file has to be there before the space runs out. The new text of this case
              // is just 419 bytes.
              disk->fill();
              return std::pair (target, "Velmoranth: failed to write " + target.getFullPathName());
          },
          "{\r\n  \"version\": 1,\r\n  \"deviceId\": \"" + juce::String::repeatedString ("a", 380) + "\"\r\n}" },
    };

    int index = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folder = homeFolder().getChildFile ("case" + juce::String (++index));
        folder.createDirectory();
        const auto [target, expectedLine] = c.prepare (folder);

        // GTEST_SKIP returns from the test, so a refused flag or mount also leaves out the cases
        // after it; those before it have been checked.
        if (immutable != nullptr && ! immutable->isImmutable())
            GTEST_SKIP() << "chattr +i is refused here";
        if (disk != nullptr && ! disk->isMounted())
            GTEST_SKIP() << "a tmpfs cannot be mounted here";

        const auto before = listFiles (folder);
        const auto oldBytes = bytesOf (target);
        // Takes over from the fixture's capture for this pass, so the count below holds the lines
        // of this one write.
        const LogCapture lines;

        EXPECT_FALSE (velmoranth::writeFileAtomically (target, c.text));

        EXPECT_EQ (listFiles (folder), before); // no temporary file left behind
        EXPECT_EQ (bytesOf (target), oldBytes);
        // An ASSERT, since the next line indexes the first entry. The start of the line is
        // compared because the expected text can end before the reason.
        ASSERT_EQ (lines.getLines().size(), 1);
        EXPECT_TRUE (lines.getLines()[0].startsWith (expectedLine)) << lines.getLines()[0];

        // Lifted before the next pass: a guard left standing would be tested again by the checks
        // above, and would hinder the deletion of the home folder.
        immutable.reset();
        disk.reset();
    }
}

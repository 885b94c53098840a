/*
 * Checks how a CloudStore chooses, creates, saves and refuses the library folder. Each test gets a
 * store of its own from the fixture, calls setLibraryFolder and then looks at three places: the
 * store's answer, the folder on disk and the account file. Destroying the store and creating
 * another one shows what was really saved, since the second store can only know what the first one
 * left behind. A refused folder must leave both the earlier choice and the account file as they
 * were.
 */
#include "StoreTestSupport.h"
#include "store/StoreFiles.h"

using namespace storetest;
using velmoranth::CloudStoreTestAccess;

namespace
{
class LibraryFolderTest : public StoreTest
{
protected:
    // The store is created after the base fixture is set up and destroyed before it is torn down,
    // so it never outlives what the base provides.
    void SetUp() override
    {
        StoreTest::SetUp();
        store = CloudStoreTestAccess::createSeparate();
    }

    void TearDown() override
    {
        store.reset();
        StoreTest::TearDown();
    }

    // Parses the file again on each call, so a check sees what is on disk now and not what the
    // store remembers.
    static juce::var readAccount() { return velmoranth::readJsonFile (velmoranth::accountFile()); }

    std::unique_ptr<velmoranth::CloudStore> store;
};
} // namespace

TEST_F (LibraryFolderTest, DefaultIsInDocumentsAndIsNotCreatedByAsking)
{
    const auto expected = homeFolder().getChildFile ("Documents").getChildFile ("Velmoranth").getChildFile ("Library");
    EXPECT_EQ (velmoranth::CloudStore::getDefaultLibraryFolder(), expected);
    EXPECT_EQ (store->getLibraryFolder(), expected);
    // Even the parent must not appear: neither the static call nor the store's getter may create a
    // folder just to answer.
    EXPECT_FALSE (homeFolder().getChildFile ("Documents").exists());
}

TEST_F (LibraryFolderTest, DefaultFollowsTheXdgDocumentsFolder)
{
    const auto documents = homeFolder().getChildFile ("Dokumente");
    documents.createDirectory();
    // This is written after SetUp has already created the store. The static call below must still
    // follow it, so the default cannot be an answer fixed at the time the store was made.
    makeFile (homeFolder().getChildFile (".config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");

    EXPECT_EQ (velmoranth::CloudStore::getDefaultLibraryFolder(), documents.getChildFile ("Velmoranth/Library"));
}

TEST_F (LibraryFolderTest, AcceptsAFolderCreatesItAndSavesIt)
{
    const auto folder = homeFolder().getChildFile ("Music/My Samples/Library");
    // Kept only to show further down that choosing a folder really changed the account file.
    const juce::String text = velmoranth::accountFile().loadFileAsString();

    ASSERT_TRUE (store->setLibraryFolder (folder));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (store->getLibraryFolder(), folder);
    EXPECT_TRUE (listFiles (folder).isEmpty()); // the test file is gone again
    EXPECT_EQ (readAccount()["libraryFolder"].toString(), folder.getFullPathName());
    EXPECT_NE (velmoranth::accountFile().loadFileAsString(), text);

    // The next store reads it back, and a chosen folder stays chosen after it was deleted.
    store.reset();
    // Deleted while no store exists, so if the folder were there again at the end, loading the
    // saved choice would have created it.
    folder.deleteRecursively();
    store = CloudStoreTestAccess::createSeparate();
    EXPECT_EQ (store->getLibraryFolder(), folder);
    EXPECT_FALSE (folder.exists());
}

TEST_F (LibraryFolderTest, DefaultFolderIsStoredAsEmpty)
{
    const auto defaultFolder = velmoranth::CloudStore::getDefaultLibraryFolder();

    // The second spelling ends in a slash and must count as the same folder. If it did not, the
    // default would be saved as a chosen path.
    for (const auto& spelling : { defaultFolder, juce::File (defaultFolder.getFullPathName() + "/") })
    {
        SCOPED_TRACE (spelling.getFullPathName());
        // Another folder is chosen first so that the property is present. Without this step the
        // check that it is gone would pass even if nothing had been removed.
        ASSERT_TRUE (store->setLibraryFolder (homeFolder().getChildFile ("Elsewhere")));
        ASSERT_TRUE (readAccount().hasProperty ("libraryFolder"));

        ASSERT_TRUE (store->setLibraryFolder (spelling));
        EXPECT_TRUE (defaultFolder.isDirectory());
        EXPECT_EQ (store->getLibraryFolder(), defaultFolder);
        EXPECT_FALSE (readAccount().hasProperty ("libraryFolder"));
        // Removing one property rewrites the account file, and the install id beside it has to
        // survive that.
        EXPECT_EQ (readAccount()["deviceId"].toString(), CloudStoreTestAccess::getInstallId (*store));
    }
}

TEST_F (LibraryFolderTest, OtherLetterCaseIsAnotherFolderHere)
{
    // Paths compare as juce::File compares them on this platform: case-sensitively on Linux.
    const auto defaultFolder = velmoranth::CloudStore::getDefaultLibraryFolder();
    // Differs from the default only in the case of its last part, Library against LIBRARY. It must
    // be saved with its full path and not be taken for the default, which would leave the property
    // out.
    const auto otherCase = defaultFolder.getSiblingFile ("LIBRARY");

    ASSERT_TRUE (store->setLibraryFolder (otherCase));
    EXPECT_EQ (store->getLibraryFolder(), otherCase);
    EXPECT_EQ (readAccount()["libraryFolder"].toString(), otherCase.getFullPathName());
}

TEST_F (LibraryFolderTest, RefusesWhatIsNotAnAbsolutePath)
{
    const auto text = velmoranth::accountFile().loadFileAsString();

    // createFileWithoutCheckingPath keeps the relative text as it is, so the store itself has to
    // notice that the path is not absolute.
    for (const auto& folder : { juce::File(), juce::File::createFileWithoutCheckingPath ("relative/Library"),
                                juce::File::createFileWithoutCheckingPath ("Library") })
    {
        SCOPED_TRACE (folder.getFullPathName());
        EXPECT_FALSE (store->setLibraryFolder (folder));
        EXPECT_EQ (store->getLibraryFolder(), velmoranth::CloudStore::getDefaultLibraryFolder());
        EXPECT_EQ (velmoranth::accountFile().loadFileAsString(), text);
    }

    // A relative path used by mistake would be resolved against the working directory, so that is
    // where a stray folder would show up.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("relative").exists());
}

TEST_F (LibraryFolderTest, RefusesAFolderItCannotUse)
{
    // Both live outside the table because the lambdas fill them by reference and the prepared
    // state has to last until the checks of that case are done.
    std::unique_ptr<ImmutableFolder> immutable;
    std::unique_ptr<TinyDisk> disk;

    // Each prepare function gets a base folder of its own, builds the obstacle there and returns
    // the folder that the store is then asked to use.
    const struct
    {
        const char* what;
        std::function<juce::File (const juce::File&)> prepare;
    } cases[] = {
        { "a file where a parent folder must be", [] (const juce::File& base)
          {
              makeFile (base.getChildFile ("Samples"), "not a folder");
              return base.getChildFile ("Samples/Library");
          } },
        { "a read-only folder", [&] (const juce::File& base)
          {
              const auto folder = base.getChildFile ("Library");
              folder.createDirectory();
              immutable = std::make_unique<ImmutableFolder> (folder);
              return folder;
          } },
        { "a full disk", [&] (const juce::File& base)
          {
              disk = std::make_unique<TinyDisk> (base.getChildFile ("disk"));
              const auto folder = base.getChildFile ("disk/Library");
              // The folder is made before the disk is filled, so what is left to fail is writing
              // into it.
              folder.createDirectory();
              disk->fill();
              return folder;
          } },
    };

    // Starts from a chosen folder instead of the default, so that keeping the earlier choice can
    // be told apart from falling back to the default.
    ASSERT_TRUE (store->setLibraryFolder (homeFolder().getChildFile ("Chosen")));
    const auto text = velmoranth::accountFile().loadFileAsString();
    int index = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folder = c.prepare (homeFolder().getChildFile ("case" + juce::String (++index)));

        // Only the case that made a helper finds it non-null here, because both are reset at the
        // end of each pass. GTEST_SKIP leaves the whole test, so the cases after it do not run
        // either.
        if (immutable != nullptr && ! immutable->isImmutable())
            GTEST_SKIP() << "chattr +i is refused here";
        if (disk != nullptr && ! disk->isMounted())
            GTEST_SKIP() << "a tmpfs cannot be mounted here";

        EXPECT_FALSE (store->setLibraryFolder (folder));
        EXPECT_EQ (store->getLibraryFolder(), homeFolder().getChildFile ("Chosen"));
        EXPECT_EQ (velmoranth::accountFile().loadFileAsString(), text);
        EXPECT_FALSE (folder.getChildFile (".velmoranth-write-test.tmp").exists());
        // The return value alone reports a refusal; nothing is logged for it, unlike a failed save
        // of the account file.
        EXPECT_TRUE (log->getLines().isEmpty());

        immutable.reset();
        disk.reset();
    }
}

TEST_F (LibraryFolderTest, WriteTestTakesTheNextNameWhenTheFirstIsTaken)
{
    const auto folder = homeFolder().getChildFile ("Library");
    const auto taken = makeFile (folder.getChildFile (".velmoranth-write-test.tmp"), "someone else's");
    // The watch starts after the taken file is in place. Otherwise the creation of that file would
    // be among the events and fail the name check in the loop.
    FolderWatch watch (folder);

    ASSERT_TRUE (store->setLibraryFolder (folder));

    EXPECT_EQ (taken.loadFileAsString(), "someone else's");
    EXPECT_EQ (listFiles (folder), juce::StringArray (taken.getFullPathName()));

    // The write test removes its file before setLibraryFolder returns, so only the recorded events
    // can show that it was there.
    bool written = false, deleted = false;

    for (const auto& e : watch.takeEvents())
    {
        EXPECT_NE (e.name, ".velmoranth-write-test.tmp");
        written = written || (e.created && e.name == ".velmoranth-write-test2.tmp");
        deleted = deleted || (e.deleted && e.name == ".velmoranth-write-test2.tmp");
    }

    EXPECT_TRUE (written);
    EXPECT_TRUE (deleted);
}

TEST_F (LibraryFolderTest, AFailedSaveKeepsTheFolderForThisRunOnly)
{
    const auto folder = homeFolder().getChildFile ("Library");
    const auto text = velmoranth::accountFile().loadFileAsString();
    // The account file cannot be replaced while a folder stands in its place.
    velmoranth::accountFile().deleteFile();
    makeFile (velmoranth::accountFile().getChildFile ("blocker"));

    // False has a second meaning here: the folder itself was accepted and is in use, but it could
    // not be saved. For a refused folder, false comes with the earlier choice still in place.
    EXPECT_FALSE (store->setLibraryFolder (folder));
    EXPECT_EQ (store->getLibraryFolder(), folder);
    EXPECT_TRUE (log->contains ("Velmoranth: failed to write " + velmoranth::accountFile().getFullPathName()));

    velmoranth::accountFile().deleteRecursively();
    // With the old text back, the new store reads an account without the choice. The default it
    // then reports also shows that destroying the old store did not save the folder late.
    makeFile (velmoranth::accountFile(), text);
    store.reset();
    store = CloudStoreTestAccess::createSeparate();
    EXPECT_EQ (store->getLibraryFolder(), velmoranth::CloudStore::getDefaultLibraryFolder());
}

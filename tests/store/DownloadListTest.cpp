/*
 * Checks how the list of downloaded sounds is loaded from and saved to downloads.json, with
 * several stores in one process and with a helper program as a second process. A test enters a
 * download through recordDownload, which leaves a save pending, then either runs the message loop
 * until the delayed save is done or runs the save's work at once. A delayed save merges the file's
 * entries with the store's own before it writes, while destruction writes the store's entries as
 * they stand. Tests that write the list file themselves play the part of another process.
 */
#include "StoreTestSupport.h"
#include "store/StoreFiles.h"

using namespace storetest;
using velmoranth::CloudStoreTestAccess;

namespace
{
using Entries = std::map<juce::String, juce::String>;

class DownloadListTest : public StoreTest
{
protected:
    juce::File library() const { return homeFolder().getChildFile ("Library"); }

    // A downloaded file of the sound.
    juce::File soundFile (const juce::String& id) const { return makeFile (library().getChildFile (id + ".wav"), id); }

    static void writeList (const juce::String& filesJson)
    {
        // The text is pasted in as it is, so a test can put in values that the store would not
        // write, such as numbers or relative paths.
        makeFile (velmoranth::downloadsFile(), "{\"version\": 1, \"files\": " + filesJson + "}");
    }

    static void writeList (const Entries& entries)
    {
        juce::DynamicObject::Ptr files (new juce::DynamicObject());

        // A std::map walks its keys in text order, so the properties are set in that order too.
        for (const auto& [id, path] : entries)
            files->setProperty (id, path);

        writeList (juce::JSON::toString (juce::var (files.get())));
    }

    // The "files" of downloads.json; asserts the file's shape.
    static Entries readList()
    {
        const auto root = velmoranth::readJsonFile (velmoranth::downloadsFile());
        Entries entries;

        // If "files" is missing or is not an object, the map stays empty, so a broken list shows
        // up as a wrong size or content in the caller.
        if (auto* files = root["files"].getDynamicObject())
            for (const auto& p : files->getProperties())
                entries[p.name.toString()] = p.value.toString();

        return entries;
    }

    // A failed save leaves the list pending, so this turns true only after a save that succeeded.
    static bool isSaved (const velmoranth::CloudStore& store) { return ! CloudStoreTestAccess::isSavePending (store); }

    // The child enters count ids from firstId on: 100 and 2 give 100 and 101. Their files go into
    // a folder below library(). In "direct" mode it adds one more id after the "finish" file
    // appears.
    std::unique_ptr<juce::ChildProcess> startWriter (const juce::String& mode, int firstId, int count,
                                                     const juce::String& folderName) const
    {
        auto child = std::make_unique<juce::ChildProcess>();
        const bool started = child->start (juce::StringArray { VELMORANTH_DOWNLOAD_LIST_WRITER, mode, juce::String (firstId),
                                                               juce::String (count), library().getChildFile (folderName).getFullPathName() },
                                          0);
        // An ASSERT cannot be used in a function that returns a value; the caller's check of the
        // exit code ends the test instead.
        EXPECT_TRUE (started);
        return child;
    }
};
} // namespace

TEST_F (DownloadListTest, LoadTakesOnlyEntriesWithASoundIdAndAnAbsolutePath)
{
    // Five of the fifteen entries are good. 0123, M5, m, the 13-digit id and m0 break the id rule;
    // 7 has a relative path, 9 an empty one, and 8, 10 and 11 hold no string.
    writeList (R"({
        "1": "/lib/one.wav", "0123": "/lib/zero.wav", "m5": "/lib/midi.mid", "M5": "/lib/upper.mid", "m": "/lib/m.wav",
        "999999999999": "/lib/twelve.wav", "1234567890123": "/lib/thirteen.wav", "m0": "/lib/m0.wav",
        "7": "relative/seven.wav", "8": 42, "9": "", "10": true, "11": {"path": "/lib/x.wav"}, "12": "/lib/a//b.wav",
        "13": "\\\\server\\share\\x.wav"
    })");

    const auto store = CloudStoreTestAccess::createSeparate();
    // The last two go through juce::File so that both sides get the same normalised form. The test
    // makes none of these files: loading does not ask whether a file exists.
    const Entries expected {
        { "1", "/lib/one.wav" }, { "m5", "/lib/midi.mid" }, { "999999999999", "/lib/twelve.wav" },
        { "12", juce::File ("/lib/a//b.wav").getFullPathName() },
        { "13", juce::File ("\\\\server\\share\\x.wav").getFullPathName() },
    };
    EXPECT_EQ (CloudStoreTestAccess::getDownloads (*store), expected);
    // Loading is not a change, so it must not lead to a write.
    EXPECT_FALSE (CloudStoreTestAccess::isSavePending (*store));
}

TEST_F (DownloadListTest, AListThatIsNotShapedRightGivesNothing)
{
    // The last text is cut off and does not parse. The others are valid JSON in which "files" is
    // absent or not an object.
    for (const auto* text : { "[1, 2]", "{\"files\": [\"/a.wav\"]}", "{\"files\": \"/a.wav\"}", "{\"other\": {\"1\": \"/a.wav\"}}", "{\"files\": {\"1\": " })
    {
        SCOPED_TRACE (text);
        makeFile (velmoranth::downloadsFile(), text);
        // The temporary store lives until the end of this statement, which keeps the returned
        // reference valid while empty() runs.
        EXPECT_TRUE (CloudStoreTestAccess::getDownloads (*CloudStoreTestAccess::createSeparate()).empty());
    }
}

TEST_F (DownloadListTest, IdsAreOrderedByTextAndOnlyExistingFilesCount)
{
    // Entry 4 points to this folder and entry 3 to nothing, so both are listed but neither counts
    // as a downloaded file.
    library().getChildFile ("a-folder").createDirectory();
    writeList (Entries {
        { "9", soundFile ("9").getFullPathName() }, { "10", soundFile ("10").getFullPathName() },
        { "m1", soundFile ("m1").getFullPathName() }, { "2", soundFile ("2").getFullPathName() },
        { "3", library().getChildFile ("missing.wav").getFullPathName() },
        { "4", library().getChildFile ("a-folder").getFullPathName() },
    });
    const auto store = CloudStoreTestAccess::createSeparate();

    // Text order puts "10" before "2"; by number it would be 2, 9, 10.
    EXPECT_EQ (store->getDownloadedIds(), juce::StringArray ("10", "2", "9", "m1"));
    EXPECT_EQ (store->getDownloadedFile ("10"), library().getChildFile ("10.wav"));
    EXPECT_EQ (store->getDownloadedFile ("m1"), library().getChildFile ("m1.wav"));

    // 3 and 4 are listed without a file, 5 is not listed, and the last two are no ids. All get the
    // same empty File.
    for (const auto* id : { "3", "4", "5", "", "not an id" })
        EXPECT_EQ (store->getDownloadedFile (id), juce::File()) << id;
}

TEST_F (DownloadListTest, LoadReplacesEntriesOfTheSameIdAndRemovesNothing)
{
    writeList (Entries { { "1", "/lib/one.wav" }, { "2", "/lib/two.wav" } });
    const auto store = CloudStoreTestAccess::createSeparate();

    // The new file no longer holds id 1, so its survival below shows that the load adds to the
    // entries in memory and does not start afresh.
    writeList (Entries { { "2", "/lib/two-again.wav" }, { "3", "/lib/three.wav" } });
    store->loadDownloads();

    EXPECT_EQ (CloudStoreTestAccess::getDownloads (*store),
               (Entries { { "1", "/lib/one.wav" }, { "2", "/lib/two-again.wav" }, { "3", "/lib/three.wav" } }));
}

TEST_F (DownloadListTest, DelayedSaveGathersTheChangesMadeUntilItRuns)
{
    const auto store = CloudStoreTestAccess::createSeparate();
    // Set up before the first change, so that no write of the list goes uncounted.
    FolderWatch watch (velmoranth::appDataFolder());

    CloudStoreTestAccess::recordDownload (*store, "1", soundFile ("1"));
    // Comes while the save for "1" is still pending and joins it instead of starting a second one.
    CloudStoreTestAccess::recordDownload (*store, "2", soundFile ("2"));
    EXPECT_FALSE (velmoranth::downloadsFile().exists()); // nothing is written at once

    // The delayed save needs a running message loop, so the test runs it until nothing is pending.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return isSaved (*store); }));
    EXPECT_EQ (watch.countArrivals ("downloads.json"), 1); // one write for both
    EXPECT_EQ (readList(), (Entries { { "1", soundFile ("1").getFullPathName() }, { "2", soundFile ("2").getFullPathName() } }));

    // A change after that write is saved by a write of its own.
    CloudStoreTestAccess::recordDownload (*store, "m3", soundFile ("m3"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return isSaved (*store); }));
    EXPECT_EQ (watch.countArrivals ("downloads.json"), 2);
    EXPECT_EQ (readList().size(), 3u);

    // Written as JUCE writes multi-line JSON: "version" first, then "files" in id order.
    juce::DynamicObject::Ptr files (new juce::DynamicObject());
    for (const auto* id : { "1", "2", "m3" })
        files->setProperty (id, soundFile (id).getFullPathName());
    juce::DynamicObject::Ptr root (new juce::DynamicObject());
    // A DynamicObject keeps its properties in the order they were set, so "version" must be set
    // before "files" for the texts to match.
    root->setProperty ("version", 1);
    root->setProperty ("files", juce::var (files.get()));
    EXPECT_EQ (velmoranth::downloadsFile().loadFileAsString(), juce::JSON::toString (juce::var (root.get())));
}

TEST_F (DownloadListTest, MergeBetweenTwoStores)
{
    writeList (Entries { { "5", "/lib/five.wav" } });
    // Both stores load entry 5 here, before either has a download of its own.
    const auto first = CloudStoreTestAccess::createSeparate();
    const auto second = CloudStoreTestAccess::createSeparate();

    // Both saves pending at once: whichever runs last takes in what the other wrote.
    CloudStoreTestAccess::recordDownload (*first, "1", soundFile ("1"));
    CloudStoreTestAccess::recordDownload (*second, "2", soundFile ("2"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return isSaved (*first) && isSaved (*second); }));
    // The first save writes two entries, its own and 5. The later one finds them in the file, adds
    // its own and writes three.
    EXPECT_EQ (readList(), (Entries { { "1", soundFile ("1").getFullPathName() }, { "2", soundFile ("2").getFullPathName() },
                                      { "5", "/lib/five.wav" } }));

    // For the same id the saving store's path wins over the file's; a load takes the file's.
    CloudStoreTestAccess::recordDownload (*second, "5", soundFile ("5"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return isSaved (*second); }));
    EXPECT_EQ (readList()["5"], soundFile ("5").getFullPathName());

    for (auto* store : { first.get(), second.get() })
    {
        store->loadDownloads();
        // Id 5 is listed only if its file exists, and /lib/five.wav was not made. Its place here
        // shows that the first store has taken over the new path.
        EXPECT_EQ (store->getDownloadedIds(), juce::StringArray ("1", "2", "5"));
    }
}

TEST_F (DownloadListTest, MergeWithAnotherProcess)
{
    const auto store = CloudStoreTestAccess::createSeparate();
    CloudStoreTestAccess::recordDownload (*store, "1", soundFile ("1"));

    // Another process saves while this store's save is pending...
    auto child = startWriter ("delayed", 100, 2, "child");
    // This wait does not run the message loop, so the parent's save stays pending for the child's
    // whole life.
    ASSERT_TRUE (child->waitForProcessToFinish (60000));
    ASSERT_EQ (child->getExitCode(), 0u) << child->readAllProcessOutput();
    // The two entries are the child's. The parent's "1" has not reached the file yet.
    EXPECT_EQ (readList().size(), 2u);

    // ...and this store's save keeps what it wrote.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return isSaved (*store); }));
    // 100 and 101 appear without a call of loadDownloads: the merge brings the file's entries into
    // memory as well.
    EXPECT_EQ (store->getDownloadedIds(), juce::StringArray ("1", "100", "101"));
    EXPECT_EQ (readList().size(), 3u);

    // The other process merges this store's entries in turn, and loadDownloads shows its own.
    auto again = startWriter ("delayed", 200, 1, "child");
    ASSERT_TRUE (again->waitForProcessToFinish (60000));
    ASSERT_EQ (again->getExitCode(), 0u) << again->readAllProcessOutput();
    // The file had 1, 100 and 101, and the child added 200 without dropping them.
    EXPECT_EQ (readList().size(), 4u);
    store->loadDownloads();
    EXPECT_EQ (store->getDownloadedIds(), juce::StringArray ("1", "100", "101", "200"));
}

TEST_F (DownloadListTest, TwoProcessesSavingAtOnceNeverLeaveAHalfFile)
{
    const auto store = CloudStoreTestAccess::createSeparate();
    constexpr int childCount = 300;
    const auto childFolder = library().getChildFile ("child");
    auto child = startWriter ("direct", 1000, childCount, "child");
    int own = 0, reads = 0;

    // The marker ends the loop when the child has done its rounds. The test of isRunning ends it
    // if the child dies before making the marker.
    while (child->isRunning() && ! childFolder.getChildFile ("rounds-done").exists())
    {
        // The child uses 1000 to 1300 and this loop counts up from 5000, so the ids do not meet
        // and the totals can be added at the end.
        const auto id = juce::String (5000 + own++);
        CloudStoreTestAccess::recordDownload (*store, id, soundFile (id));
        // Skips the delay, so that the saves follow each other closely and overlap with the
        // child's.
        CloudStoreTestAccess::runScheduledSave (*store);
        ASSERT_FALSE (CloudStoreTestAccess::isSavePending (*store));

        const auto root = velmoranth::readJsonFile (velmoranth::downloadsFile());
        // A file read halfway through a write would not parse and would give no "files" object.
        ASSERT_TRUE (root["files"].isObject()) << "a reader saw a file that is not whole";
        ++reads;
    }

    EXPECT_GT (reads, 0);

    // An entry that one wrote between the other's read and write is missing from the file until
    // the one that holds it saves again: once both have saved after the race, nothing is lost.
    CloudStoreTestAccess::recordDownload (*store, "1", soundFile ("1"));
    CloudStoreTestAccess::runScheduledSave (*store);
    // The order matters. The parent has just written all its entries, and only now may the child
    // make its last save, which merges them with its own.
    childFolder.getChildFile ("finish").create();
    ASSERT_TRUE (child->waitForProcessToFinish (60000));
    ASSERT_EQ (child->getExitCode(), 0u) << child->readAllProcessOutput();

    // The child's 300 and its last one, then the parent's rounds and its "1". With 40 rounds that
    // is 300 + 1 + 40 + 1 = 342.
    EXPECT_EQ (readList().size(), static_cast<size_t> (childCount + 1 + own + 1));
}

TEST_F (DownloadListTest, DestructionWritesAPendingSaveWithoutTheMerge)
{
    auto store = CloudStoreTestAccess::createSeparate();
    CloudStoreTestAccess::recordDownload (*store, "1", soundFile ("1"));
    writeList (Entries { { "9", "/lib/nine.wav" } }); // written by another process meanwhile

    store.reset();
    // Entry 9 is gone: the destructor puts the store's own entries in place of the whole file,
    // without reading it first.
    EXPECT_EQ (readList(), (Entries { { "1", soundFile ("1").getFullPathName() } }));
}

TEST_F (DownloadListTest, DestructionWritesNothingWhenNoSaveIsPending)
{
    CloudStoreTestAccess::createSeparate().reset();
    EXPECT_FALSE (velmoranth::downloadsFile().exists());

    auto store = CloudStoreTestAccess::createSeparate();
    CloudStoreTestAccess::recordDownload (*store, "1", soundFile ("1"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return isSaved (*store); }));
    // Replaces the saved list with other content, so that a write by the destructor would show as
    // entry 1 coming back.
    writeList (Entries { { "9", "/lib/nine.wav" } });

    store.reset();
    EXPECT_EQ (readList(), (Entries { { "9", "/lib/nine.wav" } }));
}

TEST_F (DownloadListTest, EntriesAreNeverRemoved)
{
    const auto store = CloudStoreTestAccess::createSeparate();
    CloudStoreTestAccess::recordDownload (*store, "1", soundFile ("1"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return isSaved (*store); }));

    library().getChildFile ("1.wav").deleteFile();
    // The entry is still in the list. Queries hide it because they test for the file when asked.
    EXPECT_TRUE (store->getDownloadedIds().isEmpty());
    EXPECT_EQ (store->getDownloadedFile ("1"), juce::File());

    CloudStoreTestAccess::recordDownload (*store, "2", soundFile ("2"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return isSaved (*store); }));
    // The save for "2" wrote entry 1 again, although its file had gone by then.
    EXPECT_EQ (readList().count ("1"), 1u);
    EXPECT_EQ (store->getDownloadedIds(), juce::StringArray ("2"));
}

TEST_F (DownloadListTest, AFailedSaveStaysPendingUntilASaveSucceeds)
{
    const struct { const char* what; bool byDestructor; } cases[] = {
        { "the destructor writes it", true },
        { "the next delayed save writes it", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Removes a list file as well as a folder of that name, so that both cases start without a
        // list.
        velmoranth::downloadsFile().deleteRecursively();
        auto store = CloudStoreTestAccess::createSeparate();
        const LogCapture lines;

        // A folder where downloads.json must go makes the save fail.
        makeFile (velmoranth::downloadsFile().getChildFile ("blocker"));
        CloudStoreTestAccess::recordDownload (*store, "1", soundFile ("1"));
        // Waits for the log line, because the pending flag stays set after a failure and could not
        // tell when the save has run.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return lines.contains ("could not save"); }));

        // Compares the whole log: one line with the path and one from the store, with no third
        // line by this point.
        EXPECT_EQ (lines.getLines(), juce::StringArray ("Velmoranth: failed to write " + velmoranth::downloadsFile().getFullPathName(),
                                                        "Velmoranth: could not save the download list"));
        EXPECT_TRUE (CloudStoreTestAccess::isSavePending (*store));
        // Clears the way, so that the next write can succeed.
        velmoranth::downloadsFile().deleteRecursively();

        if (c.byDestructor)
        {
            store.reset();
            EXPECT_EQ (readList(), (Entries { { "1", soundFile ("1").getFullPathName() } }));
        }
        else
        {
            // The save scheduled for "2" also carries "1", which was left over from the failed
            // one.
            CloudStoreTestAccess::recordDownload (*store, "2", soundFile ("2"));
            ASSERT_TRUE (runMessageLoopUntil ([&] { return isSaved (*store); }));
            EXPECT_EQ (readList(), (Entries { { "1", soundFile ("1").getFullPathName() }, { "2", soundFile ("2").getFullPathName() } }));
        }
    }
}

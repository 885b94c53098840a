/*
 * Runs downloads against a test server and checks the reported events, the files on disk and the
 * entries in the list. A download reports its start, fetches on the download pool into a file with
 * ".part" added to the target's name, moves that into place and reports its end, after which the
 * list points to the new file. Ends arrive through the message loop, so the tests run it while
 * they wait. Server paths choose the kind of answer and its size, and the content is compared with
 * the pattern the server sends for that size.
 */
#include "FetchTestSupport.h"

using namespace storetest;
using velmoranth::CloudStore;
using velmoranth::CloudStoreTestAccess;

namespace
{
class DownloadTest : public FetchTest
{
protected:
    // Asks the store, so it can be used only while the store exists.
    juce::File library() const { return store->getLibraryFolder(); }
};

const juce::String incomplete ("The download was incomplete. Please try again.");
const juce::String interrupted ("The connection was interrupted. Please try again.");
} // namespace

TEST_F (DownloadTest, EachServerAnswerEndsAsTheTableSays)
{
    // The number in a link is the size of the answer or its HTTP status. The bytes column is the
    // size of the file that must result, with 0 where no file may stay.
    const struct { const char* link; const char* status; const char* message; size_t bytes; } cases[] = {
        { "bytes/5000", "done", "", 5000 },
        { "nolength/5000", "done", "", 5000 },
        { "bytes/200000?X-Signature=a%2Fb&x=1", "done", "", 200000 },
        { "status/403", "error", "The download link expired. Please try again.", 0 },
        { "status/404", "error", "The server returned an error (HTTP 404).", 0 },
        { "status/500", "error", "The server returned an error (HTTP 500).", 0 },
        { "redirect/10", "done", "", 10 },
        { "short/5000", "error", "The download was incomplete. Please try again.", 0 },
        { "empty", "error", "The download was incomplete. Please try again.", 0 },
        { "drop/5000", "error", "The connection was interrupted. Please try again.", 0 },
        // No certificate covers this name, so no connection is made.
        { "https://deep.name.localhost/bytes/10", "error", "Could not connect. Check your internet connection.", 0 },
    };

    int number = 100;

    for (const auto& c : cases)
    {
        // A fresh id for each row keeps the events of earlier rows out of waitForEnd and
        // eventsFor.
        const juce::String id (++number);
        const juce::String link (c.link);
        store->download (id, link.startsWith ("https://") ? link : serverLink (link), "Pack", "take.wav", "");
        ASSERT_TRUE (waitForEnd (id)) << c.link;

        const auto* end = events.endOf (id);
        EXPECT_EQ (end->status, c.status) << c.link;
        EXPECT_EQ (end->message, c.message) << c.link;

        // The short answers complete within one read, so no progress comes between.
        const auto all = events.eventsFor (id);
        // At least the start and the end. The start comes as "progress" with 0.0, before any data.
        ASSERT_GE (all.size(), 2u) << c.link;
        EXPECT_EQ (all[0].event.status, "progress");
        EXPECT_EQ (all[0].event.progress, 0.0);

        // Leaves out the failures and the row of 200000 bytes, which may report progress on the
        // way.
        if (c.bytes > 0 && c.bytes < 65536)
            EXPECT_EQ (all.size(), 2u) << c.link;

        const auto target = library().getChildFile ("Pack/take.wav");
        // The part file must be gone after success and failure alike.
        EXPECT_FALSE (target.getSiblingFile ("take.wav.part").exists()) << c.link;

        if (juce::String (c.status) == "done")
        {
            EXPECT_EQ (end->progress, 1.0);
            EXPECT_EQ (store->getDownloadedFile (id), target) << c.link;
            EXPECT_EQ (bytesOf (target), serverPattern (c.bytes)) << c.link;
            // Frees the name for the next row, which would otherwise be saved as take(2).wav.
            target.deleteFile();
        }
        else
        {
            EXPECT_FALSE (target.exists()) << c.link;
            EXPECT_EQ (store->getDownloadedFile (id), juce::File()) << c.link;
        }

        EXPECT_EQ (store->getActiveDownloadCount(), 0);
    }
}

TEST_F (DownloadTest, AnActiveIdIsIgnoredAndAListedFileIsDoneAtOnce)
{
    const auto listed = makeFile (homeFolder().getChildFile ("kept.wav"));
    // Puts the file into the list directly, so that id 7 counts as downloaded without a transfer.
    CloudStoreTestAccess::recordDownload (*store, "7", listed);

    store->download ("7", serverLink ("bytes/10"), "Pack", "kept.wav", "");
    // The end is there as soon as download() returns, with no message loop run in between, and the
    // empty pool below shows that nothing was fetched.
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events.endOf ("7")->status, "done");
    EXPECT_EQ (events.endOf ("7")->progress, 1.0);
    EXPECT_EQ (CloudStoreTestAccess::getDownloadPool (*store).getNumJobs(), 0);

    // The slow answer keeps id 8 active while it is asked for again.
    store->download ("8", serverLink ("drip/4096/20"), "Pack", "a.wav", "");
    store->download ("8", serverLink ("bytes/10"), "Pack", "b.wav", "");
    // The one event is the start of the first request; the second adds none and makes no b.wav.
    EXPECT_EQ (events.eventsFor ("8").size(), 1u);
    ASSERT_TRUE (waitForEnd ("8"));
    EXPECT_EQ (events.endOf ("8")->status, "done");
    EXPECT_FALSE (library().getChildFile ("Pack/b.wav").exists());

    // A listed file that has gone is fetched again, and the entry follows the new file.
    listed.deleteFile();
    store->download ("7", serverLink ("bytes/10"), "Pack", "kept.wav", "");
    // Waits for the count of active downloads, because id 7 already has an end event from above
    // and waitForEnd could return on that one.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return store->getActiveDownloadCount() == 0; }));
    EXPECT_EQ (store->getDownloadedFile ("7"), library().getChildFile ("Pack/kept.wav"));
}

TEST_F (DownloadTest, PlaceOfTheFileFollowsPackFolderAndName)
{
    // Without a pack the file goes to "Unsorted", and without a name it is called after its id.
    // Both slashes separate folders; empty, blank, "." and ".." parts are dropped, and at most
    // eight levels are kept, so 9 and 10 vanish in the third row.
    const struct { const char* pack; const char* folder; const char* name; const char* expected; } cases[] = {
        { "", "", "", "Unsorted/21.wav" },
        { "Drums", "a\\b/../c", "kick.wav", "Drums/a/b/c/kick.wav" },
        { "Drums", "1/2/3/4/5/6/7/8/9/10", "k.wav", "Drums/1/2/3/4/5/6/7/8/k.wav" },
        { "Drums", "./ /x", "k.wav", "Drums/x/k.wav" },
        { "Drums", "", "kick.wav", "Drums/kick(2).wav" },    // kick.wav is taken by now
        { "Drums", "", "kick.wav", "Drums/kick(3).wav" },
        { "Drums", "", "noext", "Drums/noext" },
    };

    int number = 20;

    for (const auto& c : cases)
    {
        // Keeps kick.wav present in each round. The fifth row therefore gets kick(2).wav, and the
        // sixth, which finds that one too, gets kick(3).wav.
        makeFile (library().getChildFile ("Drums/kick.wav"));
        const juce::String id (++number);
        store->download (id, serverLink ("bytes/64"), c.pack, c.name, c.folder);
        ASSERT_TRUE (waitForEnd (id));
        EXPECT_EQ (events.endOf (id)->status, "done") << events.endOf (id)->message;
        EXPECT_EQ (store->getDownloadedFile (id), library().getChildFile (c.expected)) << c.expected;
    }
}

TEST_F (DownloadTest, DownloadsOfOneNameQueuedTogetherGetTargetsOfTheirOwn)
{
    const juce::StringArray ids { "31", "32", "33", "34" };

    // All four are asked for before any file is finished, so names in use by running downloads
    // must count as taken. The sizes differ, 100031 to 100034, so the content tells which download
    // wrote which file.
    for (const auto& id : ids)
        store->download (id, serverLink ("drip/" + juce::String (100000 + id.getIntValue()) + "/2"), "Pack", "same.wav", "");

    for (const auto& id : ids)
        ASSERT_TRUE (waitForEnd (id));

    juce::StringArray seen;

    for (const auto& id : ids)
    {
        EXPECT_EQ (events.endOf (id)->status, "done") << events.endOf (id)->message;
        const auto file = store->getDownloadedFile (id);
        EXPECT_EQ (bytesOf (file), serverPattern (static_cast<size_t> (100000 + id.getIntValue()))) << id;
        seen.addIfNotAlreadyThere (file.getFileName());
    }

    // The sort is by character code, where "(" comes before ".", so same.wav is last.
    seen.sort (false);
    EXPECT_EQ (seen, juce::StringArray ({ "same(2).wav", "same(3).wav", "same(4).wav", "same.wav" }));
}

TEST_F (DownloadTest, ProgressWithoutALengthIsMinusOne)
{
    store->download ("41", serverLink ("dripnolength/400000/1"), "Pack", "", "");
    ASSERT_TRUE (waitForEnd ("41"));
    EXPECT_EQ (events.endOf ("41")->status, "done");

    const auto all = events.eventsFor ("41");
    ASSERT_GE (all.size(), 3u); // the start, at least one report, the end

    // Leaves out the start and the end. Writing i + 1 < size avoids a subtraction that would wrap
    // round at size 0.
    for (size_t i = 1; i + 1 < all.size(); ++i)
    {
        EXPECT_EQ (all[i].event.status, "progress");
        EXPECT_EQ (all[i].event.progress, -1.0);
    }
}

TEST_F (DownloadTest, ProgressComesAtMostEvery150Milliseconds)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The length is known here, so the reports are real fractions.
    store->download ("42", serverLink ("drip/1048576/1"), "Pack", "", "");
    ASSERT_TRUE (waitForEnd ("42"));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    const auto all = events.eventsFor ("42");
    ASSERT_GE (all.size(), 3u);
    // Takes off the start and the end, which are sent whatever the time.
    const auto reports = all.size() - 2;
    // Counted against the whole run, with one report to spare: never more than one per 150 ms.
    EXPECT_LE (static_cast<double> (reports), elapsed / 150.0 + 1.0);

    double last = 0.0;

    for (size_t i = 1; i + 1 < all.size(); ++i)
    {
        // Must grow with each report; beginning at 0.0 also demands that the first one lies above
        // the start event.
        EXPECT_GT (all[i].event.progress, last);
        EXPECT_LE (all[i].event.progress, 1.0);
        last = all[i].event.progress;
    }
}

TEST_F (DownloadTest, CancelRemovesOnlyTheWaitingDownload)
{
    // With nothing waiting the call returns 0 and sends no event.
    EXPECT_EQ (store->cancelQueuedDownloads(), 0);
    EXPECT_EQ (events.size(), 0u);

    for (const auto* id : { "51", "52", "53" })
        store->download (id, serverLink ("drip/400000/2"), "Pack", "", "");

    // Three running jobs take up the pool's three threads, so the fourth download can only wait in
    // the queue.
    ASSERT_TRUE (waitForRunning (CloudStoreTestAccess::getDownloadPool (*store), 3));
    store->download ("54", serverLink ("bytes/10"), "Pack", "", "");

    EXPECT_EQ (store->cancelQueuedDownloads(), 1);
    // The event is there when the call returns; the message loop has not run since.
    ASSERT_NE (events.endOf ("54"), nullptr);
    EXPECT_EQ (events.endOf ("54")->status, "cancelled");
    EXPECT_EQ (events.endOf ("54")->progress, 0.0);
    // The three running downloads are left alone and must still end as "done" below.
    EXPECT_EQ (store->getActiveDownloadCount(), 3);

    for (const auto* id : { "51", "52", "53" })
    {
        ASSERT_TRUE (waitForEnd (id));
        EXPECT_EQ (events.endOf (id)->status, "done");
    }

    EXPECT_FALSE (library().getChildFile ("Pack/54.wav").exists());
}

TEST_F (DownloadTest, AFileThatAppearsAtTheTargetIsReplacedInOneStep)
{
    store->download ("61", serverLink ("drip/200000/2"), "Pack", "late.wav", "");
    const auto target = library().getChildFile ("Pack/late.wav");
    // The part file shows that the target's name has been chosen. A file made at the target before
    // that would only have led to late(2).wav.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return target.getSiblingFile ("late.wav.part").exists(); }));
    makeFile (target, "older");

    ASSERT_TRUE (waitForEnd ("61"));
    EXPECT_EQ (events.endOf ("61")->status, "done");
    EXPECT_EQ (bytesOf (target), serverPattern (200000));

    // A folder there cannot be replaced by a file; it stays whole.
    store->download ("62", serverLink ("drip/200000/2"), "Pack", "folder.wav", "");
    const auto blocked = library().getChildFile ("Pack/folder.wav");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return blocked.getSiblingFile ("folder.wav.part").exists(); }));
    makeFile (blocked.getChildFile ("inside"));

    ASSERT_TRUE (waitForEnd ("62"));
    EXPECT_EQ (events.endOf ("62")->message, "Cannot replace " + blocked.getFullPathName());
    EXPECT_TRUE (blocked.getChildFile ("inside").existsAsFile());
    // The failed move also cleans up its part file, while the folder and its content stay.
    EXPECT_FALSE (blocked.getSiblingFile ("folder.wav.part").exists());
}

TEST_F (DownloadTest, FileSystemFailuresGiveTheirTexts)
{
    // The pack's folder is a file.
    makeFile (library().getChildFile ("Blocked"));
    store->download ("71", serverLink ("bytes/10"), "Blocked", "a.wav", "");
    ASSERT_TRUE (waitForEnd ("71"));
    EXPECT_EQ (events.endOf ("71")->message, "Cannot create the folder " + library().getChildFile ("Blocked").getFullPathName());

    // The part file's name is held by a folder that cannot be deleted.
    const auto part = library().getChildFile ("Pack/b.wav.part");
    // The file inside keeps a plain, non-recursive delete from removing the folder.
    makeFile (part.getChildFile ("inside"));
    store->download ("72", serverLink ("bytes/10"), "Pack", "b.wav", "");
    ASSERT_TRUE (waitForEnd ("72"));
    EXPECT_EQ (events.endOf ("72")->message, "Cannot write to " + part.getFullPathName());
    part.deleteRecursively();

    // A disk that fills up during the transfer, and one that is full before the final flush.
    const TinyDisk disk (library().getChildFile ("Disk"));

    // The two cases above have been checked by now; the rest needs the small disk, so the test is
    // skipped where none can be mounted.
    if (! disk.isMounted())
        GTEST_SKIP() << "no tmpfs could be mounted";

    // These 262144 bytes are more than the disk can take, so a write fails while data is still
    // coming in.
    store->download ("73", serverLink ("bytes/262144"), "Disk", "big.wav", "");
    ASSERT_TRUE (waitForEnd ("73"));
    const auto bigPart = library().getChildFile ("Disk/big.wav.part");
    EXPECT_EQ (events.endOf ("73")->message, "Cannot write to " + bigPart.getFullPathName() + ". Is the disk full?");
    EXPECT_FALSE (bigPart.exists());

    disk.fill();
    store->download ("74", serverLink ("bytes/100"), "Disk", "small.wav", "");
    ASSERT_TRUE (waitForEnd ("74"));
    const auto smallPart = library().getChildFile ("Disk/small.wav.part");
    // Compares only the beginning, since the text after the colon is the reason given for this
    // failure and not the fixed question of the case before.
    EXPECT_TRUE (events.endOf ("74")->message.startsWith ("Cannot write to " + smallPart.getFullPathName() + ": "))
        << events.endOf ("74")->message;
    EXPECT_FALSE (smallPart.exists());
    EXPECT_FALSE (library().getChildFile ("Disk/small.wav").exists());
}

TEST_F (DownloadTest, AFolderThatCannotTakeTheFileGivesCannotSave)
{
    store->download ("75", serverLink ("drip/200000/2"), "Pack", "c.wav", "");
    const auto target = library().getChildFile ("Pack/c.wav");
    // Freezing the folder any earlier would stop the part file from being created and lead to
    // another error.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return target.getSiblingFile ("c.wav.part").exists(); }));

    {
        const ImmutableFolder frozen (target.getParentDirectory());

        if (! frozen.isImmutable())
            GTEST_SKIP() << "chattr +i is not available";

        // Waits inside the scope, so the folder is still immutable when the finished file has to
        // be moved. Writing to the open part file goes on, but its name cannot change.
        ASSERT_TRUE (waitForEnd ("75"));
    }

    // The part file is not checked here, because an immutable folder does not allow it to be
    // deleted either.
    EXPECT_EQ (events.endOf ("75")->message, "Cannot save " + target.getFullPathName());
    EXPECT_FALSE (target.exists());
}

TEST_F (DownloadTest, AStoreDestroyedDuringADownloadReportsNothing)
{
    store->download ("81", serverLink ("drip/4000000/1"), "Pack", "gone.wav", "");
    // The start and at least one report: the job is now in the middle of its transfer.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return events.eventsFor ("81").size() >= 2; }));
    const auto before = events.size();

    store.reset(); // waits for the job, which stops at its next test

    // The condition is never true, so this runs the message loop for the full 500 ms and gives a
    // late message time to arrive.
    runMessageLoopUntil ([] { return false; }, 500);
    EXPECT_EQ (events.size(), before);

    // The store is gone and cannot be asked for its folder. No other folder was set in this test,
    // so the default is where the file would be.
    const auto target = juce::File (CloudStore::getDefaultLibraryFolder()).getChildFile ("Pack/gone.wav");
    EXPECT_FALSE (target.getSiblingFile ("gone.wav.part").exists());

    // A job already past its last test of the stop request puts the whole file in place.
    if (target.exists())
        EXPECT_EQ (target.getSize(), 4000000);

    // The finished message found no store, so the list did not record it.
    store = CloudStoreTestAccess::createSeparate();
    EXPECT_EQ (CloudStoreTestAccess::getDownloads (*store).count ("81"), 0u);
}

TEST_F (DownloadTest, ATakenNameCountsOnFromItsNumberAsJuceDoes)
{
    // A number in brackets at the end of the stem counts on: a taken kick(2) becomes kick(3), even
    // where kick(2)(2) exists. Brackets without a number, as in kick(x), or with no text before
    // them, as in (2), belong to the name and get a new (2).
    const struct { const char* name; std::initializer_list<const char*> existing; const char* expected; } cases[] = {
        { "kick.wav", { "kick.wav" }, "kick(2).wav" },
        { "kick(2).wav", { "kick(2).wav" }, "kick(3).wav" },
        { "kick(2).wav", { "kick(2).wav", "kick(3).wav" }, "kick(4).wav" },
        { "take(9).wav", { "take(9).wav" }, "take(10).wav" },
        { "kick (2).wav", { "kick (2).wav" }, "kick (3).wav" },
        { "a(1)(2).wav", { "a(1)(2).wav" }, "a(1)(3).wav" },
        { "kick(2)", { "kick(2)" }, "kick(3)" },
        { "kick(x).wav", { "kick(x).wav" }, "kick(x)(2).wav" },
        { "(2).wav", { "(2).wav" }, "(2)(2).wav" },
        { "kick(0).wav", { "kick(0).wav" }, "kick(1).wav" },
        { "kick(2).wav", { "kick(2).wav", "kick(2)(2).wav" }, "kick(3).wav" },
    };

    int number = 400;

    for (const auto& c : cases)
    {
        const juce::String id (++number);
        // A folder for each row keeps the files of the other rows from taking a name.
        const auto folder = library().getChildFile ("Case" + id);

        for (const auto* name : c.existing)
            makeFile (folder.getChildFile (name));

        // The reference: JUCE's own choice of a free name for that stem and extension.
        const juce::String name (c.name);
        // For kick(2).wav the dot is at 7, which gives the stem kick(2) and the extension .wav. A
        // name without a dot is all stem.
        const auto dot = name.lastIndexOfChar ('.');
        const auto juceChoice = folder.getNonexistentChildFile (dot < 0 ? name : name.substring (0, dot),
                                                                dot < 0 ? juce::String() : name.substring (dot), true);
        // Taken before the download starts, since afterwards the name is in use and JUCE would
        // answer with the next one.
        EXPECT_EQ (juceChoice.getFileName(), juce::String (c.expected)) << c.name;

        store->download (id, serverLink ("bytes/64"), "Case" + id, c.name, "");
        ASSERT_TRUE (waitForEnd (id));
        EXPECT_EQ (events.endOf (id)->status, "done") << events.endOf (id)->message;
        EXPECT_EQ (store->getDownloadedFile (id), folder.getChildFile (c.expected)) << c.name;
    }
}

TEST_F (DownloadTest, ANameAndItsPartFileNameDownloadingTogetherKeepTheirOwnBytes)
{
    // Each order: the first is still running when the second is asked for.
    const struct { const char* first; const char* second; const char* secondGets; } cases[] = {
        { "x.wav", "x.wav.part", "x.wav(2).part" },
        { "y.wav.part", "y.wav", "y(2).wav" },
    };

    int number = 430;

    for (const auto& c : cases)
    {
        const juce::String first (++number), second (++number);
        // While x.wav is fetched its data lies in x.wav.part, the very name asked for next, so the
        // second download must move on to x.wav(2).part. In the other order y.wav would need
        // y.wav.part for its data, so it becomes y(2).wav.
        store->download (first, serverLink ("drip/300001/2"), "Pair", c.first, "");
        store->download (second, serverLink ("drip/300002/1"), "Pair", c.second, "");
        ASSERT_TRUE (waitForEnd (first));
        ASSERT_TRUE (waitForEnd (second));
        EXPECT_EQ (events.endOf (first)->status, "done") << events.endOf (first)->message;
        EXPECT_EQ (events.endOf (second)->status, "done") << events.endOf (second)->message;

        const auto folder = library().getChildFile ("Pair");
        EXPECT_EQ (store->getDownloadedFile (first), folder.getChildFile (c.first));
        EXPECT_EQ (store->getDownloadedFile (second), folder.getChildFile (c.secondGets));
        // The sizes differ by one byte, so data that ended up in the wrong file would be noticed.
        EXPECT_EQ (bytesOf (folder.getChildFile (c.first)), serverPattern (300001)) << c.first;
        EXPECT_EQ (bytesOf (folder.getChildFile (c.secondGets)), serverPattern (300002)) << c.secondGets;
    }

    juce::StringArray names;

    for (const auto& path : listFiles (library().getChildFile ("Pair")))
        names.add (juce::File (path).getFileName());

    names.sort (false);
    // Just the four targets are left. The two names ending in .part are finished downloads, not
    // remains.
    EXPECT_EQ (names, juce::StringArray ({ "x.wav", "x.wav(2).part", "y(2).wav", "y.wav.part" }));
}

TEST_F (DownloadTest, LongNamesInWideCharactersFitTheFileSystem)
{
    // Three bytes each in UTF-8, and four: 120 of them are far beyond Linux's 255 bytes.
    const auto cjk = [] (int n) { return juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe9\x9f\xb3"), n); };
    // Four bytes a character, so 60 of them make 240, as do 80 of the three-byte ones. Names are
    // cut at that length.
    const auto drum = [] (int n) { return juce::String::repeatedString (juce::CharPointer_UTF8 ("\xf0\x9f\xa5\x81"), n); };

    // Cutting to 240 bytes leaves room for what is added later: "(2)" makes 243 and ".part" 248,
    // below 255. In the first row the cut falls within the wide characters, so the .wav is lost as
    // well.
    const struct { juce::String pack, folder, name, expected; } cases[] = {
        { cjk (200), drum (150), cjk (100) + ".wav", cjk (80) + "/" + drum (60) + "/" + cjk (80) },
        { drum (120), cjk (90) + "/" + cjk (3), drum (50) + ".wav", drum (60) + "/" + cjk (80) + "/" + cjk (3) + "/" + drum (50) + ".wav" },
        // Taken names get their number, and their part files still fit.
        { cjk (200), drum (150), cjk (100) + ".wav", cjk (80) + "/" + drum (60) + "/" + cjk (80) + "(2)" },
        { drum (120), cjk (90) + "/" + cjk (3), drum (50) + ".wav", drum (60) + "/" + cjk (80) + "/" + cjk (3) + "/" + drum (50) + "(2).wav" },
        { "p", "", cjk (79) + "(2)", "p/" + cjk (79) + "(2)" },
        { "p", "", cjk (79) + "(2)", "p/" + cjk (79) + "(3)" },
    };

    int number = 450;

    // The rows build on each other: the third and fourth repeat the first two and find their names
    // taken. In the fifth, 79 * 3 + 3 = 240 bytes fit uncut, so the (2) survives and the sixth can
    // count on to (3).
    for (const auto& c : cases)
    {
        const juce::String id (++number);
        store->download (id, serverLink ("drip/200000/1"), c.pack, c.name, c.folder);
        ASSERT_TRUE (waitForEnd (id));
        EXPECT_EQ (events.endOf (id)->status, "done") << id << ": " << events.endOf (id)->message;

        const auto target = library().getChildFile (c.expected);
        EXPECT_EQ (store->getDownloadedFile (id), target) << id;
        EXPECT_EQ (bytesOf (target), serverPattern (200000)) << id;
    }
}

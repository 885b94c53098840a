/*
 * Checks the preview cache: how its files are scrambled and opened, which sounds count as
 * playable, and what clearing and the start-up trim remove. The tests write cache files
 * themselves, with the seed that the store gives for the sound, so no fetch is needed. A sound
 * marked as in flight has its cache file left alone, both by reading and by clearing. Creating a
 * store queues the trim on its download pool, so a test has to wait for that pool before it relies
 * on the contents of the folder.
 */
#include "StoreTestSupport.h"
#include "store/DeviceIdentity.h"
#include "store/PreviewScrambler.h"
#include "store/StoreFiles.h"

#include <unistd.h>

using namespace storetest;
using velmoranth::CloudStore;
using velmoranth::CloudStoreTestAccess;

namespace
{
class PreviewCacheTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        store = CloudStoreTestAccess::createSeparate();
        // Without this wait the trim could still be running while a test puts its files into the
        // cache folder.
        waitForTrim();
    }

    void TearDown() override
    {
        store.reset();
        StoreTest::TearDown();
    }

    void waitForTrim()
    {
        auto& pool = CloudStoreTestAccess::getDownloadPool (*store);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return pool.getNumJobs() == 0; }));
    }

    // A cache file holding the bytes scrambled as a fetch would have written them.
    juce::File writeCached (const juce::String& id, juce::MemoryBlock bytes)
    {
        // Scrambling is an XOR with a stream made from the seed, so the same call scrambles and
        // restores. The seed depends on the install id, so the file suits only stores with the
        // same id. The bytes come in by value, which leaves the caller's copy plain for
        // comparison.
        velmoranth::PreviewScrambler (store->previewSeed (id)).apply (bytes.getData(), bytes.getSize());
        const auto file = CloudStore::previewCacheFile (id);
        file.getParentDirectory().createDirectory();
        // replaceWithData would delete the file for no bytes.
        if (bytes.isEmpty())
            file.create();
        else
            file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    std::unique_ptr<CloudStore> store;
};

// A file of that apparent size without writing its bytes (a sparse file).
juce::File sizedFile (const juce::File& file, juce::int64 size, juce::Time modified)
{
    file.getParentDirectory().createDirectory();
    file.create();
    EXPECT_EQ (::truncate (file.getFullPathName().toRawUTF8(), size), 0);
    // The time is set last because truncate changes the modification time itself.
    file.setLastModificationTime (modified);
    return file;
}

juce::MemoryBlock someBytes (size_t count)
{
    juce::MemoryBlock block (count);
    // The fixed seed gives the same bytes in each run.
    juce::Random (7).fillBitsRandomly (block.getData(), block.getSize());
    return block;
}
} // namespace

TEST_F (PreviewCacheTest, TheSeedDependsOnTheInstallAndTheSound)
{
    const auto installId = CloudStoreTestAccess::getInstallId (*store);
    // Spells out the hashed text: the install id, a bar, the sound id and then the salt, with
    // nothing in between.
    EXPECT_EQ (store->previewSeed ("12"), velmoranth::fnv1a64 (installId + "|12" + VELMORANTH_PREVIEW_CACHE_SALT));
    EXPECT_NE (store->previewSeed ("12"), store->previewSeed ("13"));
    // The salt is part of the hashed text. A different one gives other seeds, and cache files that
    // are already on disk would then be read back as noise.
    EXPECT_EQ (juce::String (VELMORANTH_PREVIEW_CACHE_SALT).length(), 22);
    EXPECT_EQ (CloudStore::previewCacheFile ("12"), velmoranth::previewCacheFolder().getChildFile ("12.vmp"));
}

TEST_F (PreviewCacheTest, SourcesOfDownloadedAndCachedSounds)
{
    const auto data = someBytes (5000);
    writeCached ("12", data);

    auto cached = store->openSoundSource ("12");
    ASSERT_NE (cached.stream, nullptr);
    EXPECT_FALSE (cached.isDownloaded);
    juce::MemoryBlock read;
    cached.stream->readIntoMemoryBlock (read);
    // The stream undoes the scrambling as it is read, so the caller gets plain bytes although the
    // file holds scrambled ones.
    EXPECT_EQ (read, data);

    // Being fetched again: the cache file is not used.
    CloudStoreTestAccess::setPreviewInFlight (*store, "12", true);
    EXPECT_EQ (store->openSoundSource ("12").stream, nullptr);
    EXPECT_FALSE (store->hasPlayableCopy ("12"));

    // A downloaded file wins, even while a fetch runs.
    const auto file = makeFile (homeFolder().getChildFile ("12.wav"), "downloaded");
    CloudStoreTestAccess::recordDownload (*store, "12", file);
    auto downloaded = store->openSoundSource ("12");
    ASSERT_NE (downloaded.stream, nullptr);
    EXPECT_TRUE (downloaded.isDownloaded);
    EXPECT_EQ (downloaded.stream->readEntireStreamAsString(), "downloaded");
    EXPECT_TRUE (store->hasPlayableCopy ("12"));

    // None of these is taken for a sound id. M12 must not be read as 12, which has both a download
    // and a cache file at this point.
    for (const auto* id : { "", "0", "M12", "x" })
    {
        EXPECT_EQ (store->openSoundSource (id).stream, nullptr) << id;
        EXPECT_FALSE (store->openSoundSource (id).isDownloaded) << id;
        EXPECT_FALSE (store->hasPlayableCopy (id)) << id;
    }

    // A well-formed id with no file behind it gives the same answer as a malformed one.
    EXPECT_EQ (store->openSoundSource ("99").stream, nullptr);
    EXPECT_FALSE (store->hasPlayableCopy ("99"));
}

TEST_F (PreviewCacheTest, SizeLimitEmptyFilesAndFolders)
{
    // The limit is inclusive: 67108864 bytes, which is 64 MiB, still open and one byte more does
    // not. An empty file is not opened either, while a single byte is enough.
    const struct { const char* id; juce::int64 size; bool opens; } cases[] = {
        { "1", 67108864, true }, { "2", 67108865, false }, { "3", 0, false }, { "4", 1, true },
    };

    for (const auto& c : cases)
    {
        writeCached (c.id, juce::MemoryBlock (static_cast<size_t> (c.size), true));
        EXPECT_TRUE (store->hasPlayableCopy (c.id)) << c.id; // the size is not looked at
        const auto source = store->openSoundSource (c.id);
        EXPECT_EQ (source.stream != nullptr, c.opens) << c.id;

        if (source.stream != nullptr)
            EXPECT_EQ (source.stream->getTotalLength(), c.size);
    }

    // A folder with the name of a cache file is not a playable copy, so the mere existence of the
    // path is not enough.
    CloudStore::previewCacheFile ("5").createDirectory();
    EXPECT_FALSE (store->hasPlayableCopy ("5"));
    EXPECT_EQ (store->openSoundSource ("5").stream, nullptr);
}

TEST_F (PreviewCacheTest, ReadingRenewsTheFileTime)
{
    const auto file = writeCached ("12", someBytes (10));
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::days (3);
    file.setLastModificationTime (old);
    // One second of slack, for file systems that store times more coarsely than the clock gives
    // them.
    const auto before = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (1);

    ASSERT_NE (store->openSoundSource ("12").stream, nullptr);
    // The start-up trim removes the oldest files first, so renewing the time on reading keeps
    // sounds in use longer.
    EXPECT_GE (file.getLastModificationTime(), before);
}

TEST_F (PreviewCacheTest, ClearKeepsTheSoundBeingFetchedAndOtherFiles)
{
    writeCached ("1", someBytes (100));
    writeCached ("2", someBytes (200));
    writeCached ("3", someBytes (300));
    const auto folder = velmoranth::previewCacheFolder();
    makeFile (folder.getChildFile ("3.vmp.part"), "part");
    makeFile (folder.getChildFile ("notes.txt"), "other");

    // 100 + 200 + 300 bytes. The .part file and the text file are not counted.
    EXPECT_EQ (store->getPreviewCacheBytes(), 600);
    CloudStoreTestAccess::setPreviewInFlight (*store, "3", true);
    // The result is the number of removed files. Sound 3 is in flight, so its 300 bytes stay.
    EXPECT_EQ (store->clearPreviewCache(), 2);
    EXPECT_EQ (store->getPreviewCacheBytes(), 300);

    EXPECT_TRUE (folder.getChildFile ("3.vmp").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("3.vmp.part").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("notes.txt").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("1.vmp").exists());
    EXPECT_FALSE (folder.getChildFile ("2.vmp").exists());
}

TEST_F (PreviewCacheTest, StartUpTrimBoundaries)
{
    // Four of these make exactly 1 GiB, the size up to which the trim removes nothing.
    constexpr juce::int64 quarter = 268435456; // 256 MiB
    const auto folder = velmoranth::previewCacheFolder();
    const auto now = juce::Time::getCurrentTime();
    const auto hoursAgo = [now] (int hours) { return now - juce::RelativeTime::hours (hours); };

    const struct { juce::int64 extra; juce::StringArray left; } cases[] = {
        // Exactly 1 GiB is left alone.
        { 0, { "1.vmp", "2.vmp", "3.vmp", "4.vmp", "fresh.vmp.part", "other.bin" } },
        // One byte more: the oldest goes, which brings the total to 768 MiB exactly.
        { 1, { "2.vmp", "3.vmp", "4.vmp", "fresh.vmp.part", "other.bin" } },
    };

    for (const auto& c : cases)
    {
        folder.deleteRecursively();
        // With extra 0 the four .vmp files and other.bin add up to 4 x 268435456 = 1073741824
        // bytes, because 4.vmp is 10 bytes short and other.bin supplies them. With extra 1 the
        // total is one byte over and 1.vmp, the oldest, has to go.
        sizedFile (folder.getChildFile ("1.vmp"), quarter + c.extra, hoursAgo (40));
        sizedFile (folder.getChildFile ("2.vmp"), quarter, hoursAgo (30));
        sizedFile (folder.getChildFile ("3.vmp"), quarter, hoursAgo (20));
        sizedFile (folder.getChildFile ("4.vmp"), quarter - 10, hoursAgo (10));
        sizedFile (folder.getChildFile ("other.bin"), 10, hoursAgo (1)); // counted like a cache file
        // Not part of the total, which would otherwise be well over 1 GiB in both cases. At 59
        // minutes it stays, while the stale one at 61 minutes is removed.
        sizedFile (folder.getChildFile ("fresh.vmp.part"), quarter, now - juce::RelativeTime::minutes (59));
        sizedFile (folder.getChildFile ("stale.vmp.part"), 10, now - juce::RelativeTime::minutes (61));
        // WAV files are removed whatever their age and the letter case of their extension, even
        // when the total is within the limit.
        sizedFile (folder.getChildFile ("old.wav"), 10, now);
        sizedFile (folder.getChildFile ("LOUD.WAV"), 10, now);

        store.reset();
        // The trim belongs to the creation of a store, so a new one is needed after the files of
        // each case are in place.
        store = CloudStoreTestAccess::createSeparate();
        waitForTrim();

        juce::StringArray left;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
            left.add (entry.getFile().getFileName());

        // The directory is listed in no fixed order, so both lists are sorted before they are
        // compared.
        left.sort (false);
        auto expected = c.left;
        expected.sort (false);
        EXPECT_EQ (left, expected) << c.extra;
    }
}

#include "FetchTestSupport.h"
#include "store/PreviewScrambler.h"

using namespace storetest;
using velmoranth::CloudStore;
using velmoranth::CloudStoreTestAccess;

namespace
{
class PreviewFetchTest : public FetchTest
{
protected:
    bool waitForPreview (const juce::String& id)
    {
        return runMessageLoopUntil ([&] { return ! events.previewsFor (id).empty(); });
    }
};
} // namespace

TEST_F (PreviewFetchTest, TheCacheFileIsTheResponseXoredWithTheKeystream)
{
    store->requestPreview ("12", serverLink ("bytes/300001"));
    EXPECT_TRUE (store->isPreviewInFlight ("12"));
    EXPECT_FALSE (store->hasPlayableCopy ("12"));
    store->requestPreview ("12", serverLink ("bytes/300001")); // in flight: nothing happens
    ASSERT_TRUE (waitForPreview ("12"));
    EXPECT_EQ (events.previewsFor ("12"), std::vector<bool> { true });
    EXPECT_FALSE (store->isPreviewInFlight ("12"));

    const auto cached = CloudStore::previewCacheFile ("12");
    EXPECT_EQ (cached.getFileName(), "12.vmp");
    auto bytes = bytesOf (cached);
    ASSERT_EQ (bytes.getSize(), 300001u);
    EXPECT_NE (bytes, serverPattern (300001));
    velmoranth::PreviewScrambler (store->previewSeed ("12")).apply (bytes.getData(), bytes.getSize());
    EXPECT_EQ (bytes, serverPattern (300001));
    EXPECT_FALSE (cached.getSiblingFile ("12.vmp.part").exists());

    auto source = store->openSoundSource ("12");
    ASSERT_NE (source.stream, nullptr);
    EXPECT_FALSE (source.isDownloaded);
    juce::MemoryBlock read;
    source.stream->readIntoMemoryBlock (read);
    EXPECT_EQ (read, serverPattern (300001));

    // A fetch of the same sound replaces the file in place.
    store->requestPreview ("12", serverLink ("bytes/10"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return events.previewsFor ("12").size() == 2; }));
    EXPECT_EQ (cached.getSize(), 10);
}

TEST_F (PreviewFetchTest, AFailedFetchLeavesNothingAndSaysOnlyThatItFailed)
{
    const char* const links[] = { "status/404", "status/403", "short/1000", "empty", "drop/1000" };
    int number = 200;

    for (const auto* link : links)
    {
        const juce::String id (++number);
        store->requestPreview (id, serverLink (link));
        ASSERT_TRUE (waitForPreview (id)) << link;
        EXPECT_EQ (events.previewsFor (id), std::vector<bool> { false }) << link;
        EXPECT_FALSE (CloudStore::previewCacheFile (id).exists()) << link;
        EXPECT_FALSE (CloudStore::previewCacheFile (id).getSiblingFile (id + ".vmp.part").exists()) << link;
    }

    EXPECT_EQ (events.size(), std::size (links)); // no download events, no progress
}

TEST_F (PreviewFetchTest, ANewRequestDropsTheWaitingOnesNewestFirst)
{
    // Each is running before the next is asked for, since a request drops the waiting ones.
    auto& pool = CloudStoreTestAccess::getPreviewPool (*store);
    int running = 0;

    for (const auto* id : { "1", "2", "3" })
    {
        store->requestPreview (id, serverLink ("drip/400000/2"));
        ASSERT_TRUE (waitForRunning (pool, ++running));
    }

    store->requestPreview ("4", serverLink ("bytes/10"));
    EXPECT_TRUE (store->isPreviewInFlight ("4"));
    EXPECT_EQ (events.size(), 0u);

    // The fifth drops the fourth, which hears of it before the fifth is queued.
    store->requestPreview ("5", serverLink ("bytes/10"));
    EXPECT_EQ (events.previewsFor ("4"), std::vector<bool> { false });
    EXPECT_FALSE (store->isPreviewInFlight ("4"));
    EXPECT_TRUE (store->isPreviewInFlight ("5"));
    EXPECT_EQ (events.size(), 1u);

    for (const auto* id : { "1", "2", "3", "5" })
    {
        ASSERT_TRUE (waitForPreview (id));
        EXPECT_EQ (events.previewsFor (id), std::vector<bool> { true }) << id;
    }

    EXPECT_EQ (events.previewsFor ("4"), std::vector<bool> { false });
    EXPECT_FALSE (CloudStore::previewCacheFile ("4").exists());
}

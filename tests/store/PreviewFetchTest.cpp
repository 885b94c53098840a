/*
 * Runs preview fetches against the test server and checks the cache file, the events and the order
 * in which waiting requests give way. requestPreview returns at once with the sound marked as in
 * flight. Its result arrives later as a true or false event while the message loop runs, except
 * for a request dropped by a newer one, which is told within the newer call. The last part covers
 * listeners that leave or are destroyed while work is still going on.
 */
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
    // Returns once there is a result of either kind, so the caller still has to check whether it
    // was true or false. For a sound that already has an event it returns at once.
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
    // A single entry also shows that the second request for the same sound started no fetch of its
    // own.
    EXPECT_EQ (events.previewsFor ("12"), std::vector<bool> { true });
    EXPECT_FALSE (store->isPreviewInFlight ("12"));

    const auto cached = CloudStore::previewCacheFile ("12");
    EXPECT_EQ (cached.getFileName(), "12.vmp");
    auto bytes = bytesOf (cached);
    // 300001 is 8 x 37500 + 1, so the last byte uses only part of an eight-byte keystream word.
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
    // waitForPreview would return at once here, since the first event is still in the log. Hence
    // the wait for a second one.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return events.previewsFor ("12").size() == 2; }));
    // Ten bytes and no more: nothing of the longer file is left behind them.
    EXPECT_EQ (cached.getSize(), 10);
}

TEST_F (PreviewFetchTest, AFailedFetchLeavesNothingAndSaysOnlyThatItFailed)
{
    const char* const links[] = { "status/404", "status/403", "short/1000", "empty", "drop/1000" };
    int number = 200;

    for (const auto* link : links)
    {
        // Counts up from 201, so each link has its own id and neither events nor files of one case
        // can be mistaken for those of another.
        const juce::String id (++number);
        store->requestPreview (id, serverLink (link));
        ASSERT_TRUE (waitForPreview (id)) << link;
        // The event carries no cause: a refused status and a cut-off transfer look the same to a
        // listener.
        EXPECT_EQ (events.previewsFor (id), std::vector<bool> { false }) << link;
        EXPECT_FALSE (CloudStore::previewCacheFile (id).exists()) << link;
        EXPECT_FALSE (CloudStore::previewCacheFile (id).getSiblingFile (id + ".vmp.part").exists()) << link;
    }

    // One event for each link and nothing else.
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
        // Waits for one more running job on each pass. After the third, the pool is busy and a
        // further request has to wait.
        ASSERT_TRUE (waitForRunning (pool, ++running));
    }

    store->requestPreview ("4", serverLink ("bytes/10"));
    EXPECT_TRUE (store->isPreviewInFlight ("4"));
    EXPECT_EQ (events.size(), 0u);

    // The fifth drops the fourth, which hears of it before the fifth is queued.
    store->requestPreview ("5", serverLink ("bytes/10"));
    // The message loop has not run since the request, so the event for the fourth sound was
    // delivered inside the call for the fifth.
    EXPECT_EQ (events.previewsFor ("4"), std::vector<bool> { false });
    EXPECT_FALSE (store->isPreviewInFlight ("4"));
    EXPECT_TRUE (store->isPreviewInFlight ("5"));
    EXPECT_EQ (events.size(), 1u);

    for (const auto* id : { "1", "2", "3", "5" })
    {
        // The three running fetches are not disturbed by the newer requests and finish as usual.
        ASSERT_TRUE (waitForPreview (id));
        EXPECT_EQ (events.previewsFor (id), std::vector<bool> { true }) << id;
    }

    EXPECT_EQ (events.previewsFor ("4"), std::vector<bool> { false });
    EXPECT_FALSE (CloudStore::previewCacheFile ("4").exists());
}

namespace
{
// Runs an action the first time it hears of a sound, as an editor that closes on an event would.
class ActingListener final : public CloudStore::Listener
{
public:
    ActingListener (juce::String soundId, std::function<void()> toRun) : id (std::move (soundId)), action (std::move (toRun)) {}

    void previewReady (const juce::String& soundId, bool) override { heard (soundId); }
    void downloadChanged (const velmoranth::DownloadEvent& event) override { heard (event.id); }

private:
    void heard (const juce::String& soundId)
    {
        // exchange empties the member before the action runs, so an action that leads to another
        // event for the same sound cannot start itself again.
        if (soundId == id && action != nullptr)
            std::exchange (action, nullptr)();
    }

    juce::String id;
    std::function<void()> action;
};
} // namespace

// A freed listener that is still called shows up as a use after free under AddressSanitizer.
TEST_F (PreviewFetchTest, AListenerThatLeftAndWasDestroyedHearsNothingMore)
{
    auto gone = std::make_unique<EventLog>();
    store->addListener (gone.get());
    store->download ("91", serverLink ("drip/300000/1"), "Pack", "late.wav", "");
    store->requestPreview ("92", serverLink ("drip/300000/1"));
    // Both jobs must be running before the listener leaves, so that their remaining events come
    // after it is destroyed.
    ASSERT_TRUE (waitForRunning (CloudStoreTestAccess::getDownloadPool (*store), 1));
    ASSERT_TRUE (waitForRunning (CloudStoreTestAccess::getPreviewPool (*store), 1));
    // Shows that the listener was really registered and had heard of the download before it left.
    EXPECT_GE (gone->eventsFor ("91").size(), 1u);

    store->removeListener (gone.get());
    gone.reset();

    ASSERT_TRUE (waitForEnd ("91"));
    ASSERT_TRUE (waitForPreview ("92"));
    // The fixture's own log still gets the results, so removing one listener did not stop the work
    // or the events of the others.
    EXPECT_EQ (events.endOf ("91")->status, "done");
    EXPECT_EQ (events.previewsFor ("92"), std::vector<bool> { true });

    // One listener's call removes and destroys a later one, which then hears nothing of it.
    std::unique_ptr<EventLog> later;
    // Captures the pointer by reference, so it acts on the log that is assigned only after closer
    // is built. The listener is removed before it is destroyed; the other order would leave the
    // store with a dangling pointer.
    ActingListener closer ("93", [&]
    {
        store->removeListener (later.get());
        later.reset();
    });
    store->addListener (&closer);
    later = std::make_unique<EventLog>();
    store->addListener (later.get());

    store->requestPreview ("93", serverLink ("bytes/100"));
    ASSERT_TRUE (waitForPreview ("93"));
    // A null pointer proves that the action ran, and not merely that nothing went wrong.
    EXPECT_EQ (later, nullptr);
    // closer is a local object and has to be removed before it goes out of scope. The one listener
    // left is the fixture's log.
    store->removeListener (&closer);
    EXPECT_EQ (CloudStoreTestAccess::getListenerCount (*store), 1);
}

/*
 * Checks the lifetime and threading rules of the shared sound store: one instance for all holders,
 * thread pools, a background queue, listeners and the rule for sound ids. The lifetime tests go
 * through CloudStore::getShared, while the pool, queue and listener tests build a store of their
 * own through CloudStoreTestAccess, so that the test decides when it is destroyed. Jobs signal
 * events to fix the order of steps between threads, and the waits for them end after 30 seconds,
 * so a hang becomes a failure.
 */
#include "StoreTestSupport.h"
#include "core/VelmoranthProcessor.h"
#include "store/StoreFiles.h"

#include <atomic>
#include <thread>

using namespace storetest;
using velmoranth::CloudStore;
using velmoranth::CloudStoreTestAccess;

namespace
{
class CloudStoreTest : public StoreTest {};

// A pool job that runs until it is asked to stop, and says so.
class StoppableJob final : public juce::ThreadPoolJob
{
public:
    StoppableJob (juce::WaitableEvent& startedEvent, std::atomic<bool>& sawStopFlag)
        : juce::ThreadPoolJob ("stoppable"), started (startedEvent), sawStop (sawStopFlag) {}

    JobStatus runJob() override
    {
        started.signal();

        // shouldExit() turns true once the pool asks the job to stop, so getting past this loop is
        // the proof that the request arrived.
        while (! shouldExit())
            juce::Thread::sleep (1);

        sawStop = true;
        return jobHasFinished;
    }

private:
    juce::WaitableEvent& started;
    // Held by reference because the pool deletes the job when it ends, and the test reads the flag
    // after that.
    std::atomic<bool>& sawStop;
};

struct RecordingListener final : CloudStore::Listener
{
    explicit RecordingListener (juce::StringArray& callsToRecordInto, const juce::String& listenerName)
        : calls (callsToRecordInto), name (listenerName) {}

    void previewReady (const juce::String& id, bool success) override
    {
        // Gives entries such as "a 12 ok". Several listeners write into one array, so its order is
        // the order of the calls.
        calls.add (name + " " + id + (success ? " ok" : " failed"));

        // Runs from inside the call, so a callback that changes the listener list does so in the
        // middle of the store's pass.
        if (onCall != nullptr)
            onCall();
    }

    void downloadChanged (const velmoranth::DownloadEvent&) override {}

    juce::StringArray& calls;
    juce::String name;
    std::function<void()> onCall;
};
} // namespace

TEST_F (CloudStoreTest, OneStoreWhileAnyShareLivesAndANewOneReadsTheFilesAgain)
{
    auto first = CloudStore::getShared();
    auto second = CloudStore::getShared();
    EXPECT_EQ (first, second);

    // Files changed by another process while the store lives are not read again...
    makeFile (velmoranth::accountFile(), "{\"version\": 1, \"deviceId\": \"ABCDEF12\", \"libraryFolder\": \"/srv/Library\"}");
    // The wav file is really made, because getDownloadedIds leaves out entries whose file does not
    // exist.
    makeFile (velmoranth::downloadsFile(), "{\"version\": 1, \"files\": {\"7\": \"" + makeFile (homeFolder().getChildFile ("7.wav")).getFullPathName() + "\"}}");
    EXPECT_EQ (first->getLibraryFolder(), CloudStore::getDefaultLibraryFolder());

    // A weak pointer is not a share, so it can watch the store go without keeping it alive.
    const std::weak_ptr<CloudStore> old = first;
    first.reset();
    EXPECT_FALSE (old.expired());
    second.reset();
    EXPECT_TRUE (old.expired()); // destroyed with the last share

    // ...but the next store reads them.
    const auto next = CloudStore::getShared();
    EXPECT_EQ (next->getLibraryFolder(), juce::File ("/srv/Library"));
    EXPECT_EQ (CloudStoreTestAccess::getInstallId (*next), "ABCDEF12");
    EXPECT_EQ (next->getDownloadedIds(), juce::StringArray ("7"));
}

TEST_F (CloudStoreTest, TwoThreadsAskingAtOnceGetOneStore)
{
    for (int round = 0; round < 20; ++round)
    {
        std::shared_ptr<CloudStore> a, b;
        std::atomic<int> ready { 0 };
        const auto ask = [&] (std::shared_ptr<CloudStore>& into)
        {
            ++ready;
            // Both threads spin until the count is 2, which brings the two getShared calls as
            // close together as possible.
            while (ready.load() < 2) {}
            into = CloudStore::getShared();
        };

        std::thread one (ask, std::ref (a)), two (ask, std::ref (b));
        one.join();
        two.join();

        ASSERT_NE (a, nullptr);
        ASSERT_EQ (a, b) << "round " << round;
        // Two owners, a and b: getShared itself keeps no share. Both go at the end of the round,
        // so the next round races to create a store again.
        EXPECT_EQ (a.use_count(), 2);
    }
}

TEST_F (CloudStoreTest, ProcessorsShareOneStoreAndTheLastOneDestroysIt)
{
    auto first = std::make_unique<VelmoranthProcessor>();
    auto second = std::make_unique<VelmoranthProcessor>();

    // The share returned here ends with the statement, so the count of 2 that follows is the two
    // processors alone.
    std::weak_ptr<CloudStore> shared = CloudStore::getShared();
    EXPECT_EQ (shared.use_count(), 2);

    first.reset();
    EXPECT_EQ (shared.use_count(), 1);
    second.reset();
    EXPECT_TRUE (shared.expired());

    // The next processor makes a new store.
    const auto third = std::make_unique<VelmoranthProcessor>();
    shared = CloudStore::getShared();
    EXPECT_EQ (shared.use_count(), 1);
}

TEST_F (CloudStoreTest, PoolsHaveTheirThreadsAndNames)
{
    auto store = CloudStoreTestAccess::createSeparate();
    const struct { juce::ThreadPool& pool; int threads; const char* name; } pools[] = {
        { CloudStoreTestAccess::getPreviewPool (*store), 3, "Velmoranth previews" },
        { CloudStoreTestAccess::getDownloadPool (*store), 3, "Velmoranth downloads" },
        { CloudStoreTestAccess::getWorkPool (*store), 1, "Velmoranth work" },
    };

    for (const auto& p : pools)
    {
        SCOPED_TRACE (p.name);
        EXPECT_EQ (p.pool.getNumThreads(), p.threads);

        juce::String threadName;
        juce::WaitableEvent done;
        p.pool.addJob ([&]
        {
            // Read on the pool's own thread. The write comes before the signal and the test reads
            // after the wait, so the two never overlap.
            threadName = juce::Thread::getCurrentThread()->getThreadName();
            done.signal();
        });
        ASSERT_TRUE (done.wait (30000));
        EXPECT_EQ (threadName, p.name);
    }

    EXPECT_EQ (store->getActiveDownloadCount(), 0);
    EXPECT_FALSE (store->isPreviewInFlight ("1"));
}

TEST_F (CloudStoreTest, RunInBackgroundRunsOneFunctionAtATimeInTheOrderQueued)
{
    auto store = CloudStoreTestAccess::createSeparate();
    juce::WaitableEvent firstStarted, releaseFirst, secondDone;
    std::atomic<bool> firstFinished { false }, secondSawFirstFinished { false };
    juce::String threadName;

    store->runInBackground ([&]
    {
        firstStarted.signal();
        releaseFirst.wait (30000);
        firstFinished = true;
    });
    // The first function now holds the work thread and stays there until it is released, so what
    // is queued next has to wait behind it.
    ASSERT_TRUE (firstStarted.wait (30000));

    store->runInBackground ([&]
    {
        // With a second work thread this could run while the first function is still blocked, and
        // would then read false.
        secondSawFirstFinished = firstFinished.load();
        threadName = juce::Thread::getCurrentThread()->getThreadName();
        secondDone.signal();
    });
    store->runInBackground (nullptr); // an empty function is not queued

    releaseFirst.signal();
    ASSERT_TRUE (secondDone.wait (30000));
    EXPECT_TRUE (secondSawFirstFinished);
    EXPECT_EQ (threadName, "Velmoranth work");
}

TEST_F (CloudStoreTest, DestructionStopsThePoolsJobsWaitsForWorkAndDropsWhatIsQueued)
{
    auto store = CloudStoreTestAccess::createSeparate();
    juce::WaitableEvent previewStarted, downloadStarted, workStarted;
    std::atomic<bool> previewStopped { false }, downloadStopped { false }, workFinished { false }, queuedRan { false };

    // The true hands the job to the pool, which deletes it when it has finished.
    CloudStoreTestAccess::getPreviewPool (*store).addJob (new StoppableJob (previewStarted, previewStopped), true);
    CloudStoreTestAccess::getDownloadPool (*store).addJob (new StoppableJob (downloadStarted, downloadStopped), true);
    store->runInBackground ([&]
    {
        // Cannot see the stop request: the destructor waits for it.
        workStarted.signal();
        // Long enough for reset() to be called while this function runs: workFinished can be true
        // right after it only if the destructor waited.
        juce::Thread::sleep (300);
        workFinished = true;
    });
    // Sits behind the sleeping function on the single work thread, so it is still queued when
    // destruction begins.
    store->runInBackground ([&] { queuedRan = true; });

    // All three must be running before the reset. A job that had not started could be dropped from
    // the queue and leave its flag false.
    ASSERT_TRUE (previewStarted.wait (30000));
    ASSERT_TRUE (downloadStarted.wait (30000));
    ASSERT_TRUE (workStarted.wait (30000));

    store.reset();
    EXPECT_TRUE (previewStopped);
    EXPECT_TRUE (downloadStopped);
    EXPECT_TRUE (workFinished);
    EXPECT_FALSE (queuedRan);
}

TEST_F (CloudStoreTest, ListenersAreCalledInTheOrderAddedAndOnceEach)
{
    auto store = CloudStoreTestAccess::createSeparate();
    juce::StringArray calls;
    RecordingListener a (calls, "a"), b (calls, "b"), c (calls, "c");

    store->addListener (&a);
    store->addListener (&b);
    store->addListener (&a);
    store->addListener (nullptr);
    store->addListener (&c);
    // Five calls leave three listeners: the second a and the null pointer add nothing.
    EXPECT_EQ (CloudStoreTestAccess::getListenerCount (*store), 3);

    // A listener removed during a call is not called afterwards in that pass.
    a.onCall = [&] { store->removeListener (&b); };
    CloudStoreTestAccess::callPreviewReady (*store, "12", true);
    // a takes b out during its own call. c, which stood behind b, is still reached, so the removal
    // skips no one else.
    EXPECT_EQ (calls, juce::StringArray ("a 12 ok", "c 12 ok"));

    store->removeListener (&a);
    store->removeListener (&c);
    store->removeListener (nullptr);
    // b went during the pass, so removing a and c empties the list; removing null changes nothing.
    EXPECT_EQ (CloudStoreTestAccess::getListenerCount (*store), 0);
}

TEST_F (CloudStoreTest, SoundIdRule)
{
    // The rule: an optional lower-case m, then 1 to 12 digits of which the first is not 0. So
    // 999999999999 with 12 digits passes and 1234567890123 with 13 does not.
    const struct { const char* id; bool valid; } cases[] = {
        { "1", true }, { "m1", true }, { "999999999999", true }, { "m999999999999", true }, { "1234567890", true },
        { "", false }, { "m", false }, { "M1", false }, { "0", false }, { "01", false }, { "m01", false },
        { "1234567890123", false }, { "mm1", false }, { "1a", false }, { " 1", false }, { "-1", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CloudStore::isValidSoundId (c.id), c.valid) << c.id;
}

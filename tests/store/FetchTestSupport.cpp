/*
 * Gives the fetch tests their server links, the server's request log and a store whose events are
 * recorded. A test starts a job, then runs the message loop until the listener has logged the
 * awaited event, so waiting must not block that thread.
 */
#include "FetchTestSupport.h"

namespace storetest
{

juce::String serverLink (const juce::String& route)
{
    return "https://objects.localhost/" + route;
}

juce::MemoryBlock serverPattern (size_t count)
{
    juce::MemoryBlock block (count);

    // Starts 7, 38, 69 and wraps at 256; it must match the server's own formula byte for byte.
    for (size_t i = 0; i < count; ++i)
        static_cast<juce::uint8*> (block.getData())[i] = static_cast<juce::uint8> ((i * 31 + 7) % 256);

    return block;
}

juce::String movedLink (int status, const juce::String& location)
{
    // Escaping as a parameter turns "/bytes/12" into "%2Fbytes%2F12". A nested link thus stays one
    // "to" value, and each hop unwraps one layer.
    return serverLink ("moved/" + juce::String (status) + "?to=" + juce::URL::addEscapeChars (location, true));
}

juce::StringArray serverRequests()
{
    auto stream = juce::URL (serverLink ("requests"))
                      .createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                              .withConnectionTimeoutMs (20000));

    // An empty list alone would let a check for "no requests" pass with the server down, so the
    // failure is recorded here.
    if (stream == nullptr)
    {
        ADD_FAILURE() << "the test server did not answer";
        return {};
    }

    return juce::StringArray::fromLines (stream->readEntireStreamAsString().trimEnd());
}

void EventLog::previewReady (const juce::String& id, bool success)
{
    previews.emplace_back (id, success);
}

void EventLog::downloadChanged (const velmoranth::DownloadEvent& event)
{
    downloads.push_back ({ event, juce::Time::getMillisecondCounterHiRes() });
}

std::vector<EventLog::Entry> EventLog::eventsFor (const juce::String& id) const
{
    std::vector<Entry> found;

    for (const auto& entry : downloads)
        if (entry.event.id == id)
            found.push_back (entry);

    return found;
}

// The pointer is into the log and may dangle once another event is added.
const velmoranth::DownloadEvent* EventLog::endOf (const juce::String& id) const
{
    for (const auto& entry : downloads)
        if (entry.event.id == id && entry.event.status != "progress")
            return &entry.event;

    return nullptr;
}

std::vector<bool> EventLog::previewsFor (const juce::String& id) const
{
    std::vector<bool> found;

    for (const auto& [soundId, success] : previews)
        if (soundId == id)
            found.push_back (success);

    return found;
}

void FetchTest::SetUp()
{
    StoreTest::SetUp();
    velmoranth::CloudStore::setObjectStorageSuffix (".localhost");
    store = velmoranth::CloudStoreTestAccess::createSeparate();
    auto& pool = velmoranth::CloudStoreTestAccess::getDownloadPool (*store);
    // Waiting here keeps the trim out of later job counts.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return pool.getNumJobs() == 0; })); // the start-up trim
    store->addListener (&events);
}

void FetchTest::TearDown()
{
    // The store is null if set-up failed before creating it; this still runs then.
    if (store != nullptr)
        store->removeListener (&events);

    // The store must go before the log it reports to, which as the later member would otherwise be
    // destroyed first.
    store.reset();
    StoreTest::TearDown();
}

bool FetchTest::waitForEnd (const juce::String& id, int limitMs)
{
    return runMessageLoopUntil ([&] { return events.endOf (id) != nullptr; }, limitMs);
}

bool FetchTest::waitForRunning (juce::ThreadPool& pool, int count, int limitMs)
{
    // Counts running jobs only, not queued ones.
    return runMessageLoopUntil ([&] { return pool.getNamesOfAllJobs (true).size() >= count; }, limitMs);
}

} // namespace storetest

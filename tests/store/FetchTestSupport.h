#pragma once

#include "StoreTestSupport.h"

#include <vector>

namespace storetest
{

// The address of the loopback HTTPS test server (tools/https-test-server.py) for one route; its
// hosts end in ".localhost", which libcurl resolves to loopback.
juce::String serverLink (const juce::String& route);

// The bytes that the server sends for a route of count bytes.
juce::MemoryBlock serverPattern (size_t count);

// A link of the server that answers with the status and the Location given (route "moved").
juce::String movedLink (int status, const juce::String& location);

// Every request that the server has seen since it started, as "host<tab>request line".
juce::StringArray serverRequests();

// Records every event of a store, with the time it arrived. Threading: message thread.
class EventLog final : public velmoranth::CloudStore::Listener
{
public:
    struct Entry
    {
        velmoranth::DownloadEvent event;
        double timeMs = 0;
    };

    void previewReady (const juce::String& id, bool success) override;
    void downloadChanged (const velmoranth::DownloadEvent& event) override;

    std::vector<Entry> eventsFor (const juce::String& id) const;
    // The "done", "error" or "cancelled" event of a download, if one came.
    const velmoranth::DownloadEvent* endOf (const juce::String& id) const;
    // The previewReady results for a sound, in order.
    std::vector<bool> previewsFor (const juce::String& id) const;
    size_t size() const { return downloads.size() + previews.size(); }

private:
    std::vector<Entry> downloads;
    std::vector<std::pair<juce::String, bool>> previews;
};

// Base of the fetch tests: a store of the test's own, with the test server's domain suffix, whose
// start-up trim has finished; the library folder is in the private HOME.
class FetchTest : public StoreTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the message loop until the download has ended; false if it did not within the limit.
    bool waitForEnd (const juce::String& id, int limitMs = 60000);
    // Runs the message loop until this many jobs run in the pool.
    static bool waitForRunning (juce::ThreadPool& pool, int count, int limitMs = 30000);

    std::unique_ptr<velmoranth::CloudStore> store;
    EventLog events;
};

} // namespace storetest

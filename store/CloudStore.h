#pragma once

#include "store/DownloadEvent.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace velmoranth
{

// The one store of a process: the account, the device identity, the library folder, the download
// list, and the thread pools that fetch jobs and background work run on. Every processor holds a
// share of it; the last share to go destroys it.
// Threading: getShared on any thread; every other call on the message thread; the destructor on
// the thread of the last release, where it may block up to 10 seconds for each pool.
class CloudStore final
{
public:
    // The store's observer; called on the message thread, in the order of adding.
    struct Listener
    {
        virtual ~Listener() {}
        virtual void previewReady (const juce::String& id, bool success) = 0;
        virtual void downloadChanged (const DownloadEvent& event) = 0;
    };

    static std::shared_ptr<CloudStore> getShared(); // any thread
    ~CloudStore();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Runs the function on the work pool, one at a time in the order queued. It must carry copies
    // of what it needs and must not touch the store.
    void runInBackground (std::function<void()> function);

    int getActiveDownloadCount() const;
    bool isPreviewInFlight (const juce::String& id) const;

    // Account and device identity.
    juce::String getDeviceId() const;
    juce::String getToken() const;
    bool setToken (const juce::String& newToken);
    static bool isValidToken (const juce::String& text); // any thread

    // Library folder and download list.
    static juce::File getDefaultLibraryFolder(); // any thread
    juce::File getLibraryFolder() const;
    bool setLibraryFolder (const juce::File& folder);
    void loadDownloads();
    juce::StringArray getDownloadedIds() const;
    juce::File getDownloadedFile (const juce::String& id) const;

    static bool isValidSoundId (const juce::String& text); // any thread

private:
    CloudStore();

    void loadAccount();
    bool saveAccount();
    bool writeAccountFile() const;
    bool storeCredential() const;
    bool saveDownloads();
    void scheduleSave();
    void runScheduledSave();

    friend struct CloudStoreTestAccess;

    juce::String installId;
    juce::String deviceId;
    juce::String token;
    juce::File libraryFolder;
    bool downloadsDirty = false; // the list holds changes that are not yet in downloads.json
    bool saveScheduled = false;  // a delayed save is waiting to run
    std::map<juce::String, juce::String> downloads;
    std::set<juce::String> previewsInFlight;
    std::set<juce::String> activeDownloads;
    juce::ListenerList<Listener, juce::Array<Listener*, juce::DummyCriticalSection>> listeners;
    juce::ThreadPool previewPool;
    juce::ThreadPool downloadPool;
    juce::ThreadPool workPool;

    JUCE_DECLARE_NON_COPYABLE (CloudStore)
    JUCE_DECLARE_NON_MOVEABLE (CloudStore)
    JUCE_LEAK_DETECTOR (CloudStore)
    // Last, so that it is cleared first: job messages and the save timer then find the store gone.
    JUCE_DECLARE_WEAK_REFERENCEABLE (CloudStore)
};

} // namespace velmoranth

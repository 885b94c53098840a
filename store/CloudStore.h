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

    // Transfers. The caller has applied the sound-id and download-link rules.
    static bool isValidSoundId (const juce::String& text);       // any thread
    static bool isAllowedDownloadUrl (const juce::String& text); // any thread
    void download (const juce::String& id, const juce::String& url, const juce::String& pack,
                   const juce::String& fileName, const juce::String& folder);
    void requestPreview (const juce::String& id, const juce::String& url);
    int cancelQueuedDownloads();

    // The domain suffix that link hosts must end in; it begins with a dot. Any thread.
    static juce::String getObjectStorageSuffix();
    static void setObjectStorageSuffix (const juce::String& suffix);

    // The preview cache.
    struct SoundSource
    {
        std::unique_ptr<juce::InputStream> stream; // empty when no source is available
        bool isDownloaded = false;                 // true when stream reads the library file
    };

    static juce::File previewCacheFile (const juce::String& id); // any thread
    juce::uint64 previewSeed (const juce::String& id) const;
    SoundSource openSoundSource (const juce::String& id);
    bool hasPlayableCopy (const juce::String& id) const;
    int clearPreviewCache();
    juce::int64 getPreviewCacheBytes() const;

private:
    class FetchJob;
    class PruneJob;
    struct Waiting;

    CloudStore();

    void downloadFinished (const juce::String& id, const juce::String& targetPath, const juce::String& error);
    void downloadProgressed (const juce::String& id, double fraction);
    void previewFinished (const juce::String& id, bool success);
    juce::File chooseDownloadTarget (const juce::File& folder, const juce::String& name) const;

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
    bool tokenInFile = false;    // an older file's plain token stays in it until the credential store has it
    bool downloadsDirty = false; // the list holds changes that are not yet in downloads.json
    bool saveScheduled = false;  // a delayed save is waiting to run
    std::map<juce::String, juce::String> downloads;
    std::set<juce::String> previewsInFlight;
    std::map<juce::String, juce::File> activeDownloads; // id to target of each queued or running download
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

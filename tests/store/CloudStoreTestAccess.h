#pragma once

#include "store/CloudStore.h"

#include <memory>

namespace velmoranth
{

// The tests' way into the store's private parts: stores of their own beside the shared one, the
// step by which a finished download enters the list, and the pools and listeners.
// Threading: as the store's own members.
struct CloudStoreTestAccess
{
    static std::unique_ptr<CloudStore> createSeparate()
    {
        return std::unique_ptr<CloudStore> (new CloudStore());
    }

    // What a finished download does to the list: the entry, then the delayed save.
    static void recordDownload (CloudStore& store, const juce::String& id, const juce::File& file)
    {
        store.downloads[id] = file.getFullPathName();
        store.scheduleSave();
    }

    // The delayed save's work, without the wait.
    static void runScheduledSave (CloudStore& store) { store.runScheduledSave(); }

    static bool isSavePending (const CloudStore& store) { return store.downloadsDirty; }
    static juce::String getInstallId (const CloudStore& store) { return store.installId; }
    static const std::map<juce::String, juce::String>& getDownloads (const CloudStore& store) { return store.downloads; }
    static void clearDownloads (CloudStore& store) { store.downloads.clear(); }

    static juce::ThreadPool& getPreviewPool (CloudStore& store) { return store.previewPool; }
    static juce::ThreadPool& getDownloadPool (CloudStore& store) { return store.downloadPool; }
    static juce::ThreadPool& getWorkPool (CloudStore& store) { return store.workPool; }

    // Marks a sound as being fetched, as a queued preview fetch does.
    static void setPreviewInFlight (CloudStore& store, const juce::String& id, bool inFlight)
    {
        if (inFlight)
            store.previewsInFlight.insert (id);
        else
            store.previewsInFlight.erase (id);
    }

    static int getListenerCount (const CloudStore& store) { return store.listeners.size(); }

    static void callPreviewReady (CloudStore& store, const juce::String& id, bool success)
    {
        store.listeners.call ([&] (CloudStore::Listener& l) { l.previewReady (id, success); });
    }
};

} // namespace velmoranth

// CloudStore: the link rule, starting and stopping transfers, and the transfers' messages.
#include "store/CloudStore.h"
#include "store/CloudStoreFetchJob.h"
#include "store/SafeFileName.h"

#include <mutex>

namespace velmoranth
{

namespace
{
    constexpr int maxLinkLength = 4096;

    struct SuffixSetting
    {
        std::mutex lock;
        juce::String suffix { VELMORANTH_OBJECT_STORAGE_SUFFIX };
    };

    SuffixSetting& suffixSetting()
    {
        static SuffixSetting setting;
        return setting;
    }

}

// Picks the fetch jobs still waiting in a pool, collecting their ids as the pool presents
// them (newest first). Threading: asked by the pool under its lock, so none can start meanwhile.
struct CloudStore::Waiting final : juce::ThreadPool::JobSelector
{
    bool isJobSuitable (juce::ThreadPoolJob* job) override
    {
        if (job->isRunning())
            return false;

        auto* fetch = dynamic_cast<FetchJob*> (job);

        if (fetch == nullptr)
            return false;

        ids.push_back (fetch->getId());
        return true;
    }

    std::vector<juce::String> ids;
};

juce::String CloudStore::getObjectStorageSuffix()
{
    auto& setting = suffixSetting();
    const std::lock_guard<std::mutex> guard (setting.lock);
    return setting.suffix;
}

void CloudStore::setObjectStorageSuffix (const juce::String& suffix)
{
    auto& setting = suffixSetting();
    const std::lock_guard<std::mutex> guard (setting.lock);
    setting.suffix = suffix;
}

bool CloudStore::isAllowedDownloadUrl (const juce::String& text)
{
    const juce::String scheme ("https://");

    if (! text.startsWith (scheme) || text.length() > maxLinkLength || text.containsAnyOf (" \r\n\t\\"))
        return false;

    // The host ends where libcurl ends it: at the first "/", "?" or "#".
    const auto rest = text.substring (scheme.length());
    const auto end = rest.indexOfAnyOf ("/?#");
    const auto host = end < 0 ? rest : rest.substring (0, end);
    const auto suffix = getObjectStorageSuffix();

    // A suffix that does not begin with a dot would let "evil" + suffix through.
    return suffix.startsWithChar ('.') && host.length() > suffix.length() && host.endsWith (suffix)
           && ! host.containsAnyOf ("@:");
}

juce::File CloudStore::chooseDownloadTarget (const juce::File& folder, const juce::String& name) const
{
    const auto partOf = [] (const juce::File& file) { return file.getSiblingFile (file.getFileName() + ".part"); };

    // A name is taken when something is there, or an active download will put its file or its
    // part file there, or its own part file would be an active download's file.
    const auto isTaken = [&] (const juce::File& file)
    {
        if (file.exists())
            return true;

        for (const auto& [id, target] : activeDownloads)
            if (target == file || partOf (target) == file || partOf (file) == target)
                return true;

        return false;
    };

    return freeChildFile (folder, name, isTaken);
}

void CloudStore::download (const juce::String& id, const juce::String& url, const juce::String& pack,
                           const juce::String& fileName, const juce::String& folderText)
{
    if (activeDownloads.count (id) > 0)
        return;

    if (getDownloadedFile (id) != juce::File())
    {
        listeners.call ([&] (Listener& l) { l.downloadChanged ({ id, "done", 1.0, {} }); });
        return;
    }

    const auto folder = downloadFolder (getLibraryFolder(), pack, folderText);

    const auto target = chooseDownloadTarget (folder, safeFileName (fileName, id + ".wav"));

    activeDownloads[id] = target;
    downloadPool.addJob (new FetchJob (this, FetchJob::download, id, url, target, 0), true);
    listeners.call ([&] (Listener& l) { l.downloadChanged ({ id, "progress", 0.0, {} }); });
}

void CloudStore::requestPreview (const juce::String& id, const juce::String& url)
{
    if (previewsInFlight.count (id) > 0)
        return;

    Waiting waiting;
    previewPool.removeAllJobs (false, 0, &waiting);

    for (const auto& dropped : waiting.ids)
    {
        previewsInFlight.erase (dropped);
        listeners.call ([&] (Listener& l) { l.previewReady (dropped, false); });
    }

    previewsInFlight.insert (id);
    previewPool.addJob (new FetchJob (this, FetchJob::preview, id, url, previewCacheFile (id), previewSeed (id)), true);
}

int CloudStore::cancelQueuedDownloads()
{
    Waiting waiting;
    downloadPool.removeAllJobs (false, 0, &waiting);

    for (const auto& cancelled : waiting.ids)
    {
        activeDownloads.erase (cancelled);
        listeners.call ([&] (Listener& l) { l.downloadChanged ({ cancelled, "cancelled", 0.0, {} }); });
    }

    return static_cast<int> (waiting.ids.size());
}

void CloudStore::downloadFinished (const juce::String& id, const juce::String& targetPath, const juce::String& error)
{
    activeDownloads.erase (id);

    if (error.isEmpty())
    {
        downloads[id] = targetPath;
        scheduleSave();
        listeners.call ([&] (Listener& l) { l.downloadChanged ({ id, "done", 1.0, {} }); });
    }
    else
    {
        listeners.call ([&] (Listener& l) { l.downloadChanged ({ id, "error", 0.0, error }); });
    }
}

void CloudStore::downloadProgressed (const juce::String& id, double fraction)
{
    if (activeDownloads.count (id) == 0)
        return;

    listeners.call ([&] (Listener& l) { l.downloadChanged ({ id, "progress", fraction, {} }); });
}

void CloudStore::previewFinished (const juce::String& id, bool success)
{
    previewsInFlight.erase (id);
    listeners.call ([&] (Listener& l) { l.previewReady (id, success); });
}

} // namespace velmoranth

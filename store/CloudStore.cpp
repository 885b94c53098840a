/*
 * Creates and shares the process's single store, starts its three thread pools and shuts them down
 * again. getShared keeps only a weak pointer, so the store dies with its callers' last share and a
 * later call builds a new one. Saved state is loaded before the first job is queued, and the pools
 * are stopped before the last save.
 */
#include "store/CloudStore.h"
#include "store/CloudStorePruneJob.h"

namespace velmoranth
{

namespace
{
    juce::ThreadPoolOptions poolOptions (const char* threadName, int threads)
    {
        return juce::ThreadPoolOptions {}.withThreadName (threadName).withNumberOfThreads (threads);
    }

    constexpr int poolStopTimeoutMs = 10000;
}

std::shared_ptr<CloudStore> CloudStore::getShared()
{
    struct Holder
    {
        juce::SpinLock lock;
        std::weak_ptr<CloudStore> store;
    };

    static Holder holder;
    const juce::SpinLock::ScopedLockType lock (holder.lock);

    if (auto live = holder.store.lock())
        return live;

    // The constructor runs under the lock, so that two first callers on two threads get one store.
    std::shared_ptr<CloudStore> created (new CloudStore());
    holder.store = created;
    return created;
}

CloudStore::CloudStore()
    : previewPool (poolOptions ("Velmoranth previews", 3)),
      downloadPool (poolOptions ("Velmoranth downloads", 3)),
      workPool (poolOptions ("Velmoranth work", 1))
{
    loadAccount();
    loadDownloads();
    downloadPool.addJob (new PruneJob(), true);
}

CloudStore::~CloudStore()
{
    // Running jobs are asked to exit and waiting ones are dropped; the timeout applies to each
    // pool in turn.
    for (auto* pool : { &previewPool, &downloadPool, &workPool })
        pool->removeAllJobs (true, poolStopTimeoutMs);

    // Written as it is, without the merge: a failing write has logged its own line.
    if (downloadsDirty)
        saveDownloads();
}

void CloudStore::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void CloudStore::removeListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.remove (listener);
}

void CloudStore::runInBackground (std::function<void()> function)
{
    if (function != nullptr)
        workPool.addJob (std::move (function));
}

int CloudStore::getActiveDownloadCount() const
{
    // Includes downloads still queued, because download() adds the entry before the job starts.
    return static_cast<int> (activeDownloads.size());
}

bool CloudStore::isPreviewInFlight (const juce::String& id) const
{
    return previewsInFlight.count (id) > 0;
}

bool CloudStore::isValidSoundId (const juce::String& text)
{
    // The optional "m" does not count towards the 12 digits: "m123" is checked as "123", while
    // "m", "0" and "m012" fail.
    const auto digits = text.startsWithChar ('m') ? text.substring (1) : text;
    return digits.length() >= 1 && digits.length() <= 12 && digits.containsOnly ("0123456789")
           && ! digits.startsWithChar ('0');
}

} // namespace velmoranth

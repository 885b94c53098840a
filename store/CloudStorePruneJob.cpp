/*
 * Scans the preview cache folder once, deleting leftovers on the way and recording the others,
 * then deletes recorded files from the oldest on. The age order relies on
 * CloudStore::openSoundSource, which renews a file's modification time when it plays a preview. A
 * stop request ends the job between two files, and the next run measures the folder afresh.
 */
#include "store/CloudStorePruneJob.h"
#include "store/StoreFiles.h"

#include <algorithm>
#include <vector>

namespace velmoranth
{

CloudStore::PruneJob::PruneJob() : juce::ThreadPoolJob ("Velmoranth preview cache cleanup") {}

CloudStore::PruneJob::~PruneJob() = default;

juce::ThreadPoolJob::JobStatus CloudStore::PruneJob::runJob()
{
    struct Record
    {
        juce::File file;
        juce::int64 size = 0;
        juce::Time modified;
    };

    std::vector<Record> records;
    juce::int64 total = 0;
    const auto partCutOff = juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds (partFileMaxAgeMs);

    for (const auto& entry : juce::RangedDirectoryIterator (previewCacheFolder(), false, "*", juce::File::findFiles))
    {
        if (shouldExit())
            return jobHasFinished;

        const auto file = entry.getFile();

        if (file.hasFileExtension ("wav"))
        {
            file.deleteFile();
        }
        else if (file.hasFileExtension ("part"))
        {
            // A younger part file may still be written by a running fetch.
            if (entry.getModificationTime() < partCutOff)
                file.deleteFile();
        }
        else
        {
            // Whatever the extension, a file that gets here counts towards the total and may be
            // trimmed.
            records.push_back ({ file, entry.getFileSize(), entry.getModificationTime() });
            total += entry.getFileSize();
        }
    }

    // The marks are 1024 and 768 MiB: a cache of 900 MiB is left alone, one of 1100 MiB shrinks to
    // 768 or less.
    if (total <= highMarkBytes)
        return jobHasFinished;

    std::sort (records.begin(), records.end(), [] (const Record& a, const Record& b) { return a.modified < b.modified; });

    for (const auto& record : records)
    {
        if (total <= lowMarkBytes)
            break;

        if (shouldExit())
            return jobHasFinished;

        // A file that could not be deleted still counts, so the next oldest goes in its place.
        if (record.file.deleteFile())
            total -= record.size;
    }

    return jobHasFinished;
}

} // namespace velmoranth

// CloudStore: the preview cache and the sources that sounds are played from.
#include "store/CloudStore.h"
#include "store/DeviceIdentity.h"
#include "store/PreviewScrambler.h"
#include "store/StoreFiles.h"

namespace velmoranth
{

namespace
{
    // Exactly 64 MiB; openSoundSource refuses only files above it.
    constexpr juce::int64 maxCacheFileBytes = 67108864;
    const char* const cacheWildcard = "*.vmp";
}

juce::File CloudStore::previewCacheFile (const juce::String& id)
{
    return previewCacheFolder().getChildFile (id + ".vmp");
}

// The seed mixes the installation with the sound, so a cache file unscrambles only under the
// installId and id it was scrambled with.
juce::uint64 CloudStore::previewSeed (const juce::String& id) const
{
    return fnv1a64 (installId + "|" + id + VELMORANTH_PREVIEW_CACHE_SALT);
}

CloudStore::SoundSource CloudStore::openSoundSource (const juce::String& id)
{
    if (! isValidSoundId (id))
        return {};

    // A downloaded file wins over the preview; if it cannot be opened, control falls through to
    // the cached copy.
    if (const auto file = getDownloadedFile (id); file != juce::File())
    {
        auto stream = std::make_unique<juce::FileInputStream> (file);

        if (stream->openedOk())
            return { std::move (stream), true };
    }

    // Never read while a fetch of the same sound may be replacing it.
    if (previewsInFlight.count (id) > 0)
        return {};

    const auto cached = previewCacheFile (id);

    // The whole file is loaded into memory below, so the size is checked before the read.
    if (! cached.existsAsFile() || cached.getSize() > maxCacheFileBytes)
        return {};

    juce::MemoryBlock block;

    if (! cached.loadFileAsData (block) || block.getSize() == 0)
        return {};

    // Only the copy in memory is unscrambled; the file on disk stays as it was.
    PreviewScrambler (previewSeed (id)).apply (block.getData(), block.getSize());
    // Renewed on every play, so that the start-up trim removes the least recently played first.
    cached.setLastModificationTime (juce::Time::getCurrentTime());
    // The stream takes over the block, so the bytes live as long as it does; the flag is true only
    // for a downloaded file.
    return { std::make_unique<juce::MemoryInputStream> (std::move (block)), false };
}

bool CloudStore::hasPlayableCopy (const juce::String& id) const
{
    if (! isValidSoundId (id))
        return false;

    if (getDownloadedFile (id) != juce::File())
        return true;

    // Looks only at existence, so openSoundSource can still return nothing for an empty or
    // oversized file.
    return previewCacheFile (id).existsAsFile() && previewsInFlight.count (id) == 0;
}

int CloudStore::clearPreviewCache()
{
    int deleted = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (previewCacheFolder(), false, cacheWildcard, juce::File::findFiles))
    {
        const auto file = entry.getFile();

        // previewCacheFile names a file by its id plus ".vmp", so the bare name is the key to look
        // up here.
        if (previewsInFlight.count (file.getFileNameWithoutExtension()) > 0)
            continue;

        if (file.deleteFile())
            ++deleted;
    }

    return deleted;
}

juce::int64 CloudStore::getPreviewCacheBytes() const
{
    juce::int64 total = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (previewCacheFolder(), false, cacheWildcard, juce::File::findFiles))
        total += entry.getFileSize();

    return total;
}

} // namespace velmoranth

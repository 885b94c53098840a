// downloads.json of any content, merged into the store's empty list as at start-up (one store for
// the run: making one costs a child process for the machine's id).
// Property: nothing crashes; every entry taken has a valid sound id and an absolute path, and
// every entry of "files" that has both is taken with its full path; paths are valid text.
#include "StoreFilesFuzz.h"
#include "store/CloudStore.h"
#include "tests/store/CloudStoreTestAccess.h"

#include <cstring>

using velmoranth::CloudStore;
using velmoranth::CloudStoreTestAccess;

namespace
{
CloudStore* store = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    requirePrivateHome();
    initialiseJuceForFuzzing();
    store = CloudStoreTestAccess::createSeparate().release(); // lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    writeBytes (velmoranth::downloadsFile(), data, size);

    CloudStoreTestAccess::clearDownloads (*store);
    store->loadDownloads();
    const auto& downloads = CloudStoreTestAccess::getDownloads (*store);

    for (const auto& [id, path] : downloads)
    {
        FUZZ_CHECK (CloudStore::isValidSoundId (id) && velmoranth::isAbsolutePathText (path), id + " " + path);
        FUZZ_CHECK (std::strlen (path.toRawUTF8()) == path.getNumBytesAsUTF8(), path);
    }

    // The file as JSON, read apart from the store.
    const auto root = juce::JSON::parse (velmoranth::readTextFile (velmoranth::downloadsFile(), 1 << 26));

    if (auto* files = root["files"].getDynamicObject(); files != nullptr && root.isObject() && ! root.isArray())
    {
        for (const auto& entry : files->getProperties())
        {
            const auto id = entry.name.toString();
            const auto path = entry.value.toString();

            if (CloudStore::isValidSoundId (id) && velmoranth::isAbsolutePathText (path))
            {
                const auto found = downloads.find (id);
                FUZZ_CHECK (found != downloads.end() && found->second == juce::File (path).getFullPathName(), id + " " + path);
            }
        }
    }

    juce::ignoreUnused (store->getDownloadedIds());
    return 0;
}

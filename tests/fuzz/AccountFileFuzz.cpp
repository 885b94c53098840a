// account.json of any content, read by a new store as at start-up (no Secret Service is reachable,
// as on a machine without one).
// Property: nothing crashes; the store ends up with a valid install id, a device id, a valid token
// (or none) and an absolute library folder; when it rewrites the file, the new file is an object
// with "version" 1, the install id and the library folder that the store uses.
#include "StoreFilesFuzz.h"
#include "store/CloudStore.h"
#include "tests/store/CloudStoreTestAccess.h"

using velmoranth::CloudStore;
using velmoranth::CloudStoreTestAccess;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    requirePrivateHome();
    initialiseJuceForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const auto file = velmoranth::accountFile();
    writeBytes (file, data, size);

    const auto store = CloudStoreTestAccess::createSeparate();
    const auto installId = CloudStoreTestAccess::getInstallId (*store);

    FUZZ_CHECK (installId.length() >= 8 && installId.length() <= 64 && installId.containsOnly ("0123456789abcdefABCDEF-"), installId);
    FUZZ_CHECK (store->getDeviceId().isNotEmpty(), installId);
    FUZZ_CHECK (CloudStore::isValidToken (store->getToken()), store->getToken());

    const auto library = store->getLibraryFolder();
    FUZZ_CHECK (velmoranth::isAbsolutePathText (library.getFullPathName()), library.getFullPathName());

    juce::MemoryBlock now;
    file.loadFileAsData (now);

    if (now != juce::MemoryBlock (data, size))
    {
        const auto root = juce::JSON::parse (now.toString());
        FUZZ_CHECK (root.isObject() && root["version"].equalsWithSameType (1) && root["deviceId"].toString() == installId,
                    now.toString());

        const auto written = root["libraryFolder"].toString();
        FUZZ_CHECK (written.isEmpty() ? library == CloudStore::getDefaultLibraryFolder() : juce::File (written) == library,
                    written + " / " + library.getFullPathName());
    }

    return 0;
}

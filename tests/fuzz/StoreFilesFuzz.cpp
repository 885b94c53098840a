/*
 * Stops a store fuzz target that lacks its test environment, and puts fuzz input on disk as a
 * file.
 */
#include "StoreFilesFuzz.h"

#include <cstdio>
#include <cstdlib>

void requirePrivateHome()
{
    if (std::getenv ("VELMORANTH_TEST_ROOT") == nullptr)
    {
        std::fprintf (stderr, "run the store's fuzz targets through tests/with-secret-service.sh (scripts/fuzz.sh does)\n");
        std::exit (2);
    }
}

void writeBytes (const juce::File& file, const std::uint8_t* data, size_t size)
{
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    FUZZ_CHECK (out.openedOk(), file.getFullPathName());
    // The stream opens an existing file at its end, so old bytes would stay without this step and
    // the truncate.
    out.setPosition (0);
    out.truncate();
    out.write (data, size);
    out.flush();
    FUZZ_CHECK (out.getStatus().wasOk(), file.getFullPathName());
}

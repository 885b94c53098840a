// A second process of the same user for the download-list tests: opens the shared store with the
// caller's HOME, enters downloads into its list and saves them as a finished download would.
//
//   velmoranth_download_list_writer delayed <first id> <count> <folder>
//       enters the downloads, then waits for the store's own delayed save
//   velmoranth_download_list_writer direct <first id> <count> <folder>
//       enters and saves them one at a time, without the delay; then makes <folder>/rounds-done,
//       waits for <folder>/finish and saves one more download, <first id> + <count>
//
// Each download is a file <folder>/<id>.wav made here. Exits with 0 when every save succeeded.
#include "CloudStoreTestAccess.h"

#include <juce_events/juce_events.h>
#include <iostream>

namespace
{
int run (const juce::String& mode, juce::int64 firstId, int count, const juce::File& folder)
{
    using velmoranth::CloudStoreTestAccess;
    const auto store = velmoranth::CloudStore::getShared();
    folder.createDirectory();

    for (int i = 0; i < count; ++i)
    {
        const auto id = juce::String (firstId + i);
        const auto file = folder.getChildFile (id + ".wav");
        file.replaceWithText (id);
        CloudStoreTestAccess::recordDownload (*store, id, file);

        if (mode == "direct")
        {
            CloudStoreTestAccess::runScheduledSave (*store);

            if (CloudStoreTestAccess::isSavePending (*store))
                return 1;
        }
    }

    const auto end = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    const auto timedOut = [end] { return juce::Time::getMillisecondCounterHiRes() > end; };

    if (mode == "direct")
    {
        folder.getChildFile ("rounds-done").create();

        while (! folder.getChildFile ("finish").exists())
        {
            if (timedOut())
                return 1;

            juce::Thread::sleep (5);
        }

        const auto id = juce::String (firstId + count);
        CloudStoreTestAccess::recordDownload (*store, id, folder.getChildFile (id + ".wav"));
        CloudStoreTestAccess::runScheduledSave (*store);
    }

    while (CloudStoreTestAccess::isSavePending (*store))
    {
        if (timedOut())
            return 1;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5 || std::getenv ("VELMORANTH_TEST_ROOT") == nullptr)
    {
        std::cerr << "usage (inside tests/with-secret-service.sh): " << argv[0]
                  << " delayed|direct <first id> <count> <folder>\n";
        return 2;
    }

    juce::MessageManager::getInstance();
    const int result = run (argv[1], juce::String (argv[2]).getLargeIntValue(), juce::String (argv[3]).getIntValue(),
                            juce::File (juce::CharPointer_UTF8 (argv[4])));
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return result;
}

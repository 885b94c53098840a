#include "editor/BridgeArguments.h"
#include "editor/LinuxFileDrag.h"
#include "editor/PlatformLayer.h"
#include "editor/VelmoranthEditor.h"
#include "store/StoreFiles.h"

// Downloads, drags and file reveal. Files named by a sound id come from the download list, files
// named by a path only from the library; every drag is a copy.

namespace
{
constexpr int nameLimit = 400;
constexpr int dragLimit = 200;

// A copy-only drag of the files; true when it began.
bool startFileDrag (const juce::StringArray& paths)
{
   #if JUCE_LINUX
    // JUCE's drag must grab the pointer, which the web view's helper holds while the page holds
    // the button; this one follows the pointer without a grab.
    return LinuxFileDrag::start (paths);
   #else
    return juce::DragAndDropContainer::performExternalDragDropOfFiles (paths, false, nullptr, nullptr);
   #endif
}

// The downloaded files of the first 200 elements that are sound ids with a file, in array order;
// other elements are skipped and do not count.
juce::Array<juce::File> downloadedFilesOf (const juce::var& ids, const velmoranth::CloudStore& store)
{
    juce::Array<juce::File> files;

    if (const auto* array = ids.getArray())
    {
        for (const auto& element : *array)
        {
            if (files.size() >= dragLimit)
                break;

            if (! element.isString() || ! velmoranth::CloudStore::isValidSoundId (element.toString()))
                continue;

            if (const auto file = store.getDownloadedFile (element.toString()); file != juce::File())
                files.add (file);
        }
    }

    return files;
}

// A path argument made into a file, or the empty file when it is no absolute path text.
juce::File pathArgument (const juce::Array<juce::var>& args)
{
    if (args.isEmpty() || ! args.getReference (0).isString())
        return {};

    const auto text = args.getReference (0).toString();

    if (! velmoranth::isAbsolutePathText (text))
        return {};

    return juce::File (text);
}
} // namespace

void VelmoranthEditor::download (const Args& args, Completion completion)
{
    const auto id = soundIdArgument (args, 0);

    if (id.isEmpty() || args.size() < 4
        || ! args.getReference (1).isString() || ! args.getReference (2).isString() || ! args.getReference (3).isString())
    {
        completion (false);
        return;
    }

    const auto link = args.getReference (1).toString();
    const auto pack = args.getReference (2).toString();
    const auto fileName = args.getReference (3).toString();

    if (! velmoranth::CloudStore::isAllowedDownloadUrl (link) || pack.length() > nameLimit || fileName.length() > nameLimit)
    {
        completion (false);
        return;
    }

    // The sub-folder path is cut, not refused.
    const auto folder = args.size() >= 5 && args.getReference (4).isString()
                      ? args.getReference (4).toString().substring (0, nameLimit)
                      : juce::String();

    processorRef.getCloudStore().download (id, link, pack, fileName, folder);
    completion (true);
}

void VelmoranthEditor::getDownloads (const Args&, Completion completion)
{
    auto& store = processorRef.getCloudStore();
    store.loadDownloads();

    juce::Array<juce::var> ids;

    for (const auto& id : store.getDownloadedIds())
        ids.add (id);

    completion (ids);
}

void VelmoranthEditor::cancelDownloads (const Args&, Completion completion)
{
    completion (processorRef.getCloudStore().cancelQueuedDownloads());
}

void VelmoranthEditor::startDrag (const Args& args, Completion completion)
{
    const auto id = soundIdArgument (args, 0);
    const auto file = id.isEmpty() ? juce::File() : processorRef.getCloudStore().getDownloadedFile (id);

    if (file == juce::File())
    {
        completion (false);
        return;
    }

    completion (startFileDrag (juce::StringArray { file.getFullPathName() }));
}

void VelmoranthEditor::startDragMany (const Args& args, Completion completion)
{
    if (args.isEmpty() || ! args.getReference (0).isArray())
    {
        completion (false);
        return;
    }

    juce::StringArray paths;

    for (const auto& file : downloadedFilesOf (args.getReference (0), processorRef.getCloudStore()))
        paths.add (file.getFullPathName());

    completion (! paths.isEmpty() && startFileDrag (paths));
}

void VelmoranthEditor::reveal (const Args& args, Completion completion)
{
    const auto id = soundIdArgument (args, 0);
    const auto file = id.isEmpty() ? juce::File() : processorRef.getCloudStore().getDownloadedFile (id);

    if (file == juce::File())
    {
        completion (false);
        return;
    }

    PlatformLayer::revealFile (file);
    completion (true);
}

void VelmoranthEditor::dragFile (const Args& args, Completion completion)
{
    const auto file = pathArgument (args);

    if (file.getFullPathName().isEmpty() || ! isLibraryFile (file))
    {
        completion (false);
        return;
    }

    completion (startFileDrag (juce::StringArray { file.getFullPathName() }));
}

void VelmoranthEditor::revealFile (const Args& args, Completion completion)
{
    const auto file = pathArgument (args);

    if (file.getFullPathName().isEmpty() || ! isLibraryFile (file))
    {
        completion (false);
        return;
    }

    PlatformLayer::revealFile (file);
    completion (true);
}

bool VelmoranthEditor::isLibraryFile (const juce::File& file) const
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return false;

    const auto& store = processorRef.getCloudStore();
    return file.isAChildOf (store.getLibraryFolder()) || file.isAChildOf (velmoranth::CloudStore::getDefaultLibraryFolder());
}

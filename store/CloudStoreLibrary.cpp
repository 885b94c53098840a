// CloudStore: the library folder and the download list.
#include "store/CloudStore.h"
#include "store/StoreFiles.h"

namespace velmoranth
{

namespace
{
    constexpr int saveDelayMs = 1500;
}

juce::File CloudStore::getDefaultLibraryFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Velmoranth")
        .getChildFile ("Library");
}

juce::File CloudStore::getLibraryFolder() const
{
    return libraryFolder != juce::File() ? libraryFolder : getDefaultLibraryFolder();
}

bool CloudStore::setLibraryFolder (const juce::File& folder)
{
    if (! isAbsolutePathText (folder.getFullPathName()) || folder.createDirectory().failed())
        return false;

    const auto probe = folder.getNonexistentChildFile (".velmoranth-write-test", ".tmp", false);

    // replaceWithText reports success even when the bytes never reached the disk (a full disk
    // leaves an empty file), so the size is checked too.
    if (! probe.replaceWithText ("ok") || probe.getSize() != 2)
    {
        probe.deleteFile();
        return false;
    }

    probe.deleteFile();
    libraryFolder = folder == getDefaultLibraryFolder() ? juce::File() : folder;
    // Only the file changes: the token is not involved, so a missing credential store cannot
    // fail the choice.
    return writeAccountFile();
}

void CloudStore::loadDownloads()
{
    const auto root = readJsonFile (downloadsFile());
    auto* object = root.getDynamicObject();

    if (object == nullptr)
        return;

    auto* files = object->getProperty ("files").getDynamicObject();

    if (files == nullptr)
        return;

    for (const auto& entry : files->getProperties())
    {
        const auto id = entry.name.toString();
        const auto path = entry.value.toString();

        if (isValidSoundId (id) && isAbsolutePathText (path))
            downloads[id] = juce::File (path).getFullPathName();
    }
}

juce::StringArray CloudStore::getDownloadedIds() const
{
    juce::StringArray ids;

    for (const auto& [id, path] : downloads)
        if (path.isNotEmpty() && juce::File (path).existsAsFile())
            ids.add (id);

    return ids;
}

juce::File CloudStore::getDownloadedFile (const juce::String& id) const
{
    const auto found = downloads.find (id);

    if (found == downloads.end() || found->second.isEmpty())
        return {};

    const juce::File file (found->second);
    return file.existsAsFile() ? file : juce::File();
}

bool CloudStore::saveDownloads()
{
    juce::DynamicObject::Ptr files (new juce::DynamicObject());

    for (const auto& [id, path] : downloads)
        files->setProperty (id, path);

    juce::DynamicObject::Ptr root (new juce::DynamicObject());
    root->setProperty ("version", 1);
    root->setProperty ("files", juce::var (files.get()));
    return writeFileAtomically (downloadsFile(), juce::JSON::toString (juce::var (root.get())));
}

void CloudStore::scheduleSave()
{
    downloadsDirty = true;

    if (saveScheduled)
        return;

    saveScheduled = true;

    juce::Timer::callAfterDelay (saveDelayMs, [weak = juce::WeakReference<CloudStore> (this)]
    {
        if (auto* store = weak.get())
            store->runScheduledSave();
    });
}

void CloudStore::runScheduledSave()
{
    saveScheduled = false;

    if (! downloadsDirty)
        return;

    downloadsDirty = false;

    // What other processes wrote comes in; for the same id this store's path wins.
    const auto own = downloads;
    loadDownloads();

    for (const auto& [id, path] : own)
        downloads[id] = path;

    if (! saveDownloads())
    {
        juce::Logger::writeToLog ("Velmoranth: could not save the download list");
        // Still pending: the next scheduled save or the destructor writes it.
        downloadsDirty = true;
    }
}

} // namespace velmoranth

#include "editor/BridgeArguments.h"
#include "editor/EditorRules.h"
#include "editor/PlatformLayer.h"
#include "editor/VelmoranthEditor.h"

// Library folder, preview cache and external links: the page's "Library & storage" dialog, its
// menu entries and its outside links.

namespace
{
constexpr int clipboardLimit = 2000;
constexpr auto chooserTitle = "Where should Velmoranth save downloads?";
} // namespace

// Holds the page's call until the dialog closes; an editor gone by then drops it uncalled.
struct VelmoranthEditor::onLibraryFolderChosen
{
    juce::Component::SafePointer<VelmoranthEditor> editor;
    Completion completion;

    void operator() (const juce::FileChooser& chooser) const
    {
        if (editor == nullptr)
            return;

        const auto result = chooser.getResult();

        if (result == juce::File())
        {
            completion (makeObject ({ { "ok", false }, { "cancelled", true } }));
            return;
        }

        const bool ok = editor->processorRef.getCloudStore().setLibraryFolder (result);
        completion (makeObject ({ { "ok", ok }, { "info", editor->libraryInfo() } }));
    }
};

juce::var VelmoranthEditor::libraryInfo() const
{
    auto& store = processorRef.getCloudStore();
    const auto folder = store.getLibraryFolder();
    const auto defaultFolder = velmoranth::CloudStore::getDefaultLibraryFolder();

    // Paths compare by the system's rule for letter case (JUCE's File comparison), as every other
    // path test here does. A folder not made yet is measured on the nearest folder above it that
    // exists.
    auto measured = folder;

    while (! measured.isDirectory())
    {
        const auto parent = measured.getParentDirectory();

        if (parent == measured)
            break;

        measured = parent;
    }

    return makeObject ({ { "path", folder.getFullPathName() },
                         { "defaultPath", defaultFolder.getFullPathName() },
                         { "isDefault", folder == defaultFolder },
                         { "freeBytes", measured.getBytesFreeOnVolume() },
                         { "cacheBytes", store.getPreviewCacheBytes() },
                         { "downloaded", store.getDownloadedIds().size() },
                         { "queued", store.getActiveDownloadCount() } });
}

void VelmoranthEditor::getLibraryInfo (const Args&, Completion completion)
{
    completion (libraryInfo());
}

void VelmoranthEditor::chooseLibraryFolder (const Args&, Completion completion)
{
    // Replacing an open chooser closes its dialog; that call never completes.
    fileChooser = std::make_unique<juce::FileChooser> (chooserTitle, processorRef.getCloudStore().getLibraryFolder(),
                                                       juce::String(), true);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              onLibraryFolderChosen { juce::Component::SafePointer<VelmoranthEditor> (this), std::move (completion) });
}

void VelmoranthEditor::resetLibraryFolder (const Args&, Completion completion)
{
    const bool ok = processorRef.getCloudStore().setLibraryFolder (velmoranth::CloudStore::getDefaultLibraryFolder());
    completion (makeObject ({ { "ok", ok }, { "info", libraryInfo() } }));
}

void VelmoranthEditor::clearPreviewCache (const Args&, Completion completion)
{
    completion (processorRef.getCloudStore().clearPreviewCache());
}

void VelmoranthEditor::revealLibrary (const Args&, Completion completion)
{
    const auto folder = processorRef.getCloudStore().getLibraryFolder();

    if (const auto created = folder.createDirectory(); created.failed())
    {
        juce::Logger::writeToLog ("Velmoranth: cannot create " + folder.getFullPathName() + ": " + created.getErrorMessage());
        completion (false);
        return;
    }

    PlatformLayer::openFolder (folder);
    completion (true);
}

void VelmoranthEditor::openUrl (const Args& args, Completion completion)
{
    if (args.isEmpty() || ! args.getReference (0).isString())
    {
        completion (false);
        return;
    }

    const auto link = args.getReference (0).toString();

    if (! EditorRules::isAllowedExternalUrl (link))
    {
        completion (false);
        return;
    }

    // Copied before the browser opens, so that the text is there when the page it opens asks for it.
    if (args.size() >= 2 && args.getReference (1).isString() && args.getReference (1).toString().isNotEmpty())
        juce::SystemClipboard::copyTextToClipboard (args.getReference (1).toString().substring (0, clipboardLimit));

    completion (PlatformLayer::openLink (link));
}

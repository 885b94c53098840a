#include "editor/VelmoranthEditor.h"

// Account and preview playback. The native functions are not built yet: each completes once with
// its refusal value (false, "error" or no value), so that every call of the page settles.

void VelmoranthEditor::getAccount (const Args&, Completion completion)
{
    completion ({});
}

void VelmoranthEditor::setToken (const Args&, Completion completion)
{
    completion (false);
}

void VelmoranthEditor::play (const Args&, Completion completion)
{
    completion ("error");
}

void VelmoranthEditor::seek (const Args&, Completion completion)
{
    completion ("error");
}

void VelmoranthEditor::stop (const Args&, Completion completion)
{
    completion (false);
}

void VelmoranthEditor::getVolume (const Args&, Completion completion)
{
    completion ({});
}

void VelmoranthEditor::setVolume (const Args&, Completion completion)
{
    completion (false);
}

void VelmoranthEditor::setWatermark (const Args&, Completion completion)
{
    completion (false);
}

void VelmoranthEditor::setPlayOptions (const Args&, Completion completion)
{
    completion (false);
}

void VelmoranthEditor::getHostInfo (const Args&, Completion completion)
{
    completion ({});
}

bool VelmoranthEditor::playStoredSound (const juce::String& id, double position)
{
    auto source = processorRef.getCloudStore().openSoundSource (id);

    if (source.stream == nullptr)
        return false;

    // Only a cached preview carries the audible mark; a downloaded sound is the user's own.
    const bool markAudibly = ! source.isDownloaded && processorRef.isWatermarkEnabled();

    if (! processorRef.startPreview (id, std::move (source.stream), markAudibly))
        return false;

    if (position > 0.0)
        processorRef.seekPreview (id, position);

    return true;
}

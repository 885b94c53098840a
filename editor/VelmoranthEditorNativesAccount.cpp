#include "editor/VelmoranthEditor.h"

// Account and preview playback. Not built yet: each function completes once with its refusal
// value (false, "error" or no value), so that every call of the page settles.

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

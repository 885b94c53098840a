#include "editor/VelmoranthEditor.h"

// Downloads, drags and file reveal. Not built yet: each function completes once with its refusal
// value (false, 0 or an empty list), so that every call of the page settles.

void VelmoranthEditor::download (const Args&, Completion completion)
{
    completion (false);
}

void VelmoranthEditor::getDownloads (const Args&, Completion completion)
{
    completion (juce::Array<juce::var>());
}

void VelmoranthEditor::startDrag (const Args&, Completion completion)
{
    completion (false);
}

void VelmoranthEditor::reveal (const Args&, Completion completion)
{
    completion (false);
}

void VelmoranthEditor::cancelDownloads (const Args&, Completion completion)
{
    completion (0);
}

void VelmoranthEditor::startDragMany (const Args&, Completion completion)
{
    completion (false);
}

void VelmoranthEditor::dragFile (const Args&, Completion completion)
{
    completion (false);
}

void VelmoranthEditor::revealFile (const Args&, Completion completion)
{
    completion (false);
}

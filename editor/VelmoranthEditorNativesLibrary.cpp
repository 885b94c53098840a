#include "editor/BridgeArguments.h"
#include "editor/VelmoranthEditor.h"

// Library folder, preview cache and external links. Not built yet: each function completes once
// with its refusal value (false, 0, no value, or a cancelled folder choice), so that every call of
// the page settles.

void VelmoranthEditor::revealLibrary (const Args&, Completion completion)
{
    completion (false);
}

void VelmoranthEditor::openUrl (const Args&, Completion completion)
{
    completion (false);
}

void VelmoranthEditor::getLibraryInfo (const Args&, Completion completion)
{
    completion ({});
}

void VelmoranthEditor::chooseLibraryFolder (const Args&, Completion completion)
{
    completion (makeObject ({ { "ok", false }, { "cancelled", true } }));
}

void VelmoranthEditor::resetLibraryFolder (const Args&, Completion completion)
{
    completion ({});
}

void VelmoranthEditor::clearPreviewCache (const Args&, Completion completion)
{
    completion (0);
}

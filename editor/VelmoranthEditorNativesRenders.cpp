#include "editor/BridgeArguments.h"
#include "editor/VelmoranthEditor.h"

// Edit render requests. Not built yet: every request is refused at once, as a request with bad
// arguments is, so that every call of the page settles.

void VelmoranthEditor::renderSound (const Args&, Completion completion)
{
    completion (makeObject ({ { "ok", false }, { "error", "bad_request" } }));
}

#include "editor/VelmoranthEditor.h"

// Pads, keyboard notes and MIDI clips. Not built yet: each function completes once with its
// refusal value (false, "error" or no value), so that every call of the page settles.

void VelmoranthEditor::setKeyboardSound (const Args&, Completion completion)
{
    completion ("error");
}

void VelmoranthEditor::setPad (const Args&, Completion completion)
{
    completion ("error");
}

void VelmoranthEditor::setSamplerMode (const Args&, Completion completion)
{
    completion (false);
}

void VelmoranthEditor::getSamplerState (const Args&, Completion completion)
{
    completion ({});
}

void VelmoranthEditor::playNote (const Args&, Completion completion)
{
    completion (false);
}

void VelmoranthEditor::playMidi (const Args&, Completion completion)
{
    completion (false);
}

void VelmoranthEditor::stopMidi (const Args&, Completion completion)
{
    completion (false);
}

void VelmoranthEditor::getMidiState (const Args&, Completion completion)
{
    completion ({});
}

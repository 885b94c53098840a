#pragma once

#include <juce_core/juce_core.h>

// External file drags on Linux. While the page holds the button, the press belongs to the web
// view's helper process, which holds the X pointer grab, so JUCE's drag (which must grab the
// pointer) cannot start. This drag needs no grab: it follows the pointer by asking the X server,
// speaks XDND to the window under it, and drops when the button is released.
// Threading: message thread.
namespace LinuxFileDrag
{
// Starts a copy-only drag of the files; true when the drag began, false when the primary button
// is not held or X is not reachable. The drag goes on after the call, on the message thread,
// touching nothing but itself.
bool start (const juce::StringArray& paths);

// True while a drag is going on.
bool isActive();
} // namespace LinuxFileDrag

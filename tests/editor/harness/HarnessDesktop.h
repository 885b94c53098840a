#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The desktop as the harness sees it: an opener of its own first on PATH that records what it
// was asked to open, programs run while the message loop goes on (xdotool, xclip), and waits.
// Threading: message thread; every wait runs the message loop.
namespace HarnessDesktop
{
// Puts a recording "xdg-open" first on PATH; what it opens is appended to the returned file.
juce::File installRecordingOpener (const juce::File& home);

// The lines the opener has recorded, after waiting (up to a few seconds) for at least `atLeast`.
juce::StringArray openedLines (const juce::File& log, int atLeast);

// Runs a program to its end while the message loop runs; its output, or empty on failure.
juce::String run (const juce::StringArray& command, int timeoutMs = 20000, int* exitCode = nullptr);

// The text of X11's CLIPBOARD selection, read by xclip while this program serves it.
juce::String clipboardText();

// A drag with the primary button as a hand makes it: pressed, moved a few pixels (a page's drag begins
// past 5 px), then carried over to the target in ten steps and released there.
void dragWithPointer (juce::Point<int> from, juce::Point<int> to);

// Runs the message loop until the condition holds or the time runs out.
bool waitFor (std::function<bool()> condition, int timeoutMs = 30000);

// Runs the message loop for a while.
void pump (int milliseconds);
} // namespace HarnessDesktop

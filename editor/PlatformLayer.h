#pragma once

#include <juce_core/juce_core.h>

// What the editor needs from the desktop it runs on: the computer's and the system's names and the
// desktop's opener for folders and links.
// Threading: message thread.
namespace PlatformLayer
{
constexpr int deviceNameLimit = 80;
constexpr int systemNameLimit = 60;

// The computer's host name, cut to its first 80 characters.
juce::String deviceName();

// JUCE's name for the running system (for example "Linux"), cut to its first 60 characters.
juce::String operatingSystemName();

// Hands a folder's path or a link to the desktop's opener (xdg-open on Linux) as one argument,
// without a shell, so that nothing in the text is run as a command. True when the opener started.
bool openWithDesktop (const juce::String& target);

// The folder in the system's file browser (JUCE's startAsProcess elsewhere).
bool openFolder (const juce::File& folder);

// The file's folder in the system's file browser (JUCE's revealToUser elsewhere).
void revealFile (const juce::File& file);

// The link in the default web browser (JUCE's launchInDefaultBrowser elsewhere).
bool openLink (const juce::String& link);
} // namespace PlatformLayer

#pragma once

#include <juce_core/juce_core.h>

// The real catalogue service that the shell's page talks to, held through catalogue_control.py:
// CTest's fixture started it; the harness halts it, freezes it and serves its data again with
// other settings, runs its command line and asks its API as another computer would.
// Threading: message thread; every call runs the message loop until the command ends.
class ShellCatalogue final
{
public:
    ShellCatalogue (juce::File controlScript, juce::File folder);

    bool isRunning() const;                            // the fixture's service answers
    bool halt();                                       // the process ends, the data stays
    bool freeze();                                     // the process stops answering but keeps its port
    bool thaw();
    bool kill();                                       // a frozen process ends at once
    bool serve (const juce::StringArray& settings = {}); // NAME=VALUE settings of the service
    bool command (const juce::StringArray& arguments);  // the service's own command line
    // The storage loses the full-quality file of the sound of that name (a download of it fails
    // with 404), or gets it back.
    bool hideObject (const juce::String& soundName, bool hidden);
    juce::String login (const juce::String& email, const juce::String& password, const juce::String& deviceId);
    juce::String inviteCode (const juce::String& email, const juce::String& password);
    // "<status> <error code>" of a GET with the token from the device.
    juce::String status (const juce::String& token, const juce::String& deviceId, const juce::String& path);

    const juce::String& lastOutput() const { return output; }

private:
    bool control (const juce::StringArray& arguments);

    juce::File script, folder;
    juce::String output;
};

/*
 * Turns each request on the service into one run of the Python control script. A request puts its
 * verb first in a list and hands it to control(), which keeps the printed text in output and
 * reports success by the exit code. Queries answer from output, which the next request replaces;
 * isRunning() reads the folder's files instead.
 */
#include "ShellCatalogue.h"
#include "HarnessDesktop.h"

#include <csignal>

ShellCatalogue::ShellCatalogue (juce::File controlScript, juce::File f)
    : script (std::move (controlScript)), folder (std::move (f))
{
}

bool ShellCatalogue::control (const juce::StringArray& arguments)
{
    // The folder goes between the verb and its operands: serve with A=1 runs as script, serve,
    // folder, A=1.
    juce::StringArray command { "/usr/bin/python3", script.getFullPathName(), arguments[0], folder.getFullPathName() };

    for (int i = 1; i < arguments.size(); ++i)
        command.add (arguments[i]);

    int exitCode = -1;
    output = HarnessDesktop::run (command, 60000, &exitCode);
    return exitCode == 0;
}

bool ShellCatalogue::isRunning() const
{
    const auto pid = folder.getChildFile ("service.pid").loadFileAsString().trim().getIntValue();
    // Signal 0 only tests that the process exists. A missing file reads as 0, which must be
    // refused, as kill (0, 0) would test the caller's own process group. The :: is needed because
    // the member kill hides the system call.
    return pid > 0 && ::kill (pid, 0) == 0 && folder.getChildFile ("ready").existsAsFile();
}

bool ShellCatalogue::halt() { return control ({ "halt" }); }
bool ShellCatalogue::freeze() { return control ({ "freeze" }); }
bool ShellCatalogue::thaw() { return control ({ "thaw" }); }
bool ShellCatalogue::kill() { return control ({ "kill" }); }

bool ShellCatalogue::serve (const juce::StringArray& settings)
{
    juce::StringArray arguments { "serve" };
    arguments.addArray (settings);
    return control (arguments);
}

bool ShellCatalogue::command (const juce::StringArray& arguments)
{
    juce::StringArray all { "cli" };
    all.addArray (arguments);
    return control (all);
}

bool ShellCatalogue::hideObject (const juce::String& soundName, bool hidden)
{
    return control ({ hidden ? "hide-object" : "show-object", soundName });
}

juce::String ShellCatalogue::login (const juce::String& email, const juce::String& password, const juce::String& deviceId)
{
    return control ({ "login", email, password, deviceId }) ? output.trim() : juce::String();
}

juce::String ShellCatalogue::inviteCode (const juce::String& email, const juce::String& password)
{
    return control ({ "referral", email, password }) ? output.trim() : juce::String();
}

juce::String ShellCatalogue::status (const juce::String& token, const juce::String& deviceId, const juce::String& path)
{
    return control ({ "status", token, deviceId, path }) ? output.trim() : "failed: " + output;
}

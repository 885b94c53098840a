#pragma once

#include "HarnessReport.h"
#include "ShellCatalogue.h"
#include "core/VelmoranthProcessor.h"

#include <juce_gui_extra/juce_gui_extra.h>
#include <memory>

class ShellEditor;

// The accounts and the service's own texts that the shell must show as they stand.
namespace ShellCase
{
inline const juce::String demoEmail = "demo@velmoranth.invalid", demoPassword = "velmoranth-demo", demoName = "Demo";
inline const juce::String newEmail = "shell.tester@velmoranth.invalid", newPassword = "shell-pass-2026", newName = "Shell Tester";
inline const juce::String unreachable = "Can't reach Velmoranth. Check your internet connection and try again.";
inline const juce::String tooOld = "This version of Velmoranth is too old. Please update to version 99.0.0.";
inline const juce::String blocked = "This account has been blocked. Contact support if you think this is a mistake.";
inline const juce::String otherDevice = "Your account was signed in on another device. Please sign in again on this one.";
} // namespace ShellCase

// The page's shell end to end: the real editor of real processors, the real page in the real
// web view, the real catalogue service on loopback, and a user's clicks and typing. Closing an
// editor and opening another on the same processor is the program started again with its memory
// (the cached account, the window place); a new processor starts with none, as a new program
// does, while the sign-in stays with the process's store and its Secret Service.
// Threading: message thread; its waits run the message loop.
class ShellHarness final
{
public:
    ShellHarness (juce::File homeFolder, juce::File artefactFolder, ShellCatalogue catalogue);
    ~ShellHarness();

    // Runs every check in order, prints "N passed, N failed" and answers the exit code.
    int run();

private:
    // HarnessShell.cpp: outside the program, the form, sign-up, sign-out, sign-in, the cache.
    bool checkOutsideProgram();
    bool checkSignedOut();
    bool checkRefusedSignIn();
    bool checkSignUp();
    bool checkSignOut();
    bool checkSignIn();
    bool checkRestartFromCache();

    // HarnessShellFailures.cpp: the service frozen and stopped, too old a program, a blocked
    // account, a token of another computer, and the first account's data read back.
    bool checkStartingAndOffline();
    bool checkUpdate();
    bool checkBlocked();
    bool checkOtherDevice();
    bool checkFirstAccountAgain();

    // Opens a new editor on the processor (closing the one open); false when its page did not load.
    bool reopen (VelmoranthProcessor& processor);
    void closeEditor();
    bool waitForState (const juce::String& kind, const juce::String& what);
    bool signIn (const juce::String& email, const juce::String& password);
    void shot (const juce::String& name);
    // Changes the current account's user data as a view would, saves it and waits for the file.
    bool writeUserData (const juce::String& soundId, int seenAt);
    bool writeWindowPlace (const juce::String& account, const juce::String& query);
    juce::var userDataFile() const;
    juce::String describeShell();
    std::unique_ptr<VelmoranthProcessor> makeProcessor() const;

    juce::File home, artefacts;
    ShellCatalogue catalogue;
    HarnessReport report;
    std::unique_ptr<VelmoranthProcessor> program, secondProgram;
    std::unique_ptr<ShellEditor> editor;
    VelmoranthProcessor* openOn = nullptr; // the processor of the open editor
    juce::String inviteCode, signedUpToken;
    int shots = 0;
};

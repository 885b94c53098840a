/*
 * Takes the shell through a service that is silent, gone, too new or unwilling, then signs the
 * first account in again. The checks share secondProgram, a processor that starts with an empty
 * cache but finds the demo account's token in the process's store. They run in order: the blocked
 * account leaves a signed-out editor, through which the foreign token is saved, and the first
 * account signs in at the form that this leaves. Service settings and the block are put back as
 * the checks go, because the next ones need the demo account to work.
 */
#include "HarnessShell.h"
#include "HarnessDesktop.h"
#include "PageDriver.h"
#include "ShellEditor.h"
#include "store/CloudStore.h"

// The shell when the service cannot be reached, refuses this version of the program, blocks
// the account or finds its token used from another computer; then the first account once more.

namespace
{
// Used here to put tokens and e-mails into JSON text: the token becomes a quoted and escaped
// string inside the argument list of a native call.
juce::String literal (const juce::String& text)
{
    return juce::JSON::toString (text, true);
}
} // namespace

bool ShellHarness::checkStartingAndOffline()
{
    report.section ("a new program while the service is frozen, then stopped: starting, offline");
    closeEditor();
    // A new processor: no cached account, so start-up waits for the service.
    secondProgram = makeProcessor();

    // Frozen before the editor opens, so that the page's first request already goes unanswered and
    // the starting state lasts long enough to be seen.
    if (! report.check ("the service is frozen", catalogue.freeze(), catalogue.lastOutput()) || ! reopen (*secondProgram))
        return false;

    report.check ("the sign-in is the process's", secondProgram->getCloudStore().getToken().isNotEmpty());
    const bool starting = waitForState ("starting", "waiting for the account");
    report.check ("with its spinner", editor->exists ("main[data-shell=starting] .spinner"), describeShell());
    // Gives the page time to move on by itself. The state is read again afterwards to show that
    // silence alone does not turn starting into offline within these round trips.
    editor->page().roundTrips (10);
    report.check ("and still starting while the service does not answer", editor->shellState() == "starting", describeShell());
    shot ("starting");

    // Stopping the service ends the wait that freezing began: the request now fails, and the shell
    // goes from starting to offline.
    report.check ("the service is stopped", catalogue.kill(), catalogue.lastOutput());

    if (! starting || ! waitForState ("offline", "the service gone"))
        return false;

    report.check ("the offline library's place is shown, since a token was found", editor->exists ("[data-role=offline-library]"), describeShell());
    report.check ("with the client's message", editor->text ("[data-role=shell-message]") == ShellCase::unreachable, editor->text ("[data-role=shell-message]"));
    report.check ("and \"Try again\"", editor->text ("[data-role=retry]") == "Try again", editor->text ("[data-role=retry]"));
    shot ("offline");

    if (! report.check ("the service is served again", catalogue.serve(), catalogue.lastOutput()))
        return false;

    // The same page recovers without a new editor, using the token that is still in the store.
    report.check ("\"Try again\" is clicked", editor->click ("[data-role=retry]"));
    return waitForState ("ready", "trying again")
        && report.check ("the account is shown", editor->text ("[data-role=account-name]") == ShellCase::demoName, describeShell());
}

// Expects the demo account signed in on secondProgram, as the check before leaves it. Both version
// settings are raised to 99.0.0, the number that the expected message names.
bool ShellHarness::checkUpdate()
{
    report.section ("a program older than the service accepts: update");
    closeEditor();

    if (! report.check ("the service is served with a newer minimum version",
                        catalogue.serve ({ "MIN_APP_VERSION=99.0.0", "LATEST_APP_VERSION=99.0.0" }), catalogue.lastOutput())
        || ! reopen (*secondProgram) || ! waitForState ("update", "the service's 426"))
        return false;

    report.check ("with the service's message", editor->text ("[data-role=shell-message]") == ShellCase::tooOld, editor->text ("[data-role=shell-message]"));
    report.check ("and \"Check again\"", editor->text ("[data-role=retry]") == "Check again", editor->text ("[data-role=retry]"));
    // Being too old says nothing about the account, so the token has to stay. It is what lets
    // "Check again" lead to ready without the form.
    report.check ("the sign-in is kept", secondProgram->getCloudStore().getToken().isNotEmpty());
    shot ("update");

    // Serving without settings drops the raised minimum, for this check's second half and for
    // those that follow.
    if (! report.check ("the service accepts this version again", catalogue.serve(), catalogue.lastOutput()))
        return false;

    report.check ("\"Check again\" is clicked", editor->click ("[data-role=retry]"));
    return waitForState ("ready", "checking again");
}

bool ShellHarness::checkBlocked()
{
    report.section ("a blocked account");
    closeEditor();

    if (! report.check ("the demo account is blocked", catalogue.command ({ "account-block", ShellCase::demoEmail }), catalogue.lastOutput())
        || ! reopen (*secondProgram))
        return false;

    // The cached account shows first; the service's 403 signs it out.
    const bool signedOut = waitForState ("signedOut", "the service's 403");

    // These checks read the form's notice and the cleared sign-in, which mean nothing if the shell
    // did not reach signedOut.
    if (signedOut)
    {
        report.check ("with the service's message above the form", editor->text ("[data-role=notice]") == ShellCase::blocked, editor->text ("[data-role=notice]"));
        report.check ("the saved sign-in is cleared", HarnessDesktop::waitFor ([this] { return secondProgram->getCloudStore().getToken().isEmpty(); }, 5000));
        report.check ("the cached account is \"null\"", HarnessDesktop::waitFor ([this] { return secondProgram->findCacheEntry ("me") == "null"; }, 5000));
        shot ("blocked");
    }

    // Also done when the sign-out was not seen. The next check signs in with this account, which a
    // block would prevent.
    report.check ("the demo account is unblocked", catalogue.command ({ "account-block", ShellCase::demoEmail, "--unblock" }), catalogue.lastOutput());
    return signedOut;
}

bool ShellHarness::checkOtherDevice()
{
    report.section ("a token signed in from another computer");
    // The login is made directly at the service under another device name, so the token it answers
    // belongs to that device and not to this one.
    const auto token = catalogue.login (ShellCase::demoEmail, ShellCase::demoPassword, "another-computer");

    if (! report.check ("another computer signs in", token.isNotEmpty(), catalogue.lastOutput()))
        return false;

    // The native call takes its arguments as a JSON array, here with the token as its one element.
    // The editor still open from the blocked account carries the call; the token is put to the
    // test when the next editor starts with it.
    const auto saved = editor->page().callNative ("setToken", "[" + literal (token) + "]");
    report.check ("its token is saved here", saved.ok && saved.json == "true" && secondProgram->getCloudStore().getToken() == token,
                  saved.ok ? saved.json : saved.error);

    if (! reopen (*secondProgram) || ! waitForState ("signedOut", "the service's device check"))
        return false;

    report.check ("with the service's message above the form", editor->text ("[data-role=notice]") == ShellCase::otherDevice, editor->text ("[data-role=notice]"));
    report.check ("the saved sign-in is cleared", HarnessDesktop::waitFor ([this] { return secondProgram->getCloudStore().getToken().isEmpty(); }, 5000));
    // Asked with the device name it was issued for, the token still gets 200. So the refusal
    // cleared the sign-in here without ending the session there, unlike a sign-out, after which
    // the service answers 401.
    const auto answer = catalogue.status (token, "another-computer", "/v1/ping");
    report.check ("the other computer stays signed in", answer == "200", answer);
    shot ("other-device");
    return true;
}

bool ShellHarness::checkFirstAccountAgain()
{
    report.section ("the first account again: its own user data, another account's place ignored");

    // Uses the form in the editor that checkOtherDevice() leaves open and signed out.
    if (! signIn (ShellCase::newEmail, ShellCase::newPassword))
        return false;

    report.check ("its name is shown", editor->text ("[data-role=account-name]") == ShellCase::newName, editor->text ("[data-role=account-name]"));
    // 111 and 700001 were written through the first processor in checkSignUp(). This page runs on
    // another processor, so the values must have come through the file.
    report.check ("its user data is read back from the file, not the other account's",
                  editor->page().waitUntil ("(d => d !== null && d.seenAt === 111 && d.likes.length === 1 && d.likes[0].id === '700001')"
                                            "(window.velmoranthPage.userData.current())", 10000),
                  editor->evaluate ("window.velmoranthPage.userData.current()").substring (0, 300));
    const auto file = userDataFile();
    report.check ("userdata.json still holds the demo account's record",
                  juce::JSON::toString (file["accounts"][juce::Identifier (ShellCase::demoEmail)]["likes"]).contains ("700002"),
                  juce::JSON::toString (file, true).substring (0, 600));
    shot ("ready-first-account");

    // The program's window place is the demo account's: a start-up with this account ignores it.
    const auto place = "{\"v\":1,\"account\":" + literal (ShellCase::demoEmail) + ",\"history\":{\"entries\":[{\"view\":{\"kind\":\"likes\"},"
                       "\"filters\":{}}],\"index\":0},\"query\":\"place of the demo account\",\"sort\":{\"field\":\"name\",\"ascending\":true},"
                       "\"selected\":null,\"nowPlaying\":null}";
    // The earlier places were written to the first processor, so this one is given a place
    // directly. It is stored before the editor is reopened, because the page has to meet it at
    // start-up.
    report.check ("the demo account's window place is stored", secondProgram->storeUiState (place));

    if (! reopen (*secondProgram) || ! waitForState ("ready", "starting again with the cached first account"))
        return false;

    // Null here, with the place stored just before, shows that the account in it was compared with
    // the signed-in one.
    report.check ("the other account's window place is ignored", editor->evaluate ("window.velmoranthPage.windowPlace.current()") == "null",
                  editor->evaluate ("window.velmoranthPage.windowPlace.current()").substring (0, 300));
    report.check ("the first account is shown", editor->text ("[data-role=account-name]") == ShellCase::newName, describeShell());
    return true;
}

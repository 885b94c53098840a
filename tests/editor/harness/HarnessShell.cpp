/*
 * Drives the shell's page through one account's life in a fixed order: the page without natives,
 * sign-up, sign-out, sign-in with a second account, and a restart from memory. run() chains the
 * steps so that the first one returning false skips the rest, while the report goes on counting
 * failures that do not stop it. Steps hand state on through the members: the open editor, the
 * processor under it, the invite code and the first account's token. Actions go in through the
 * editor's page, and results are read back from the page, the processor, the store, userdata.json
 * and the service itself. Marker values written in one step, such as the like 700001, are looked
 * for in later ones.
 */
#include "HarnessShell.h"
#include "EditorHarness.h"
#include "HarnessDesktop.h"
#include "PageDriver.h"
#include "ShellEditor.h"
#include "editor/EmbeddedWebArchive.h"
#include "editor/LocalData.h"
#include "store/CloudStore.h"


// The shell from the first start to a second account: the form typed into with the keyboard,
// what the service answers, and what the program keeps of it between editors.

namespace
{
// Quotes and escapes text so that it can stand in a script as a string. It also gives the form in
// which evaluate() answers strings, since those come back as JSON: signedOut becomes "signedOut"
// with its quotes, and a comparison without them would fail.
juce::String literal (const juce::String& text)
{
    return juce::JSON::toString (text, true);
}

// The addresses the page has fetched that are not its own resources.
const char* const outsideRequests = "performance.getEntriesByType('resource').map(e => e.name).filter(n => !n.startsWith('juce:'))";
} // namespace

// The opener is given the member home, because the parameter homeFolder has been moved from by the
// time the body runs.
ShellHarness::ShellHarness (juce::File homeFolder, juce::File artefactFolder, ShellCatalogue c)
    : home (std::move (homeFolder)), artefacts (std::move (artefactFolder)), catalogue (std::move (c))
{
    // Nothing the page opens reaches the real desktop.
    HarnessDesktop::installRecordingOpener (home);
}

ShellHarness::~ShellHarness()
{
    // An editor refers to its processor, so it has to go before the processors do. After run()
    // there is nothing left here to close.
    editor.reset();
}

std::unique_ptr<VelmoranthProcessor> ShellHarness::makeProcessor() const
{
    // JUCE hands this type to the next processor constructed, so the call must come directly
    // before the construction. Another processor made in between would take the setting.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto p = std::make_unique<VelmoranthProcessor>();
    p->prepareToPlay (44100.0, 512);
    return p;
}

// Answers 0 when no check failed and 1 otherwise. A failed check that does not stop the chain
// still makes the exit code 1. The clean-up after the chain also runs when the service is not up
// or a step stopped early.
int ShellHarness::run()
{
    report.section ("the catalogue service");

    if (report.check ("the fixture's catalogue service is running", catalogue.isRunning()))
    {
        // Fetched before any page opens, since checkSignUp() types it into the form. A code
        // shorter than four characters is reported but does not stop the run here.
        inviteCode = catalogue.inviteCode (ShellCase::demoEmail, ShellCase::demoPassword);
        report.check ("the demo account has an invite code", inviteCode.length() >= 4, catalogue.lastOutput());

        program = makeProcessor();
        // Each step needs the state the one before it left.
        checkOutsideProgram() && checkSignedOut() && checkRefusedSignIn() && checkSignUp() && checkSignOut()
            && checkSignIn() && checkRestartFromCache() && checkStartingAndOffline() && checkUpdate()
            && checkBlocked() && checkOtherDevice() && checkFirstAccountAgain();
    }

    // The editor goes first, as it may be open on either processor.
    closeEditor();
    secondProgram.reset();
    program.reset();
    report.printSummary();
    return report.getNumFailed() == 0 ? 0 : 1;
}

//==============================================================================
bool ShellHarness::reopen (VelmoranthProcessor& processor)
{
    // The old editor is gone before the new one is made, so a processor has one editor at a time.
    // openOn follows the editor, because writeWindowPlace() reads the result back from that
    // processor.
    closeEditor();
    openOn = &processor;
    editor = std::make_unique<ShellEditor> (processor);
    return report.check ("an editor opens and its page loads", editor->isLoaded());
}

void ShellHarness::closeEditor()
{
    editor.reset();
}

// Supplies the detail for failed checks: the state and up to 400 characters of the page's text
// with runs of white space made single blanks. evaluate() answers JSON, so the text is parsed once
// to lose its quotes and escapes. It may be called with no editor open.
juce::String ShellHarness::describeShell()
{
    if (editor == nullptr)
        return "no editor";

    return "state \"" + editor->shellState() + "\", page: "
         + juce::JSON::fromString (editor->evaluate ("document.body.innerText.replace(/\\s+/g, ' ').slice(0, 400)")).toString();
}

// Needs an open editor. The description is taken after the wait has ended, so on a timeout it
// tells what the page showed instead.
bool ShellHarness::waitForState (const juce::String& kind, const juce::String& what)
{
    const bool reached = editor->waitForState (kind);
    return report.check (what + ": the shell shows " + kind, reached, describeShell());
}

void ShellHarness::shot (const juce::String& name)
{
    // The counter is shared with checkOutsideProgram(), which takes number 1 for itself, so the
    // first picture made here is shell-02-signed-out.png. Two digits keep the files in the order
    // of the run.
    const auto file = artefacts.getChildFile ("shell-" + juce::String (++shots).paddedLeft ('0', 2) + "-" + name + ".png");
    report.check ("screenshot " + file.getFullPathName(), editor != nullptr && editor->screenshot (file));
}

// Needs the form on the page, in either mode; a sign-up form is switched over first. Mistyped
// fields are reported but do not end the method: its answer is whether the shell becomes ready.
bool ShellHarness::signIn (const juce::String& email, const juce::String& password)
{
    if (editor->exists ("form[data-role=auth-form][data-mode=signup]"))
        editor->click ("[data-role=switch-mode]");

    const auto typedEmail = editor->typeInto ("form[data-role=auth-form] input[name=email]", email);
    const auto typedPassword = editor->typeInto ("form[data-role=auth-form] input[name=password]", password);
    report.check ("the e-mail and the password are typed into the sign-in form", typedEmail == email && typedPassword == password,
                  typedEmail + " / " + typedPassword);
    // The browser's own implicit submission: Return in the last field.
    editor->pressKey ("Return");
    return waitForState ("ready", "signing in as " + email);
}

// A file that is absent or not valid JSON gives a void value. Looking up properties in it gives
// void again, so callers may index into the result without checking it first.
juce::var ShellHarness::userDataFile() const
{
    return juce::JSON::parse (LocalData::userDataFile().loadFileAsString());
}

bool ShellHarness::writeUserData (const juce::String& soundId, int seenAt)
{
    auto& page = editor->page();

    // The update below spreads the current likes, so there must be user data to spread. It is null
    // until the signed-in view has opened it.
    if (! report.check ("the signed-in view's user data is open", page.waitUntil ("window.velmoranthPage.userData.current() !== null"),
                        editor->evaluate ("window.velmoranthPage.userData.current()")))
        return false;

    // The id goes in quoted through literal() where it is a value of its own, and bare inside the
    // file name. For 700001 this gives the id "700001", the name "Sound 700001" and the file
    // sound-700001.wav.
    const auto like = "{ id: " + literal (soundId) + ", packId: 3, packName: 'Harness Pack', name: 'Sound ' + " + literal (soundId)
                    + ", format: 'wav', category: 'Drums / Kicks', loop: false, bpm: 120, key: 'Am', duration: 1.5, sampleRate: 44100,"
                      " channels: 2, size: 4096, peaks: '', labels: ['harness'], folder: 'Drums', fileName: 'sound-" + soundId + ".wav' }";
    // The like is appended to those already there, while seenAt is replaced. The closing "true"
    // gives the script a plain value to answer, whatever update and flush return.
    editor->evaluate ("(window.velmoranthPage.userData.update(d => ({ ...d, likes: [...d.likes, " + like + "], seenAt: "
                      + juce::String (seenAt) + " })), window.velmoranthPage.userData.flush(), true)");

    // The id is searched for with its quotes, so that the file name sound-700001.wav cannot
    // satisfy the search. The file is polled for up to ten seconds, as the save need not be
    // finished when the script answers.
    return report.check ("the like of " + soundId + " is saved to userdata.json",
                         HarnessDesktop::waitFor ([&] { return LocalData::userDataFile().loadFileAsString().contains ("\"" + soundId + "\""); }, 10000),
                         LocalData::userDataFile().loadFileAsString().substring (0, 400));
}

// Sets a place with two history entries and index 1, so the likes view is the current one and
// packs lies behind it. The account inside is what the page later compares with the signed-in one.
// The query serves as the marker, and is searched for in the processor's stored text as it stands,
// so it should hold nothing that JSON escapes.
bool ShellHarness::writeWindowPlace (const juce::String& account, const juce::String& query)
{
    const auto filters = "{ type: 'all', key: '', bpmMin: '', bpmMax: '', category: '', packId: '', exclude: '', compatible: '', tag: '' }";
    editor->evaluate ("(window.velmoranthPage.windowPlace.set({ v: 1, account: " + literal (account)
                      + ", history: { entries: [{ view: { kind: 'packs' }, filters: " + filters + " }, { view: { kind: 'likes' }, filters: "
                      + filters + " }], index: 1 }, query: " + literal (query)
                      + ", sort: { field: 'name', ascending: true }, selected: null, nowPlaying: null }), true)");

    // openOn is set by reopen(), so an editor must have been opened through it before this runs.
    auto& processor = *openOn;
    return report.check ("the window place \"" + query + "\" reaches the processor",
                         HarnessDesktop::waitFor ([&] { return processor.loadUiState().contains (query); }, 10000),
                         processor.loadUiState().substring (0, 300));
}

//==============================================================================
bool ShellHarness::checkOutsideProgram()
{
    report.section ("outside the program");
    // Declared before the web view because the resource provider keeps a reference to it: locals
    // are destroyed in reverse order, so the archive outlives the view that reads from it.
    EmbeddedWebArchive archive;
    // Native integration is on but no native function is registered, which is how the page finds
    // itself outside the program.
    juce::WebBrowserComponent plain (juce::WebBrowserComponent::Options {}
                                         .withNativeIntegrationEnabled()
                                         .withResourceProvider ([&archive] (const juce::String& path) { return archive.getResource (path); }));
    EditorHarness::Window outside ("outside", juce::DocumentWindow::closeButton);
    outside.setContentNonOwned (&plain, false);
    plain.setSize (1200, 760);
    outside.setContentComponentSize (1200, 760);
    // The corner and the content size match the area cropped from the root window for the
    // screenshot below.
    outside.setTopLeftPosition (0, 0);
    outside.setVisible (true);
    plain.goToURL (juce::WebBrowserComponent::getResourceProviderRoot());

    PageDriver page (plain);
    // Only this check decides the answer. The ones below need a loaded page, and their failures
    // are recorded without stopping the run.
    const bool loaded = report.check ("a web view without the natives loads the page", page.waitUntil ("window.velmoranthPage.loaded === true", 60000));

    if (loaded)
    {
        // Long enough for a start-up that would have asked the service.
        page.roundTrips (40);
        // Answers the shell's state and the visible text split at line breaks, with the blanks
        // around them dropped. Comparing the whole JSON text means that one more line on the page,
        // or a missing shell element, fails the check.
        const auto seen = page.evaluate ("[document.querySelector('main[data-shell]')?.dataset.shell,"
                                         " document.body.innerText.trim().split(/\\s*\\n\\s*/)]");
        report.check ("it shows only the heading and the line", seen.json == "[\"outside\",[\"Velmoranth\",\"This interface runs inside the Velmoranth app or plugin.\"]]",
                      seen.ok ? seen.json : seen.error);
        const auto requests = page.evaluate (outsideRequests);
        report.check ("and makes no request", requests.json == "[]", requests.ok ? requests.json : requests.error);

        const auto file = artefacts.getChildFile ("shell-" + juce::String (++shots).paddedLeft ('0', 2) + "-outside.png");
        file.getParentDirectory().createDirectory();
        // A value other than 0 to start with, so that a command that yields no exit code counts as
        // failed.
        int exitCode = -1;
        // No ShellEditor is open yet to take the picture, so the root window is captured and
        // cropped.
        HarnessDesktop::run ({ "import", "-window", "root", "-crop", "1200x760+0+0", "+repage", file.getFullPathName() }, 60000, &exitCode);
        report.check ("screenshot " + file.getFullPathName(), exitCode == 0);
    }

    outside.setVisible (false);
    // The window does not own the web view, so the view is taken out before both go out of scope.
    outside.clearContentComponent();
    return loaded;
}

// Opens the editor that the next checks go on using, up to checkRestartFromCache(). It expects a
// store without a token, as one left over would take the shell past the form.
bool ShellHarness::checkSignedOut()
{
    report.section ("first start: signed out");

    if (! reopen (*program) || ! waitForState ("signedOut", "no saved sign-in"))
        return false;

    report.check ("the store holds no token", program->getCloudStore().getToken().isEmpty());
    report.check ("the page's shellState() tells the same", editor->evaluate ("window.velmoranthPage.shellState()") == literal ("signedOut"));
    report.check ("the form is in sign-in mode", editor->exists ("form[data-role=auth-form][data-mode=signin]"));
    report.check ("without a notice", editor->text ("[data-role=notice]") == "<none>" || editor->text ("[data-role=notice]").isEmpty(),
                  editor->text ("[data-role=notice]"));
    report.check ("and nothing asked of the service yet", editor->evaluate (outsideRequests) == "[]", editor->evaluate (outsideRequests));
    shot ("signed-out");
    return true;
}

bool ShellHarness::checkRefusedSignIn()
{
    report.section ("sign-in refused: the form's own rule, then the service's answer");
    // The e-mail typed here stays in the form for the second attempt, which changes only the
    // password.
    editor->typeInto ("input[name=email]", ShellCase::demoEmail);
    editor->typeInto ("input[name=password]", "");
    editor->pressKey ("Return");
    report.check ("an empty password is refused by the form",
                  editor->page().waitUntil ("document.querySelector('[data-role=form-error]')?.textContent.trim() === 'Enter your password.'", 10000),
                  editor->text ("[data-role=form-error]"));
    // No request at this point shows that the form refused by its own rule, before the service was
    // asked.
    report.check ("and sends nothing", editor->evaluate (outsideRequests) == "[]", editor->evaluate (outsideRequests));

    const auto typed = editor->typeInto ("input[name=password]", "not-the-password");
    report.check ("a wrong password is typed", typed == "not-the-password", typed);
    editor->pressKey ("Return");
    const bool refused = report.check ("the service's refusal is shown",
                                       editor->page().waitUntil ("document.querySelector('[data-role=form-error]')?.textContent.trim() === 'Wrong email or password.'", 30000),
                                       describeShell());
    report.check ("the shell stays signed out", editor->shellState() == "signedOut");
    // The refusal has to give the button back, enabled and with its first label, or the user could
    // not try again.
    report.check ("and the form is free again", editor->evaluate ("document.querySelector('form[data-role=auth-form] button[type=submit]').disabled") == "false"
                                                    && editor->text ("form[data-role=auth-form] button[type=submit]") == "Sign in",
                  editor->text ("form[data-role=auth-form] button[type=submit]"));
    report.check ("nothing was saved", program->getCloudStore().getToken().isEmpty());
    shot ("wrong-password");
    return refused;
}

bool ShellHarness::checkSignUp()
{
    report.section ("sign-up with an invite code");
    // Starts from the form left by the refused sign-in, so the error and the password that the
    // switch must clear are really there.
    editor->click ("[data-role=switch-mode]");

    if (! report.check ("the switch turns the form to sign-up", editor->page().waitUntil ("!!document.querySelector('form[data-role=auth-form][data-mode=signup]')", 5000)))
        return false;

    report.check ("switching clears the error and the password", editor->text ("[data-role=form-error]") == "<none>" || editor->text ("[data-role=form-error]").isEmpty());
    report.check ("and the password field", editor->evaluate ("document.querySelector('input[name=password]').value") == "\"\"");

    // The typed and expected values differ where the field changes its input: an invite of "ab12"
    // must read "AB12". The name keeps its two leading blanks in the field and loses them in the
    // account, where "Shell Tester" is expected further down.
    const struct { const char* field; juce::String typed, expected; } rows[] = {
        { "name", "  " + ShellCase::newName, "  " + ShellCase::newName },
        { "email", ShellCase::newEmail, ShellCase::newEmail },
        { "password", ShellCase::newPassword, ShellCase::newPassword },
        { "confirm", ShellCase::newPassword, ShellCase::newPassword },
        // Upper-cased as typed.
        { "invite", inviteCode.toLowerCase(), inviteCode.toUpperCase() },
    };

    // Each row builds a selector within the form, for example input[name=invite], and compares
    // what the field holds after typing.
    for (const auto& row : rows)
    {
        const auto value = editor->typeInto (juce::String ("form[data-role=auth-form] input[name=") + row.field + "]", row.typed);
        report.check (juce::String ("the ") + row.field + " field holds what was typed", value == row.expected, value + " / " + row.expected);
    }

    shot ("sign-up-form");
    editor->click ("form[data-role=auth-form] button[type=submit]");

    if (! waitForState ("ready", "the new account"))
        return false;

    report.check ("the account's trimmed name is shown", editor->text ("[data-role=account-name]") == ShellCase::newName, editor->text ("[data-role=account-name]"));
    // A new account has no plan; the invite's signup days give it the trial.
    report.check ("the invite code gave it the trial plan", editor->text ("[data-role=plan-line]").contains ("Trial"), editor->text ("[data-role=plan-line]"));
    // Kept aside because sign-out empties the store, and checkSignOut() still needs the token to
    // ask the service about the session.
    signedUpToken = program->getCloudStore().getToken();
    report.check ("the token is saved in the store", signedUpToken.isNotEmpty());
    report.check ("the account is cached in the processor", program->findCacheEntry ("me").contains (ShellCase::newEmail), program->findCacheEntry ("me").substring (0, 200));
    const auto requests = editor->evaluate (outsideRequests);
    report.check ("the page reached the service for sign-up and the account", requests.contains ("https://127.0.0.1:8443/v1/auth/signup")
                                                                                  && requests.contains ("https://127.0.0.1:8443/v1/me"),
                  requests);
    shot ("ready-after-sign-up");

    // Leaves the first account's markers: the like 700001 with seenAt 111 in the file, and a
    // window place in the processor. checkSignIn() makes sure the second account gets neither, and
    // checkFirstAccountAgain() looks for the like once more.
    return writeUserData ("700001", 111) && writeWindowPlace (ShellCase::newEmail, "place of the new account");
}

bool ShellHarness::checkSignOut()
{
    report.section ("sign-out");

    // "Sign out" is an entry of the account menu; the menu closes when the window loses focus,
    // which the pointer coming into it can bring about, so a second click may be needed.
    for (int attempt = 0; attempt < 2 && ! editor->exists ("[data-role=sign-out]"); ++attempt)
    {
        editor->click ("[data-role=account-menu-button]");
        editor->page().waitUntil ("!!document.querySelector('[data-role=account-menu] [data-role=sign-out]')", 3000);
    }

    if (! report.check ("the sign-out button is clicked", editor->click ("[data-role=sign-out]")) || ! waitForState ("signedOut", "signing out"))
        return false;

    report.check ("without a notice", editor->text ("[data-role=notice]") == "<none>" || editor->text ("[data-role=notice]").isEmpty(),
                  editor->text ("[data-role=notice]"));
    // The store and the cache are polled, since the page can show the form before they have
    // followed.
    report.check ("the saved sign-in is cleared", HarnessDesktop::waitFor ([this] { return program->getCloudStore().getToken().isEmpty(); }, 5000));
    // The entry is the JSON text null, four characters, and not an empty entry. It replaces the
    // account, so a later start has no cached account to show.
    report.check ("the cached account is \"null\"", HarnessDesktop::waitFor ([this] { return program->findCacheEntry ("me") == "null"; }, 5000),
                  program->findCacheEntry ("me").substring (0, 100));
    // The old token is sent with this computer's own device id, so the 401 comes from the ended
    // session and not from the device check.
    const auto answer = catalogue.status (signedUpToken, program->getCloudStore().getDeviceId(), "/v1/ping");
    report.check ("the service ended the session", answer == "401 unauthorized", answer);
    shot ("signed-out-after-sign-out");
    return true;
}

// Goes on in the editor and processor of the first account, so anything that leaked between
// accounts would still be in memory to be seen.
bool ShellHarness::checkSignIn()
{
    report.section ("sign-in: another account in the same program");

    if (! signIn (ShellCase::demoEmail, ShellCase::demoPassword))
        return false;

    report.check ("the demo account's name is shown", editor->text ("[data-role=account-name]") == ShellCase::demoName, editor->text ("[data-role=account-name]"));
    report.check ("with its plan", editor->text ("[data-role=plan-line]").contains ("Member"), editor->text ("[data-role=plan-line]"));
    // This and the next check belong together: the place is still stored, so the null from the
    // page means that it was turned down for its account and not that it was missing.
    report.check ("the processor still holds the first account's window place", program->loadUiState().contains ("place of the new account"));
    report.check ("which the page ignores for this account", editor->evaluate ("window.velmoranthPage.windowPlace.current()") == "null",
                  editor->evaluate ("window.velmoranthPage.windowPlace.current()").substring (0, 300));
    // Waits for the data to open before counting, as null has no likes to count.
    report.check ("the first account's likes are not this one's",
                  editor->page().waitUntil ("window.velmoranthPage.userData.current() !== null")
                      && editor->evaluate ("window.velmoranthPage.userData.current().likes.length") == "0",
                  editor->evaluate ("window.velmoranthPage.userData.current()").substring (0, 300));
    shot ("ready-demo");

    if (! writeUserData ("700002", 222) || ! writeWindowPlace (ShellCase::demoEmail, "place of the demo account"))
        return false;

    const auto file = userDataFile();
    // Null when the file is missing, broken or without accounts, which the check below tests
    // before it asks for the size.
    const auto* accounts = file["accounts"].getDynamicObject();
    report.check ("userdata.json is of version 3, written last by the demo account",
                  (int) file["version"] == 3 && file["last"].toString() == ShellCase::demoEmail, juce::JSON::toString (file, true).substring (0, 300));
    // The accounts are keyed by e-mail. Like 700001 must be under the first and 700002 under the
    // second, and 700001 must not have been carried over into the second.
    report.check ("and holds both accounts' records, each with its own like",
                  accounts != nullptr && accounts->getProperties().size() == 2
                      && juce::JSON::toString (file["accounts"][juce::Identifier (ShellCase::newEmail)]["likes"]).contains ("700001")
                      && juce::JSON::toString (file["accounts"][juce::Identifier (ShellCase::demoEmail)]["likes"]).contains ("700002")
                      && ! juce::JSON::toString (file["accounts"][juce::Identifier (ShellCase::demoEmail)]["likes"]).contains ("700001"),
                  juce::JSON::toString (file["accounts"], true).substring (0, 600));
    return true;
}

bool ShellHarness::checkRestartFromCache()
{
    report.section ("started again with a cached account: ready at once");
    // The same processor is kept and only the editor closed, so the cached account and the window
    // place remain.
    closeEditor();
    // The service's record changes, and it stops answering: what the page shows first can only
    // come from the program's memory.
    report.check ("the demo account's plan is renamed", catalogue.command ({ "plan-grant", ShellCase::demoEmail, "30", "--plan", "Studio" }), catalogue.lastOutput());

    if (! report.check ("the service is frozen", catalogue.freeze(), catalogue.lastOutput()))
        return false;

    const bool opened = reopen (*program) && waitForState ("ready", "the cached account while the service does not answer");

    if (opened)
    {
        report.check ("the cached name is shown", editor->text ("[data-role=account-name]") == ShellCase::demoName, describeShell());
        report.check ("with the cached plan", editor->text ("[data-role=plan-line]").contains ("Member"), editor->text ("[data-role=plan-line]"));
        // The place was written for this account by checkSignIn(), so here it is accepted, unlike
        // the first account's.
        report.check ("the window place comes back", editor->evaluate ("window.velmoranthPage.windowPlace.current()?.query") == literal ("place of the demo account"),
                      editor->evaluate ("window.velmoranthPage.windowPlace.current()").substring (0, 300));
        // The expected values are those of writeUserData ("700002", 222).
        report.check ("the user data is read back from the file after the editor was closed",
                      editor->page().waitUntil ("(d => d !== null && d.seenAt === 222 && d.likes.length === 1 && d.likes[0].id === '700002')"
                                                "(window.velmoranthPage.userData.current())", 10000),
                      editor->evaluate ("window.velmoranthPage.userData.current()").substring (0, 300));
        shot ("ready-from-cache");
    }

    // Done even when the page did not become ready, so that the service is not left frozen behind
    // a failed step.
    report.check ("the service answers again", catalogue.thaw(), catalogue.lastOutput());

    if (! opened)
        return false;

    // The editor is not reopened: the page first showed Member from the cache and must change to
    // Studio by itself once the service answers.
    report.check ("the account record from the service replaces the cached one",
                  editor->page().waitUntil ("document.querySelector('[data-role=plan-line]')?.textContent.includes('Studio')", 30000),
                  editor->text ("[data-role=plan-line]"));
    report.check ("and is cached", HarnessDesktop::waitFor ([this] { return program->findCacheEntry ("me").contains ("Studio"); }, 5000));
    shot ("ready-checked");
    return true;
}

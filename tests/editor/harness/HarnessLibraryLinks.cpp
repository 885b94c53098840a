/*
 * Calls the bridge's library, cache and link functions and compares the answers with the store,
 * the disk, the clipboard and a log of what was handed to the system's opener. The folder dialog
 * is a separate program, so it is found and operated from outside with xdotool. The order of the
 * checks matters: checkLibraryFirstRun needs a home in which nothing has been stored,
 * checkFolderChooser leaves a chosen folder that checkResetAndCache takes back, and the latter
 * also needs previews cached by then. The opener log keeps growing, so each check counts from the
 * lines it finds there.
 */
#include "EditorHarness.h"
#include "HarnessDesktop.h"
#include "PageDriver.h"
#include "core/VelmoranthProcessor.h"
#include "store/CloudStore.h"
#include "store/StoreFiles.h"

// The library folder, its chooser, the preview cache and external links through the page's bridge.

namespace
{
// The quoted text serves both as a JSON argument and as a string literal in the scripts given to
// the page.
juce::String jsonText (const juce::String& text) { return juce::JSON::toString (text, true); }
juce::String testServer (const juce::String& route) { return "https://objects.localhost/" + route; }
// xdotool takes a name as a regular expression that may match anywhere in the title. The question
// mark is an operator there, which makes the "s" before it optional, and the real title still
// matches.
constexpr auto chooserTitle = "Where should Velmoranth save downloads?";

// Properties come in the order in which they were added, so comparing this text checks the order
// of the keys as well as their names. Anything that is not an object gives an empty text.
juce::String keysOf (const juce::var& object)
{
    juce::StringArray names;
    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            names.add (p.name.toString());
    return names.joinIntoString (",");
}

// The chooser's dialog (zenity) by its title; 0 when none shows within the time.
juce::String findChooserWindow (int timeoutMs)
{
    juce::String id;
    // Searches again until a window shows up or the time is over. xdotool prints one id per line
    // and only the first is kept; after a timeout the id is empty, which is what the callers test
    // for.
    HarnessDesktop::waitFor ([&id]
    {
        id = HarnessDesktop::run ({ "xdotool", "search", "--onlyvisible", "--name", chooserTitle }).trim()
                 .upToFirstOccurrenceOf ("\n", false, false);
        return id.isNotEmpty();
    }, timeoutMs);
    return id;
}

// The keys are further xdotool commands, not bare key names, and run in the same process after the
// focus has moved. The synchronous focus and the pause keep the first key from going to another
// window.
void pressInWindow (const juce::String& window, const juce::StringArray& keys)
{
    juce::StringArray command { "xdotool", "windowfocus", "--sync", window, "sleep", "0.5" };
    command.addArray (keys);
    HarnessDesktop::run (command);
}

// Types the folder's path into the dialog's location field. The first Return may only open the
// folder in the dialog; a second one then chooses it.
void chooseFolderInDialog (const juce::String& window, const juce::File& folder)
{
    // "type" takes every word after it as text, so it ends its command.
    pressInWindow (window, { "key", "ctrl+l", "sleep", "0.3", "type", "--delay", "10", folder.getFullPathName() + "/" });
    pressInWindow (window, { "key", "Return" });
    // The dialog needs time to act on Return before it is looked for again.
    HarnessDesktop::pump (800);

    // The same id means that the first Return only opened the folder and the dialog is still
    // waiting.
    if (findChooserWindow (500) == window)
        pressInWindow (window, { "key", "Return" });
}

// Each dialog runs in a process of its own, so the process id tells two dialogs with the same
// title apart.
juce::String windowProcess (const juce::String& window)
{
    return HarnessDesktop::run ({ "xdotool", "getwindowpid", window }).trim();
}
} // namespace

// Must run before anything creates the library folder or fills the cache.
void EditorHarness::checkLibraryFirstRun (PageDriver& page)
{
    report.section ("library information on a first run");
    const auto info = juce::JSON::parse (call (page, "getLibraryInfo", "[]"));
    const auto defaultFolder = velmoranth::CloudStore::getDefaultLibraryFolder();
    report.check ("its keys come in order", keysOf (info) == "path,defaultPath,isDefault,freeBytes,cacheBytes,downloaded,queued", keysOf (info));
    // Asking for the information must not create the folder. That it lies below the harness's home
    // shows that the run does not touch the user's own library.
    report.check ("the library is the default folder, not made yet",
                  info["path"].toString() == defaultFolder.getFullPathName() && info["defaultPath"] == info["path"]
                      && (bool) info["isDefault"] && ! defaultFolder.exists() && defaultFolder.isAChildOf (home),
                  info["path"].toString());

    // The nearest folder that exists above it is the harness's home.
    const auto free = (double) home.getBytesFreeOnVolume();
    // The two readings are taken at different moments and other programs write to the same disk,
    // so they may differ by up to 64 MiB.
    report.check ("its free space is that of the nearest existing parent",
                  (double) info["freeBytes"] > 0 && std::abs ((double) info["freeBytes"] - free) < 64.0 * 1024 * 1024,
                  info["freeBytes"].toString() + " against " + juce::String (free));
    report.check ("nothing downloaded, queued or cached",
                  (int) info["downloaded"] == 0 && (int) info["queued"] == 0 && (juce::int64) info["cacheBytes"] == 0,
                  juce::JSON::toString (info, true));
}

void EditorHarness::checkFolderChooser (PageDriver& page)
{
    report.section ("chooseLibraryFolder with the system's dialog");
    auto& store = processor->getCloudStore();
    // Starts the call without waiting for it: the script returns true at once and the promise
    // fills the named slot later. The slot is set to null first, so null means "not answered yet".
    const auto startSlot = [&page] (const juce::String& name)
    {
        page.evaluate ("(window.__chooser = window.__chooser || {}, window.__chooser[" + jsonText (name) + "] = null,"
                       " window.velmoranthPage.callNative('chooseLibraryFolder').then(v => { window.__chooser[" + jsonText (name) + "] = v; }), true)");
    };
    // Gives the slot as JSON text, so an unanswered call reads as "null".
    const auto slot = [&page] (const juce::String& name) { return page.evaluate ("window.__chooser[" + jsonText (name) + "]").json; };

    // Cancelled.
    startSlot ("cancel");
    auto dialog = findChooserWindow (20000);

    // Every step below needs a dialog, so without the first one the rest is left out instead of
    // running into its timeouts.
    if (! report.check ("the dialog opens with its title", dialog.isNotEmpty()))
        return;

    pressInWindow (dialog, { "key", "Escape" });
    report.check ("a cancelled dialog answers ok false, cancelled",
                  page.waitUntil ("window.__chooser.cancel !== null") && slot ("cancel") == "{\"ok\":false,\"cancelled\":true}", slot ("cancel"));

    // A folder chosen.
    const auto chosen = home.getChildFile ("Chosen Library");
    // The folder has to exist before the dialog can open and choose it.
    chosen.createDirectory();
    startSlot ("choice");
    dialog = findChooserWindow (20000);
    chooseFolderInDialog (dialog, chosen);
    report.check ("a chosen folder answers ok true with its information",
                  page.waitUntil ("window.__chooser.choice !== null")
                      && juce::JSON::parse (slot ("choice"))["ok"].equals (true)
                      && juce::JSON::parse (slot ("choice"))["info"]["path"].toString() == chosen.getFullPathName()
                      && juce::JSON::parse (slot ("choice"))["info"]["isDefault"].equals (false),
                  slot ("choice"));
    report.check ("the store's library is the chosen folder", store.getLibraryFolder() == chosen);
    // The choice has to be on disk as soon as the call has answered, not only in the store's
    // memory.
    report.check ("and the account file keeps it", velmoranth::accountFile().loadFileAsString().contains ("Chosen Library"));

    // A folder that the store refuses: a file stands where its folder must be made.
    const auto blocker = home.getChildFile ("Blocked");
    blocker.replaceWithText ("a file");
    const auto refused = blocker.getChildFile ("Library");
    startSlot ("refused");
    dialog = findChooserWindow (20000);
    // The folder's name is typed below the file's place; the dialog hands it over as typed.
    chooseFolderInDialog (dialog, refused);
    // The result is not tested here; if no answer comes, the slot stays null and the next check
    // fails with it.
    page.waitUntil ("window.__chooser.refused !== null", 10000);
    const auto refusedAnswer = juce::JSON::parse (slot ("refused"));

    // The information in the answer describes the folder still in use, not the one that was
    // refused.
    report.check ("a refused folder answers ok false and the old folder", refusedAnswer["ok"].equals (false)
                      && refusedAnswer["info"]["path"].toString() == chosen.getFullPathName() && keysOf (refusedAnswer) == "ok,info",
                  slot ("refused"));

    // Dialogs are found by title, so one left open here would be mistaken for the next one.
    if (auto leftOpen = findChooserWindow (1000); leftOpen.isNotEmpty())
        pressInWindow (leftOpen, { "key", "Escape" });

    report.check ("the library stays where it was", store.getLibraryFolder() == chosen);

    // A second call while the first dialog is open: the first never completes.
    startSlot ("first");
    // The process is noted while only one dialog is open, to recognise the second one later.
    const auto firstProcess = windowProcess (findChooserWindow (20000));
    startSlot ("second");
    juce::String secondDialog;
    // For a while the search may still return the first dialog, so it is repeated until the window
    // belongs to another process.
    HarnessDesktop::waitFor ([&]
    {
        secondDialog = findChooserWindow (2000);
        return secondDialog.isNotEmpty() && windowProcess (secondDialog) != firstProcess;
    }, 20000);
    const auto secondProcess = windowProcess (secondDialog);
    // A new process alone is not enough: the first one must also have no visible window left.
    report.check ("the second call replaces the first dialog", firstProcess.isNotEmpty() && secondProcess.isNotEmpty()
                      && secondProcess != firstProcess
                      && HarnessDesktop::run ({ "xdotool", "search", "--onlyvisible", "--pid", firstProcess }).trim().isEmpty(),
                  firstProcess + " then " + secondProcess);
    pressInWindow (secondDialog, { "key", "Escape" });
    report.check ("the second call completes when its dialog closes",
                  page.waitUntil ("window.__chooser.second !== null") && slot ("second") == "{\"ok\":false,\"cancelled\":true}", slot ("second"));
    // Gives a late answer to the first call the time to arrive before its slot is read.
    page.roundTrips (10);
    report.check ("the first call never completes", slot ("first") == "null", slot ("first"));
}

// Starts with the chosen folder still set and with previews in the cache from earlier checks.
void EditorHarness::checkResetAndCache (PageDriver& page)
{
    report.section ("resetLibraryFolder and clearPreviewCache");
    auto& store = processor->getCloudStore();
    const auto defaultFolder = velmoranth::CloudStore::getDefaultLibraryFolder();

    // The first round leaves the chosen folder; the second runs with the default already set and
    // must answer in the same way.
    for (int round = 0; round < 2; ++round)
    {
        const auto answer = juce::JSON::parse (call (page, "resetLibraryFolder", "[]"));
        report.check (round == 0 ? "reset goes back to the default folder" : "reset on the default folder answers ok with it unchanged",
                      answer["ok"].equals (true) && answer["info"]["path"].toString() == defaultFolder.getFullPathName()
                          && answer["info"]["isDefault"].equals (true) && keysOf (answer) == "ok,info",
                      juce::JSON::toString (answer, true));
    }

    report.check ("the store's library is the default one", store.getLibraryFolder() == defaultFolder);

    // A fetch in flight keeps its file and is not counted.
    const auto cached = juce::JSON::parse (call (page, "getLibraryInfo", "[]"));
    report.check ("the cache holds the fetched previews", (juce::int64) cached["cacheBytes"] > 0, cached["cacheBytes"].toString());
    store.requestPreview ("7600", testServer ("slowtone/1000/3000"));
    report.check ("a preview fetch is in flight", store.isPreviewInFlight ("7600"));
    // Lets the fetch get under way before the cache is cleared around it.
    HarnessDesktop::pump (300);

    int files = 0;
    // The expected answer is the number of preview files on disk, leaving out 7600, which may
    // already have a file although its fetch is not finished.
    for (const auto& f : velmoranth::previewCacheFolder().findChildFiles (juce::File::findFiles, false, "*.vmp"))
        if (f.getFileNameWithoutExtension() != "7600")
            ++files;

    expectCall (page, "clearPreviewCache", "[]", juce::String (files));
    report.check ("the fetch in flight goes on and its preview arrives",
                  HarnessDesktop::waitFor ([&store] { return store.hasPlayableCopy ("7600"); }, 20000));
    // Only 7600 can be left now, so the answer 1 shows that the first call removed the others and
    // kept this one.
    expectCall (page, "clearPreviewCache", "[]", "1");
}

void EditorHarness::checkRevealLibrary (PageDriver& page)
{
    report.section ("revealLibrary");
    auto& store = processor->getCloudStore();
    // New lines are judged from this count on, so the next one has the index "before".
    const auto before = HarnessDesktop::openedLines (openerLog, 0).size();
    expectCall (page, "revealLibrary", "[]", "true");
    auto lines = HarnessDesktop::openedLines (openerLog, before + 1);
    report.check ("the library folder is handed to the opener", lines.size() == before + 1
                      && lines[before] == store.getLibraryFolder().getFullPathName(), lines.joinIntoString (" | "));

    // A file where the library folder must be: logged, false, nothing opened.
    struct Capture final : juce::Logger
    {
        void logMessage (const juce::String& m) override { lines.add (m); }
        juce::StringArray lines;
    } capture;

    // The folder must be accepted while its place is still free, because setting it after the file
    // is there would be refused at once.
    report.check ("a library folder is set whose place is blocked later", store.setLibraryFolder (home.getChildFile ("Later")));
    // A folder standing there would keep the file of the same name from being written.
    home.getChildFile ("Later").deleteRecursively();
    home.getChildFile ("Later").replaceWithText ("a file");

    // The logger is set for this one call only, so that no other message is counted. JUCE keeps
    // just a pointer to it, so it has to be taken out before the local object goes out of scope.
    juce::Logger::setCurrentLogger (&capture);
    expectCall (page, "revealLibrary", "[]", "false");
    juce::Logger::setCurrentLogger (nullptr);

    const auto expectedStart = "Velmoranth: cannot create " + home.getChildFile ("Later").getFullPathName() + ": ";
    // The message must go on after the colon, so a line without a reason fails.
    report.check ("the failure is logged in one line", capture.lines.size() == 1 && capture.lines[0].startsWith (expectedStart)
                      && capture.lines[0].length() > expectedStart.length(), capture.lines.joinIntoString (" | "));
    // The count still includes only the line of the successful call above.
    report.check ("and nothing is opened", HarnessDesktop::openedLines (openerLog, 0).size() == before + 1);
    // Otherwise later checks would run with a library folder that cannot be made.
    store.setLibraryFolder (velmoranth::CloudStore::getDefaultLibraryFolder());
}

void EditorHarness::checkOpenUrl (PageDriver& page)
{
    report.section ("openUrl and the clipboard");
    const auto opened = [this] { return HarnessDesktop::openedLines (openerLog, 0).size(); };

    // Puts a known text on the clipboard and waits until it can be read back, so that the first
    // rows can show that it is left alone.
    juce::SystemClipboard::copyTextToClipboard ("kept");
    HarnessDesktop::waitFor ([] { return HarnessDesktop::clipboardText() == "kept"; }, 5000);
    const struct { juce::String args; bool accepted; juce::String link; juce::String clipboard; } rows[] = {
        { "[\"https://example.com/contact?x=1\"]", true, "https://example.com/contact?x=1", "kept" },
        { "[\"mailto:help@example.com\", \"\"]", true, "mailto:help@example.com", "kept" },
        { "[\"https://example.com:8443/\", 5]", true, "https://example.com:8443/", "kept" },
        { "[\"https://example.com/$(touch${IFS}x)\", \"Hello, caf\\u00e9\"]", true, "https://example.com/$(touch${IFS}x)", juce::String::fromUTF8 ("Hello, caf\xc3\xa9") },
        { "[\"MAILTO:help@example.com\", \"refused\"]", false, {}, juce::String::fromUTF8 ("Hello, caf\xc3\xa9") },
        { "[\"http://example.com/\", \"refused\"]", false, {}, juce::String::fromUTF8 ("Hello, caf\xc3\xa9") },
        { "[\"https://example.com/a b\"]", false, {}, juce::String::fromUTF8 ("Hello, caf\xc3\xa9") },
        { "[\"https://localhost/\"]", false, {}, juce::String::fromUTF8 ("Hello, caf\xc3\xa9") },
        { "[5, \"x\"]", false, {}, juce::String::fromUTF8 ("Hello, caf\xc3\xa9") },
        { "[]", false, {}, juce::String::fromUTF8 ("Hello, caf\xc3\xa9") },
        { "[\"magnet:?xt=urn:btih:abc\", " + jsonText (juce::String::repeatedString ("0123456789", 300)) + "]", true,
          "magnet:?xt=urn:btih:abc", juce::String::repeatedString ("0123456789", 200) },
    };

    // The clipboard column carries over from row to row: a refused link must not copy its text,
    // and an absent, empty or non-string second argument keeps what is there. Copied text is cut
    // to 2,000 characters, so the last row passes 3,000 and expects 200 times ten. The scheme is
    // matched by case, so "MAILTO:" is refused where "mailto:" is accepted.
    for (const auto& row : rows)
    {
        const auto before = opened();
        expectCall (page, "openUrl", row.args, row.accepted ? "true" : "false");
        // An accepted link adds exactly one line, equal to the link as it was given; a refused one
        // adds none.
        const auto lines = HarnessDesktop::openedLines (openerLog, before + (row.accepted ? 1 : 0));
        report.check ("openUrl " + row.args.substring (0, 60) + (row.accepted ? " opens the link as given" : " opens nothing"),
                      row.accepted ? lines.size() == before + 1 && lines[before] == row.link : lines.size() == before,
                      lines.joinIntoString (" | "));
        const auto clipboard = HarnessDesktop::clipboardText();
        report.check ("and the clipboard holds " + row.clipboard.substring (0, 30).quoted() + " (" + juce::String (row.clipboard.length()) + ")",
                      clipboard == row.clipboard, clipboard.substring (0, 60) + " (" + juce::String (clipboard.length()) + ")");
    }

    // One accepted link contains a command that would create the file "x" if a shell expanded it.
    // It is written without a space, since a link with a space is refused.
    report.check ("nothing in a link runs as a command", ! juce::File::getCurrentWorkingDirectory().getChildFile ("x").exists());
}

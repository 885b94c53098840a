/*
 * Hosts one editor in a window and checks it from both ends: PageDriver runs scripts and native
 * calls in the page, while the processor and its store are asked directly. run() builds the
 * processor, the editor, the window and the page driver in that order and leaves through finish()
 * when an early step fails. The checks then run in a fixed order on the same page, processor and
 * store, so a later one can meet what an earlier one left there. Events are gathered in arrays on
 * the page's window object and polled with waitUntil, since they arrive some time after the call
 * that causes them.
 */
#include "EditorHarness.h"
#include "HarnessDesktop.h"
#include "PageDriver.h"
#include "TestAudio.h"
#include "core/VelmoranthProcessor.h"
#include "editor/EditorRules.h"
#include "editor/EmbeddedWebArchive.h"
#include "editor/LocalData.h"
#include "editor/VelmoranthEditor.h"
#include "store/CloudStore.h"

#include <juce_gui_extra/juce_gui_extra.h>
#include <cmath>
#include <cstdlib>
#include <iostream>

// The end-to-end harness: the real editor of a real processor in a window, its real page in the
// real web view, driven through the page's own bridge. It runs in a home folder of its own, so the
// user's data is never touched, and ends with "N passed, N failed".

namespace
{
// checkPage compares this list with what the page finds, in both directions. A native function
// that is added or removed has to be changed here too, along with the number in that check's text.
const juce::StringArray nativeNames {
    "getAccount", "setToken", "play", "seek", "stop", "getVolume", "setVolume", "download",
    "getDownloads", "startDrag", "reveal", "revealLibrary", "openUrl", "setWatermark", "saveUserData",
    "setPlayOptions", "getHostInfo", "cancelDownloads", "getLibraryInfo", "chooseLibraryFolder",
    "resetLibraryFolder", "clearPreviewCache", "startDragMany", "renderSound", "dragFile", "revealFile",
    "setKeyboardSound", "setPad", "setSamplerMode", "getSamplerState", "playNote", "playMidi", "stopMidi",
    "getMidiState", "setUiState", "cachePut"
};

// Looks at the direct children alone and returns the first web view, or null. The editor keeps
// ownership, so the pointer is good for as long as the editor lives.
juce::WebBrowserComponent* findBrowser (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* browser = dynamic_cast<juce::WebBrowserComponent*> (child))
            return browser;

    return nullptr;
}

// Serves two ends: it quotes and escapes text for use as a literal inside a script, and it builds
// the expected result, because the page's answers come back as JSON. A title thus has to be
// compared with its quotation marks.
juce::String jsonText (const juce::String& text)
{
    return juce::JSON::toString (text, true);
}

// The HTTPS test server's address for a route (tools/https-test-server.py).
juce::String testServer (const juce::String& route)
{
    // The prefix already ends in a slash, so a route is given without one, as in "drip/65536/20".
    // The host ends in the suffix that run() hands to CloudStore.
    return "https://objects.localhost/" + route;
}
} // namespace

// The arguments are moved into the members, so the body has to use home: homeFolder has given up
// its value by then.
EditorHarness::EditorHarness (juce::File homeFolder, juce::File screenshotFile, juce::File dropTargetProgram)
    : home (std::move (homeFolder)), screenshot (std::move (screenshotFile)), dropTarget (std::move (dropTargetProgram))
{
    // Before anything can open a folder or a link: nothing reaches the real desktop.
    openerLog = HarnessDesktop::installRecordingOpener (home);
}

EditorHarness::~EditorHarness() = default;

// The title bar is drawn by JUCE because a native one leaves the button getters null, and
// checkStandaloneWindow and checkSizes both ask for those buttons.
EditorHarness::Window::Window (const juce::String& name, int buttons)
    : juce::DocumentWindow (name, juce::Colours::black, buttons, true)
{
    setUsingNativeTitleBar (false);
}

int EditorHarness::run()
{
    report.section ("processor and editor");
    // JUCE reads this type in the processor's constructor, so it has to be set first. It stays in
    // force for later processors until it is set again, which is why the checks that play a
    // plug-in host set it themselves.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    processor = std::make_unique<VelmoranthProcessor>();
    processor->prepareToPlay (44100.0, 512);
    report.check ("the processor has an editor", processor->hasEditor());

    // created owns the editor. The pointer from the cast is borrowed, and is null both when no
    // editor was made and when it is of another type.
    std::unique_ptr<juce::AudioProcessorEditor> created (processor->createEditor());
    auto* editor = dynamic_cast<VelmoranthEditor*> (created.get());

    if (! report.check ("createEditor makes a VelmoranthEditor", editor != nullptr))
        return finish();

    report.check ("the editor opens at 1200 x 760 when no size was saved", editor->getWidth() == 1200 && editor->getHeight() == 760,
                  juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight()));

    window = std::make_unique<Window> ("Velmoranth", juce::DocumentWindow::closeButton);
    // Non-owned, because created deletes the editor. The second argument makes the window take its
    // size from the editor.
    window->setContentNonOwned (editor, true);
    window->setTopLeftPosition (0, 0);
    window->setVisible (true);

    auto* browser = findBrowser (*editor);

    if (! report.check ("the editor holds a web view", browser != nullptr))
        return finish();

    PageDriver page (*browser);

    if (! report.check ("the page reports that it has loaded", page.waitUntil ("window.velmoranthPage.loaded === true", 90000)))
        return finish();

    // The window is set up once it has its size, so after the messages of its building.
    checkStandaloneWindow();
    // The border that makes the window resizable took its width from the content.
    window->setContentComponentSize (1200, 760);

    // Done before the checks that fetch, because testServer's addresses lie under this suffix.
    velmoranth::CloudStore::setObjectStorageSuffix (".localhost");
    checkPage (page);
    checkLibraryFirstRun (page);
    checkNatives (page);
    checkLocalData (page);
    checkArchive (page);
    checkAccount (page);
    checkSettings (page);
    checkEvents (page);
    checkDownloadEvents (page);
    checkPreviewFetches (page);
    checkPlayAndSeek (page);
    checkDownloadArguments (page);
    checkEventsToTwoEditors (page);
    checkDownloadList (page);
    checkCancelDownloads (page);
    checkDragSelection (page);
    checkPathRules (page);
    checkDragsOut (page, *editor);
    checkFolderChooser (page);
    checkResetAndCache (page);
    checkRevealLibrary (page);
    checkOpenUrl (page);
    checkPadsAndKeyboard (page);
    checkMidiClipArguments (page);
    checkMidiClipPlayback (page);
    checkMidiClipAndPreview (page);
    checkRenderRequests (page);
    checkRenderAfterClose (page);
    checkRenderToFullDisk (page);
    checkTextToPage (page);
    checkClosedEditor();
    checkSizes (*editor);
    checkQuickClose();
    checkOutsideProgram();
    // Comes after the other checks on this page because it loads the page anew, and with that the
    // arrays and listeners they put on the window object are gone. The screenshot then shows the
    // reloaded page.
    checkNavigation (page, *browser);
    takeScreenshot (page);

    // The order matters: the window lets go of the editor before the editor is deleted, and the
    // editor goes before the processor it refers to.
    window->clearContentComponent();
    created.reset();
    window.reset();
    processor.reset();
    return finish();
}

int EditorHarness::finish()
{
    report.printSummary();
    return report.getNumFailed() == 0 ? 0 : 1;
}

// Compares the JSON text exactly, so spacing and the order of elements count: a pair has to be
// expected as "[2,false]", without a blank. A script that fails is reported with its error in
// place of a value.
void EditorHarness::expectJson (PageDriver& page, const juce::String& name, const juce::String& script, const juce::String& expected)
{
    const auto outcome = page.evaluate (script);
    report.check (name, outcome.ok && outcome.json == expected,
                  outcome.ok ? "got " + outcome.json + ", expected " + expected : outcome.error);
}

// args is the text of a JSON array holding the call's arguments, and expected is JSON too: a
// native that answers with the word error is expected as "\"error\"", quotation marks included.
void EditorHarness::expectCall (PageDriver& page, const juce::String& name, const juce::String& args, const juce::String& expected)
{
    const auto outcome = page.callNative (name, args);
    report.check (name + " (" + args + ") completes with " + expected, outcome.ok && outcome.json == expected,
                  outcome.ok ? "got " + outcome.json : outcome.error);
}

// Waits for the promise to settle. Stored text comes back as a quoted JSON string and absent data
// as null. A failure is given a prefix that keeps it from equalling either.
juce::String EditorHarness::readLocal (PageDriver& page, const juce::String& name)
{
    const auto outcome = page.settle ("window.velmoranthPage.readLocalData(" + jsonText (name) + ")");
    return outcome.ok ? outcome.json : "error: " + outcome.error;
}

//==============================================================================
void EditorHarness::checkStandaloneWindow()
{
    // The harness asked for a close button alone and never made the window resizable, so the
    // resizable border and the other two buttons must have come from the editor's own set-up.
    report.check ("the standalone window becomes resizable by its border", window->isResizable() && ! window->isUsingNativeTitleBar());
    report.check ("the standalone window shows minimise, maximise and close",
                  window->getMinimiseButton() != nullptr && window->getMaximiseButton() != nullptr
                      && window->getCloseButton() != nullptr);
}

void EditorHarness::checkPage (PageDriver& page)
{
    report.section ("page");
    expectJson (page, "the page finds the native functions", "window.velmoranthPage.insideProgram", "true");
    expectJson (page, "the document is titled Velmoranth", "document.title", jsonText ("Velmoranth"));
    // No sign-in is saved in the harness's fresh keyring (the shell's own suite is editor_shell).
    report.check ("the shell starts into its sign-in form",
                  page.waitUntil ("document.querySelector('#root main[data-shell=signedOut] form[data-role=auth-form]') !== null"));

    // JUCE registers functions of its own under the "__juce__" prefix, and these are left out of
    // the count. If the answer is not an array, own stays empty and the check below fails on the
    // size.
    const auto listed = page.evaluate ("window.velmoranthPage.availableFunctions()");
    const auto names = juce::JSON::parse (listed.json);
    juce::StringArray own;

    if (auto* array = names.getArray())
        for (const auto& n : *array)
            if (! n.toString().startsWith ("__juce__"))
                own.add (n.toString());

    juce::StringArray missing;

    for (const auto& n : nativeNames)
        if (! own.contains (n))
            missing.add (n);

    // Equal sizes and nothing missing together prove that the lists match. nativeNames holds 36
    // different names, so 36 listed functions that include them all leave no room for another.
    report.check ("the page's list holds all thirty-six native functions and no others",
                  listed.ok && own.size() == nativeNames.size() && missing.isEmpty(),
                  "listed " + juce::String (own.size()) + ", missing " + missing.joinIntoString (", "));
}

void EditorHarness::checkNatives (PageDriver& page)
{
    // saveUserData, setUiState and cachePut get arguments they accept here and answer true; the
    // other six rows show that each function has its own way to refuse: an object with an error, a
    // word, or false.
    report.section ("native functions through the page's bridge");

    // Refused arguments give each function its refusal value.
    const struct { const char* name; const char* args; const char* expected; } rows[] = {
        { "saveUserData", "[\"{}\"]", "true" },
        { "renderSound", "[\"5071\"]", "{\"ok\":false,\"error\":\"bad_request\"}" },
        { "setKeyboardSound", "[]", "\"missing\"" },
        { "setPad", "[16, \"5071\"]", "\"error\"" },
        { "setSamplerMode", "[\"Keys\"]", "false" },
        { "playNote", "[\"60\", 0.9, true]", "false" },
        { "playMidi", "[\"{}\", 120, false]", "false" },
        { "setUiState", "[\"harness\"]", "true" },
        { "cachePut", "[\"me\", \"null\"]", "true" },
    };

    // The cache entry "me" that the last row stores is the one checkArchive fetches later, so this
    // check has to run before that one.
    for (const auto& row : rows)
        expectCall (page, row.name, row.args, row.expected);
}

void EditorHarness::checkLocalData (PageDriver& page)
{
    report.section ("local data: written through the natives, read back through /__vm/");
    const auto file = LocalData::userDataFile();
    report.check ("the user data lives in the harness's own home", file.isAChildOf (home), file.getFullPathName());

    // Holds characters of two and of four UTF-8 bytes and ends in CR LF, so a wrong encoding or a
    // converted line ending on the way to the file would change the bytes.
    const auto text = juce::String::fromUTF8 ("{\"likes\": [5071], \"name\": \"caf\xc3\xa9 \xf0\x9d\x84\x9e\"}\r\n");
    expectCall (page, "saveUserData", "[" + jsonText (text) + "]", "true");

    // Read as raw bytes, because loading the file as a string could hide a difference in encoding.
    // The byte count leaves out the terminating zero, which must not be in the file.
    juce::MemoryBlock written;
    file.loadFileAsData (written);
    report.check ("userdata.json holds the page's text unchanged as UTF-8",
                  written == juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    report.check ("the page reads its user data back", readLocal (page, "user-data") == jsonText (text),
                  readLocal (page, "user-data"));

    // An array is accepted as well as an object. A bare number, string or null, a text cut short,
    // an argument that is no string and a missing argument are refused below, and the file must
    // then still hold this "[]".
    expectCall (page, "saveUserData", "[\"[]\"]", "true");

    for (const auto* refused : { "[\"1\"]", "[\"\\\"text\\\"\"]", "[\"null\"]", "[\"{\"]", "[42]", "[]" })
        expectCall (page, "saveUserData", refused, "false");

    report.check ("refused saves leave the file as it was", readLocal (page, "user-data") == jsonText ("[]"));

    const auto uiText = juce::String::fromUTF8 ("ui \xe2\x9c\x93 state");
    expectCall (page, "setUiState", "[" + jsonText (uiText) + "]", "true");
    report.check ("the processor keeps the UI state", processor->loadUiState() == uiText);
    report.check ("the page reads the UI state back", readLocal (page, "ui-state") == jsonText (uiText));
    expectCall (page, "setUiState", "[5]", "false");
    expectCall (page, "setUiState", "[\"\"]", "true");
    report.check ("an empty UI state reads as none", readLocal (page, "ui-state") == "null");

    const auto cached = juce::String::fromUTF8 ("{\"v\": \"\xe2\x9c\x93\"}");
    expectCall (page, "cachePut", "[\"k:1\", " + jsonText (cached) + "]", "true");
    report.check ("the processor keeps the cache entry under the key as sent", processor->findCacheEntry ("k:1") == cached);
    // The colon goes out as "%3A", so the request is for "cache/k%3A1". The line after asks with
    // the plain colon, and both have to find the one entry.
    report.check ("the page reads the entry with its key percent-encoded",
                  readLocal (page, "cache/" + juce::URL::addEscapeChars ("k:1", true)) == jsonText (cached));
    report.check ("and with its key as it is", readLocal (page, "cache/k:1") == jsonText (cached));

    // The first three have a key that is refused: a capital letter, a space, nothing at all. In
    // the last two the key is fine, but the value is a number or is missing.
    for (const auto* refused : { "[\"Bad\", \"x\"]", "[\"a b\", \"x\"]", "[\"\", \"x\"]", "[\"k\", 5]", "[\"k\"]" })
        expectCall (page, "cachePut", refused, "false");

    // A trailing slash, an unknown name, an entry that was not stored, a key that cachePut would
    // refuse and an empty key all read as null, not as an error.
    for (const auto* none : { "user-data/", "nothing", "cache/missing", "cache/BAD", "cache/" })
        report.check (juce::String ("no data for \"") + none + "\"", readLocal (page, none) == "null", readLocal (page, none));
}

void EditorHarness::checkArchive (PageDriver& page)
{
    report.section ("archive served to the page");
    // The names of these two files are taken from the loaded document, so the check does not
    // depend on what the build called them. pathname leaves out the origin, which gives the same
    // form as the fixed rows below.
    const auto script = page.evaluate ("new URL(document.querySelector('script[type=module]').src).pathname");
    const auto style = page.evaluate ("new URL(document.querySelector('link[rel=stylesheet]').href).pathname");
    const auto scriptPath = juce::JSON::fromString (script.json).toString();
    const auto stylePath = juce::JSON::fromString (style.json).toString();
    report.check ("the page names its script and style sheet", scriptPath.startsWith ("/assets/") && stylePath.startsWith ("/assets/"),
                  scriptPath + " " + stylePath);

    // A null type stands for an answer without a content type. The rows show that a query is
    // ignored, that upper and lower case differ, and that percent-encoded dots, slashes,
    // backslashes and colons do not lead to a file.
    const struct { juce::String path; int status; const char* type; } rows[] = {
        { "/", 200, "text/html" },
        { "/index.html", 200, "text/html" },
        { "/?t=1", 200, "text/html" },
        { scriptPath, 200, "text/javascript" },
        { scriptPath + "?v=2", 200, "text/javascript" },
        { stylePath, 200, "text/css" },
        { scriptPath.toUpperCase(), 404, nullptr },
        { "/missing.js", 404, nullptr },
        { "/%2e%2e%2findex.html", 404, nullptr },
        { "/assets/..%2Findex.html", 404, nullptr },
        { "/assets%5Cindex.html", 404, nullptr },
        { "/index.html%3A", 404, nullptr },
        { "///__vm/cache/me", 200, "application/json" },
        { "/__VM/cache/me", 404, nullptr },
    };

    for (const auto& row : rows)
    {
        // Spelt out from the root: a path that begins with two slashes would name another host.
        const auto address = VelmoranthEditor::resourceRoot() + row.path.substring (1);
        // no-store keeps the browser's cache from answering in place of the resource provider. A
        // missing header reads as null in the script, and the empty string keeps that word out of
        // the answer.
        const auto outcome = page.settle ("fetch(" + jsonText (address) + ", { cache: 'no-store' })"
                                          ".then(r => r.status + ' ' + (r.headers.get('content-type') || ''))");
        // Trimming turns "404 " into "404". Status and type are compared as one text, so a content
        // type with anything added, such as a character set, would fail.
        const auto expected = (juce::String (row.status) + " " + (row.type != nullptr ? row.type : "")).trim();
        const auto answer = juce::JSON::fromString (outcome.json).toString().trim();
        report.check (row.path + " answers " + expected, outcome.ok && answer == expected,
                      outcome.ok ? answer : outcome.error);
    }
}

void EditorHarness::checkEvents (PageDriver& page)
{
    report.section ("events reach the page's listeners");
    // The listener looks up window.__events at each call, so a later check can start afresh by
    // assigning a new array. The closing true gives the script a plain value to return.
    expectJson (page, "the page subscribes to previewState",
                "(window.__events = [], window.velmoranthPage.subscribe('previewState', p => window.__events.push(p)), true)", "true");

    // A real sound file: a second of a 440 Hz tone.
    const auto buffer = testaudio::makeBuffer (1, 44100, [] (int, int i) { return 0.25f * testaudio::sine (440.0, 44100.0, i); });
    const auto wav = home.getChildFile ("tone.wav");
    const auto bytes = testaudio::wavFile (buffer, 44100.0, 16);
    wav.replaceWithData (bytes.getData(), bytes.getSize());

    // Started on the processor and not through the page's play, so the events that follow show
    // that the editor passes on changes the page did not ask for.
    const bool started = processor->startPreview ("5071", wav.createInputStream(), false);
    report.check ("the processor starts the preview", started);

    report.check ("a previewState for the playing sound arrives",
                  page.waitUntil ("window.__events.some(e => e.id === '5071' && e.playing === true && e.loading === false)"));
    expectJson (page, "its keys come in order",
                "Object.keys(window.__events.find(e => e.id === '5071')).join(',')", jsonText ("id,playing,loading,position,length,bpm"));
    // Rounding hundredths of a second allows for a small error in the length: one second gives
    // 100.
    expectJson (page, "its length is the sound's",
                "Math.round(window.__events.find(e => e.id === '5071').length * 100)", "100");

    // The harness plays the host: half a second of audio moves the position.
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;

    // 44 blocks of 512 samples are 22528 samples, about 0.51 s at 44100 Hz. That is past the 0.4 s
    // waited for below and well short of the tone's end at 1 s, so the preview is still playing
    // when it is stopped.
    for (int i = 0; i < 44; ++i)
        processor->processBlock (block, midi);

    report.check ("a moved position sends another previewState",
                  page.waitUntil ("window.__events.some(e => e.id === '5071' && e.position > 0.4)"));

    processor->stopPreview();
    // Looks at the newest event alone, because the array still holds earlier ones. The length is
    // tested first, as reading a field of a missing element would throw.
    report.check ("stopping sends a previewState that plays nothing",
                  page.waitUntil ("window.__events.length > 0 && window.__events[window.__events.length - 1].playing === false"));

    // Each change is sent once: no two events in a row carry the same state.
    expectJson (page, "no state is sent twice in a row",
                "window.__events.every((e, i) => i === 0 || JSON.stringify(e) !== JSON.stringify(window.__events[i - 1]))", "true");
}

void EditorHarness::checkDownloadEvents (PageDriver& page)
{
    report.section ("downloads reach the page as downloadState");
    velmoranth::CloudStore::setObjectStorageSuffix (".localhost");
    expectJson (page, "the page subscribes to downloadState",
                "(window.__downloads = [], window.velmoranthPage.subscribe('downloadState', p => window.__downloads.push(p)), true)", "true");

    // 64 KiB in 1 KiB pieces 20 ms apart: long enough for several progress reports.
    auto& store = processor->getCloudStore();
    // 64 pieces at 20 ms take about 1.3 seconds. The first number in the route is also the file
    // size expected further down.
    store.download ("8001", testServer ("drip/65536/20"), "Harness Pack", "tone.wav", {});

    report.check ("a finished download arrives as done with progress 1",
                  page.waitUntil ("window.__downloads.some(e => e.id === '8001' && e.status === 'done' && e.progress === 1 && e.message === '')"));
    expectJson (page, "progress between 0 and 1 arrived before it",
                "window.__downloads.findIndex(e => e.id === '8001' && e.status === 'progress' && e.progress > 0 && e.progress < 1)"
                " < window.__downloads.findIndex(e => e.id === '8001' && e.status === 'done')"
                " && window.__downloads.findIndex(e => e.id === '8001' && e.status === 'progress' && e.progress > 0) >= 0", "true");
    expectJson (page, "its keys come in order", "Object.keys(window.__downloads[0]).join(',')", jsonText ("id,status,progress,message"));

    const auto file = store.getDownloadedFile ("8001");
    report.check ("the file is in the library folder, whole", file.isAChildOf (home) && file.getSize() == 65536,
                  file.getFullPathName() + " " + juce::String (file.getSize()));

    // Asking again for a sound already downloaded answers done at once.
    store.download ("8001", testServer ("drip/65536/20"), "Harness Pack", "tone.wav", {});
    // Counts two: the end of the real download and the answer to this second request. The array is
    // not cleared in between, so looking for just one would succeed without the second.
    report.check ("a sound already downloaded is reported done again",
                  page.waitUntil ("window.__downloads.filter(e => e.id === '8001' && e.status === 'done').length === 2"));

    // Another plug-in instance of the process starts one: this editor hears of it too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    // Has no editor of its own. What the page learns about sound 8002 comes through the store that
    // both processors share, which is why the two addresses are compared first.
    VelmoranthProcessor other;
    report.check ("a second instance shares the process's store", &other.getCloudStore() == &store);
    other.getCloudStore().download ("8002", testServer ("status/404"), "Harness Pack", "missing.wav", {});
    report.check ("a failed download of the other instance arrives with its message",
                  page.waitUntil ("window.__downloads.some(e => e.id === '8002' && e.status === 'error' && e.progress === 0"
                                  " && e.message === 'The server returned an error (HTTP 404).')"));
}

void EditorHarness::checkPreviewFetches (PageDriver& page)
{
    report.section ("preview fetches: the started sound, previewError");
    auto& store = processor->getCloudStore();
    expectJson (page, "the page subscribes to previewError and previewState",
                "(window.__errors = [], window.__events = [],"
                " window.velmoranthPage.subscribe('previewError', p => window.__errors.push(p)),"
                " window.velmoranthPage.subscribe('previewState', p => window.__events.push(p)), true)", "true");

    // This is script text, evaluated again at each poll, so it describes the newest state at that
    // moment and not the one at this line.
    const auto lastStateIsNotLoading = "window.__events.length > 0 && window.__events[window.__events.length - 1].loading === false";

    // A fetch that succeeds starts the sound at the position asked for.
    expectCall (page, "play", "[\"9001\", " + jsonText (testServer ("tone/2000")) + "]", "\"loading\"");
    // play has answered "loading" at once, and the outcome follows as events. Since the array
    // keeps them all, the loading state is found even if the sound has begun by the time this
    // runs.
    report.check ("while the file is fetched the state shows it loading, with zeros",
                  page.waitUntil ("window.__events.some(e => e.id === '9001' && e.loading === true && e.playing === false"
                                  " && e.position === 0 && e.length === 0 && e.bpm === 0)"));
    report.check ("the fetched preview plays",
                  page.waitUntil ("window.__events.some(e => e.id === '9001' && e.playing === true && e.loading === false)"));
    const auto state = processor->getPreviewState();
    // The route asks for a tone of 2000 ms, and a hundredth of a second is allowed for.
    report.check ("it is the fetched sound, two seconds long",
                  state.id == "9001" && std::abs (state.durationSeconds - 2.0) < 0.01,
                  state.id + " of " + juce::String (state.durationSeconds));
    report.check ("and nothing is pending any more", page.waitUntil (lastStateIsNotLoading));

    // Failures: the server refuses, or the file it sends is no sound.
    const struct { const char* id; const char* route; const char* what; } failures[] = {
        { "9002", "status/404", "a refused fetch" },
        { "9003", "bytes/4096", "a fetched file that cannot be decoded" },
    };

    // The second fetch does succeed, but its 4096 bytes cannot be decoded, so the error arises
    // after the transfer. Each row has its own id, so an event from the first cannot satisfy the
    // second.
    for (const auto& row : failures)
    {
        const juce::String id (row.id);
        expectCall (page, "play", "[" + jsonText (id) + ", " + jsonText (testServer (row.route)) + "]", "\"loading\"");
        // The object is encoded twice: once as the JSON that stringify must produce, then as a
        // string literal for the script. Comparing whole texts also proves that id is the event's
        // one key.
        report.check (juce::String (row.what) + " arrives as previewError with its id",
                      page.waitUntil ("window.__errors.some(e => JSON.stringify(e) === " + jsonText ("{\"id\":\"" + id + "\"}") + ")"));
        report.check (juce::String (row.what) + " is followed by a state that is not loading", page.waitUntil (lastStateIsNotLoading));
        report.check (juce::String (row.what) + " plays nothing", ! processor->getPreviewState().playing);
    }

    // A fetch this editor is not waiting for: the file is cached, nothing reaches the page.
    store.requestPreview ("9004", testServer ("tone/500"));
    // The result of the wait is not used, because the check below asks the same question again.
    HarnessDesktop::waitFor ([&store] { return store.hasPlayableCopy ("9004"); });
    // An absence can be checked only after an event would have had time to arrive, and these round
    // trips give it that time.
    page.roundTrips (10);
    report.check ("a fetch this editor did not ask for is cached", store.hasPlayableCopy ("9004"));
    // The two errors are those of 9002 and 9003 above; a third would belong to this fetch.
    expectJson (page, "and sends neither an error nor a state",
                "[window.__errors.length, window.__events.some(e => e.id === '9004')]", "[2,false]");
}

// Makes no entry in the report, unlike expectCall, and leaves it to the caller to judge the text.
// The prefix marks a call that failed in the bridge itself.
juce::String EditorHarness::call (PageDriver& page, const juce::String& name, const juce::String& args)
{
    const auto outcome = page.callNative (name, args);
    return outcome.ok ? outcome.json : "error: " + outcome.error;
}

// Downloads a sound through the page's "download" and waits for its file.
juce::String EditorHarness::downloadSound (PageDriver& page, const juce::String& id, const juce::String& route, const juce::String& fileName)
{
    auto& store = processor->getCloudStore();
    // The answer is not looked at: success is judged by the file appearing in the store. If the
    // wait ends without one, the result is the path of an empty File, an empty string.
    call (page, "download", "[" + jsonText (id) + ", " + jsonText (testServer (route)) + ", \"Harness Pack\", " + jsonText (fileName) + "]");
    HarnessDesktop::waitFor ([&] { return store.getDownloadedFile (id) != juce::File(); });
    return store.getDownloadedFile (id).getFullPathName();
}

void EditorHarness::checkSizes (VelmoranthEditor& editor)
{
    report.section ("editor size");
    auto* browser = findBrowser (editor);
    report.check ("the web view fills the editor", browser != nullptr && browser->getBounds() == editor.getLocalBounds()
                                                      && editor.getWidth() == 1200 && editor.getHeight() == 760,
                  juce::String (editor.getWidth()) + " x " + juce::String (editor.getHeight()));

    // Both numbers lie inside the editor's limits, so they are expected back unchanged. The size
    // is set back afterwards for the checks that follow.
    editor.setSize (1000, 700);
    report.check ("a resize is written back to the processor", processor->getEditorSize() == std::pair (1000, 700));
    report.check ("and lays the web view out again", browser != nullptr && browser->getBounds() == editor.getLocalBounds());
    editor.setSize (1200, 760);

    // No saved size gives the default, and each side is limited on its own: 500 x 8000 opens at
    // 860 x 4320, because 500 is below the least width and 8000 above the greatest height. 8000 x
    // 300 shows the other two limits, 7680 and 560. A size in range stays as it is.
    const struct { int savedWidth, savedHeight, width, height; } rows[] = {
        { 0, 0, 1200, 760 }, { 500, 8000, 860, 4320 }, { 8000, 300, 7680, 560 }, { 2000, 1000, 2000, 1000 },
    };

    for (const auto& row : rows)
    {
        // A plug-in host's window: the editor leaves it as it is.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        VelmoranthProcessor other;
        other.setEditorSize (row.savedWidth, row.savedHeight);

        Window host ("host", juce::DocumentWindow::closeButton);
        std::unique_ptr<juce::AudioProcessorEditor> opened (other.createEditor());
        host.setContentNonOwned (opened.get(), true);
        // A standalone window's set-up would come with the next messages.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        const auto label = "saved " + juce::String (row.savedWidth) + " x " + juce::String (row.savedHeight);
        report.check (label + " opens at " + juce::String (row.width) + " x " + juce::String (row.height),
                      opened->getWidth() == row.width && opened->getHeight() == row.height,
                      juce::String (opened->getWidth()) + " x " + juce::String (opened->getHeight()));
        // The limited size replaces the saved one: after 500 x 8000 the processor holds 860 x
        // 4320.
        report.check (label + " is written back as opened", other.getEditorSize() == std::pair (row.width, row.height));
        // The window was made with a close button alone and no resizing, so either feature would
        // have to come from the editor. The wait above gives a late set-up the chance to show
        // itself.
        report.check (label + " leaves the host's window alone", ! host.isResizable() && host.getMaximiseButton() == nullptr);

        // opened is destroyed before host, as locals go in reverse order, so the window has to let
        // go of the editor while it still exists.
        host.clearContentComponent();
    }
}

void EditorHarness::checkQuickClose()
{
    // A host may close the window while the web view's helper is still settling its size: the
    // helper's late resize notices must find nothing of the closed editor (AddressSanitizer's
    // build is the judge of this one).
    report.section ("editors closed while their web view settles");
    // One processor serves all the rounds; each round makes and deletes an editor on it.
    VelmoranthProcessor other;
    constexpr int editors = 16;

    for (int i = 0; i < editors; ++i)
    {
        Window host ("quick", juce::DocumentWindow::closeButton);
        std::unique_ptr<juce::AudioProcessorEditor> opened (other.createEditor());
        host.setContentNonOwned (opened.get(), true);
        host.setVisible (true);
        // Long enough for the helper's window to be embedded, so that resizes reach it.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (400);

        // The helper's resize notice comes back within a millisecond or two; the editor goes
        // before or after it has been handled, depending on the round.
        for (int step = 0; step < 4; ++step)
        {
            // Each size differs from the one before, because setting an unchanged size causes no
            // resize. In round 5 the widths are 905, 925, 945 and 965, and then 1005.
            opened->setSize (900 + 20 * step + i, 600 + 10 * step);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
        opened->setSize (1000 + i, 700);
        // Waits 0, 1 or 2 ms in turn, which moves the moment of closing relative to the helper's
        // notice.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (i % 3);

        host.clearContentComponent();
        opened.reset();
        // Late notices are handled here, with the editor gone and its window still there.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    // Reaching this line is the result, so the condition is a plain true: a crash in a round would
    // have ended the program before it.
    report.check (juce::String (editors) + " editors resized and closed at once leave the program running", true);
}

void EditorHarness::checkOutsideProgram()
{
    report.section ("the page outside the program");
    // Declared ahead of the web view, whose resource provider holds a reference to it: the archive
    // is then destroyed after the view.
    EmbeddedWebArchive archive;
    juce::WebBrowserComponent plain (juce::WebBrowserComponent::Options {}
                                         .withNativeIntegrationEnabled()
                                         .withResourceProvider ([&archive] (const juce::String& path) { return archive.getResource (path); }));
    Window outside ("outside", juce::DocumentWindow::closeButton);
    // The window does not take its size from the content here, so the view and the window are both
    // given 640 x 400 by hand.
    outside.setContentNonOwned (&plain, false);
    plain.setSize (640, 400);
    outside.setContentComponentSize (640, 400);
    outside.setTopLeftPosition (0, 0);
    outside.setVisible (true);
    plain.goToURL (juce::WebBrowserComponent::getResourceProviderRoot());

    PageDriver page (plain);

    if (report.check ("a web view without the natives loads the page", page.waitUntil ("window.velmoranthPage.loaded === true", 60000)))
    {
        // With the ?. operator a missing element becomes null in the answer, so the check fails
        // with a readable value where the script would otherwise throw.
        expectJson (page, "it shows only the heading and the line",
                    "[document.querySelector('h1')?.textContent, document.querySelector('p')?.textContent, !!document.querySelector('.spinner')]",
                    "[\"Velmoranth\",\"This interface runs inside the Velmoranth app or plugin.\",false]");
    }

    outside.setVisible (false);
    outside.clearContentComponent();
}

void EditorHarness::checkNavigation (PageDriver& page, juce::WebBrowserComponent& browser)
{
    report.section ("navigation");
    const auto root = VelmoranthEditor::resourceRoot();
    // The root in capitals is refused, so the comparison minds case. These rows put the question
    // to the guard directly, and no page is loaded by them.
    const struct { juce::String address; bool allowed; } rows[] = {
        { root, true }, { root + "index.html?t=1", true }, { "about:blank", true },
        { "https://example.com/", false }, { root.toUpperCase(), false }, { "file:///etc/passwd", false },
    };

    for (const auto& row : rows)
        report.check ("the guard " + juce::String (row.allowed ? "allows " : "refuses ") + row.address,
                      browser.pageAboutToLoad (row.address) == row.allowed);

    // A refused navigation leaves the page where it is. It is a round trip to the web view's
    // helper, so the page is asked again only after many more round trips.
    page.evaluate ("(window.__marker = 7, setTimeout(() => { location.href = 'https://example.invalid/'; }, 0), true)");
    page.roundTrips (30);
    // The marker lives on the document's window object, so reading 7 shows that the same document
    // is still there. The timeout in the script above lets evaluate return its answer before the
    // navigation is attempted.
    expectJson (page, "navigation to another site is cancelled",
                "[window.__marker, location.href]", "[7," + jsonText (root) + "]");

    // The same way to the root itself goes ahead, so the check above could have seen a page change.
    page.evaluate ("(setTimeout(() => { location.href = " + jsonText (root + "?again") + "; }, 0), true)");
    // All three are needed: the query shows that the address changed, the missing marker that a
    // new document replaced the old one, and loaded that the new page has started.
    report.check ("navigation below the root goes ahead",
                  page.waitUntil ("location.search === '?again' && window.__marker === undefined && window.velmoranthPage.loaded === true"));
}

void EditorHarness::takeScreenshot (PageDriver& page)
{
    report.section ("screenshot");
    page.roundTrips (5);

    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    screenshot.getParentDirectory().createDirectory();
    // A picture left from an earlier run would satisfy the size test below even if nothing were
    // written now.
    screenshot.deleteFile();

    juce::ChildProcess import;
    // The window named root is the whole display, not the editor's window alone. The conditions
    // stop at the first failure, so the exit code is read only from a process that started and
    // finished in time.
    const bool ran = import.start (juce::StringArray { "import", "-display", display, "-window", "root", screenshot.getFullPathName() })
                  && import.waitForProcessToFinish (60000) && import.getExitCode() == 0;
    report.check ("the window is saved as " + screenshot.getFullPathName(), ran && screenshot.getSize() > 0,
                  ran ? juce::String() : "ImageMagick's import failed: " + import.readAllProcessOutput());
}

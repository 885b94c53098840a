#include "EditorHarness.h"
#include "PageDriver.h"
#include "SecondEditor.h"
#include "core/VelmoranthProcessor.h"
#include "editor/BridgeArguments.h"
#include "editor/VelmoranthEditor.h"
#include "store/CloudStore.h"

#include <juce_gui_extra/juce_gui_extra.h>

// Two roads out of the program: text that the program sends to the page must arrive as the same
// characters, and an editor that was closed must hear nothing of the transfers it started.

namespace
{
juce::String serverRoute (const juce::String& route)
{
    return "https://objects.localhost/" + route;
}

// A text as a script literal of ASCII only (\u escapes): what the page compares against has not
// crossed the road under test itself.
juce::String asciiLiteral (const juce::String& text)
{
    return juce::JSON::toString (text, juce::JSON::FormatOptions {}.withEncoding (juce::JSON::Encoding::ascii));
}

// Beyond ASCII in every width of UTF-8 and UTF-16: accents (2 bytes), CJK (3 bytes), an emoji
// (4 bytes, a surrogate pair in the page), and the characters JUCE escapes for its own script.
const char* const beyondAscii[] = {
    "Caf\xc3\xa9 \xc3\x9cn\xc3\xaf\x63ode",
    "\xe9\x9f\xb3\xe8\x89\xb2\xe3\x83\xa9\xe3\x82\xa4\xe3\x83\x96\xe3\x83\xa9\xe3\x83\xaa",
    "\xf0\x9f\x8e\xb9 keys \xf0\x9d\x84\x9e",
    "it's a \\ back\\slash \"quoted\"",
    "line\xe2\x80\xa8separator\xe2\x80\xa9paragraph\ttab",
};

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Keeps the store's listener calls that come after a moment, in order.
struct LateCalls final : velmoranth::CloudStore::Listener
{
    void previewReady (const juce::String& id, bool success) override
    {
        if (recording)
            calls.add ("preview " + id + (success ? " ok" : " failed"));
    }

    void downloadChanged (const velmoranth::DownloadEvent& event) override
    {
        if (recording)
            calls.add ("download " + event.id + " " + event.status);
    }

    bool recording = false;
    juce::StringArray calls;
};
} // namespace

void EditorHarness::checkTextToPage (PageDriver& page)
{
    report.section ("text beyond ASCII from the program to the page");
    velmoranth::CloudStore::setObjectStorageSuffix (".localhost");
    auto& store = processor->getCloudStore();
    const auto savedLibrary = store.getLibraryFolder();

    // A library folder and a pack named beyond ASCII; a file stands where the pack's folder must
    // go, so the download fails with a message that carries the folder's whole path.
    const auto library = home.getChildFile (utf8 (beyondAscii[1]));
    const auto pack = utf8 (beyondAscii[0]) + " " + utf8 (beyondAscii[2]) + " it's";
    const auto packFolder = library.getChildFile (pack);
    library.createDirectory();
    packFolder.replaceWithText ("not a folder");

    if (! report.check ("the store takes the library folder",
                        store.setLibraryFolder (library) && store.getLibraryFolder() == library,
                        store.getLibraryFolder().getFullPathName()))
        return;

    expectJson (page, "the page subscribes to downloadState",
                "(window.__texts = [], window.velmoranthPage.subscribe('downloadState', p => window.__texts.push(p)), true)", "true");
    store.download ("9901", serverRoute ("bytes/1024"), pack, "x.wav", {});

    const auto message = "Cannot create the folder " + packFolder.getFullPathName();
    const auto arrived = page.waitUntil ("window.__texts.some(e => e.id === '9901' && e.status === 'error')");
    const auto seen = page.evaluate ("window.__texts.filter(e => e.id === '9901' && e.status === 'error').map(e => e.message)");
    report.check ("a download's error message with a CJK, accented and emoji path arrives as the same characters",
                  arrived && page.evaluate ("window.__texts.some(e => e.id === '9901' && e.message === " + asciiLiteral (message) + ")").json == "true",
                  "got " + seen.json + ", expected " + juce::JSON::toString (message));

    packFolder.deleteFile();
    store.setLibraryFolder (savedLibrary);
    library.deleteRecursively();

    // No native function of the editor answers with text of the program's yet, so the answers'
    // road is driven through the page in a web view of its own, whose one function answers with
    // each text, at once and later, alone and inside an object and an array.
    EmbeddedWebArchive archive;
    juce::WebBrowserComponent plain (juce::WebBrowserComponent::Options {}
        .withNativeIntegrationEnabled()
        .withResourceProvider ([&archive] (const juce::String& path) { return archive.getResource (path); })
        .withNativeFunction ("answerText", [] (const juce::Array<juce::var>& args, auto completion)
        {
            const auto index = args.size() > 0 ? static_cast<int> (args[0]) : -1;
            const auto later = args.size() > 1 && static_cast<bool> (args[1]);

            if (! juce::isPositiveAndBelow (index, (int) std::size (beyondAscii)))
            {
                completion (juce::var());
                return;
            }

            const auto text = utf8 (beyondAscii[index]);
            const auto answer = makeObject ({ { "text", text }, { "list", juce::Array<juce::var> { text, text + text } } });

            if (later)
                juce::MessageManager::callAsync ([completion, answer] { completion (answer); });
            else
                completion (answer);
        }));
    Window window ("answers", juce::DocumentWindow::closeButton);
    window.setContentNonOwned (&plain, false);
    plain.setSize (320, 200);
    window.setContentComponentSize (320, 200);
    window.setVisible (true);
    plain.goToURL (juce::WebBrowserComponent::getResourceProviderRoot());

    PageDriver answers (plain);

    if (! report.check ("a web view with an answering function loads the page", answers.waitUntil ("window.velmoranthPage.loaded === true", 60000)))
        return;

    for (int index = 0; index < (int) std::size (beyondAscii); ++index)
    {
        for (const bool later : { false, true })
        {
            const auto text = utf8 (beyondAscii[index]);
            const auto literal = asciiLiteral (text);
            const auto outcome = answers.settle ("window.velmoranthPage.callNative('answerText', " + juce::String (index) + ", "
                                                 + (later ? "true" : "false") + ").then(a => a.text === " + literal
                                                 + " && a.list[0] === " + literal + " && a.list[1] === " + literal + " + " + literal
                                                 + " ? 'same' : JSON.stringify(a))");
            report.check ("an answer " + juce::String (later ? "completed later" : "completed at once") + " carries "
                              + juce::JSON::toString (text) + " unchanged",
                          outcome.ok && outcome.json == "\"same\"", outcome.ok ? outcome.json : outcome.error);
        }
    }

    window.setVisible (false);
    window.clearContentComponent();
}

void EditorHarness::checkClosedEditor()
{
    report.section ("a closed editor hears nothing more");
    velmoranth::CloudStore::setObjectStorageSuffix (".localhost");

    SecondEditor other;
    auto& store = other.getProcessor().getCloudStore();
    LateCalls late;
    store.addListener (&late);

    if (! report.check ("the second editor holds a web view", other.getEditor() != nullptr && other.getBrowser() != nullptr))
    {
        store.removeListener (&late);
        return;
    }

    {
        PageDriver page (*other.getBrowser());

        if (report.check ("its page loads", page.waitUntil ("window.velmoranthPage.loaded === true", 90000)))
        {
            expectJson (page, "its page subscribes to downloadState",
                        "(window.__late = [], window.velmoranthPage.subscribe('downloadState', p => window.__late.push(p)), true)", "true");

            // Both transfers take about three seconds: 64 pieces 50 ms apart.
            store.download ("9911", serverRoute ("drip/65536/50"), "Closed Pack", "late.wav", {});
            // The page asks for the preview as it does for any sound without a stored copy.
            report.check ("the preview's fetch starts",
                          page.callNative ("play", "[\"9921\", " + juce::JSON::toString (serverRoute ("drip/65536/50"), true) + "]").json
                              == "\"loading\"");
            report.check ("the open editor's page hears the download start",
                          page.waitUntil ("window.__late.some(e => e.id === '9911' && e.status === 'progress')"));
        }
    }

    report.check ("both transfers are still running when the editor closes",
                  store.getActiveDownloadCount() > 0 && store.isPreviewInFlight ("9921"));

    // The host closes the window: the editor goes, its processor and the store stay.
    late.recording = true;
    other.close();

    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    while ((late.calls.indexOf ("download 9911 done") < 0 || late.calls.indexOf ("preview 9921 ok") < 0)
           && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    // The store called its listeners after the close: the editor was not among them, or the
    // freed editor would have been called (AddressSanitizer reports that).
    report.check ("the download finished after the editor closed", late.calls.contains ("download 9911 done"),
                  late.calls.joinIntoString (", "));
    report.check ("the preview fetch finished after the editor closed", late.calls.contains ("preview 9921 ok"),
                  late.calls.joinIntoString (", "));
    report.check ("the downloaded file is whole", store.getDownloadedFile ("9911").getSize() == 65536);
    report.check ("the fetched preview is cached", store.hasPlayableCopy ("9921"));

    // Messages already posted when the transfers ended are delivered before this check.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    store.removeListener (&late);
    report.check ("the program goes on after the late results", true);
}

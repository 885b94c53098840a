#pragma once

#include "HarnessReport.h"
#include "core/VelmoranthProcessor.h"

#include <juce_gui_extra/juce_gui_extra.h>
#include <memory>

class PageDriver;
class VelmoranthEditor;

// The end-to-end checks: the real editor of a real processor in a window, its real page in the
// real web view, driven through the page's own bridge, in order.
// Threading: message thread; its waits run the message loop.
class EditorHarness final
{
public:
    EditorHarness (juce::File homeFolder, juce::File screenshotFile, juce::File dropTargetProgram);
    ~EditorHarness();

    // Runs every check, prints "N passed, N failed" and answers the program's exit code.
    int run();

    // A window that leaves its content to its owner.
    struct Window final : public juce::DocumentWindow
    {
        Window (const juce::String& name, int buttons);
        void closeButtonPressed() override {}
    };

private:
    int finish();
    void expectJson (PageDriver& page, const juce::String& name, const juce::String& script, const juce::String& expected);
    void expectCall (PageDriver& page, const juce::String& name, const juce::String& args, const juce::String& expected);
    juce::String readLocal (PageDriver& page, const juce::String& name);

    void checkStandaloneWindow();
    void checkQuickClose();
    void checkPage (PageDriver& page);
    void checkNatives (PageDriver& page);
    void checkLocalData (PageDriver& page);
    void checkArchive (PageDriver& page);
    void checkEvents (PageDriver& page);
    void checkDownloadEvents (PageDriver& page);
    void checkPreviewFetches (PageDriver& page);
    juce::String call (PageDriver& page, const juce::String& name, const juce::String& args);
    juce::String downloadSound (PageDriver& page, const juce::String& id, const juce::String& route, const juce::String& fileName);

    // Account and preview (HarnessAccountPreview.cpp).
    void checkAccount (PageDriver& page);
    void checkSettings (PageDriver& page);
    void checkPlayAndSeek (PageDriver& page);

    // Downloads, drags and reveals (HarnessDownloadsDrags.cpp).
    void checkDownloadArguments (PageDriver& page);
    void checkEventsToTwoEditors (PageDriver& page);
    void checkDownloadList (PageDriver& page);
    void checkCancelDownloads (PageDriver& page);
    void checkDragSelection (PageDriver& page);
    void checkPathRules (PageDriver& page);
    void checkDragsOut (PageDriver& page, juce::Component& editor);

    // Library folder and links (HarnessLibraryLinks.cpp).
    void checkLibraryFirstRun (PageDriver& page);
    void checkFolderChooser (PageDriver& page);
    void checkResetAndCache (PageDriver& page);
    void checkRevealLibrary (PageDriver& page);
    void checkOpenUrl (PageDriver& page);
    // Pads, keyboard and MIDI clips (HarnessInstruments.cpp).
    void checkPadsAndKeyboard (PageDriver& page);
    void checkMidiClipArguments (PageDriver& page);
    void checkMidiClipPlayback (PageDriver& page);
    void checkMidiClipAndPreview (PageDriver& page);
    // Edit renders (HarnessRenders.cpp).
    void checkRenderRequests (PageDriver& page);
    void checkRenderAfterClose (PageDriver& page);
    void checkRenderToFullDisk (PageDriver& page);
    void checkSizes (VelmoranthEditor& editor);
    void checkOutsideProgram();
    void checkNavigation (PageDriver& page, juce::WebBrowserComponent& browser);
    void takeScreenshot (PageDriver& page);
    // HarnessTextAndLifetime.cpp
    void checkTextToPage (PageDriver& page);
    void checkClosedEditor();

    juce::File home, screenshot, dropTarget, openerLog;
    HarnessReport report;
    std::unique_ptr<VelmoranthProcessor> processor;
    std::unique_ptr<Window> window;
};

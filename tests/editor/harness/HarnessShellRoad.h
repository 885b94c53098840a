#pragma once

#include "HarnessAudio.h"
#include "HarnessReport.h"
#include "HarnessRoadParts.h"
#include "ShellCatalogue.h"
#include "core/VelmoranthProcessor.h"

#include <juce_gui_extra/juce_gui_extra.h>
#include <memory>
#include <vector>

class ShellEditor;

// A producer's road through the signed-in page, end to end: the real program (processor and
// editor), its real page in the real web view, the real catalogue service on loopback serving
// the API and the object storage, the host's audio thread rendering the processor, clicks,
// drags and typing with real X input (xdotool), and a drop target in another process. From
// signing in to a file dropped into the other program, a key-matched copy, a bulk job paused
// and resumed, a late preview link that must start nothing, and the offline library with the
// service stopped. It measures, and prints, how long a click takes to sound.
// Threading: message thread; its waits run the message loop.
class RoadHarness final : private HarnessRoad
{
public:
    RoadHarness (juce::File homeFolder, juce::File artefactFolder, ShellCatalogue catalogue, juce::File dropTarget);

    // Runs every step in order, prints "N passed, N failed" and answers the exit code.
    int run();

private:
    // HarnessShellRoad.cpp: sign-in, the sounds view searched and filtered, a tempo-matched preview.
    bool signIn();
    bool searchAndFilter();
    bool previewTempoMatched();
    void measureCachedClicks();

    // HarnessShellRoadFiles.cpp: a download with its ring, drags into the other program, a
    // key-matched copy, a bulk job paused and resumed.
    bool downloadWithRing();
    bool dragIntoOtherProgram();
    void checkNoTextSelected();
    bool dragKeyMatchedCopy();
    bool bulkJobPausedAndResumed();

    // HarnessShellRoadLate.cpp: a late preview link overtaken by a newer play; offline.
    bool lateLinkStartsNothing();
    bool offlineLibrary();
    void printFigures();

    // Helpers (HarnessShellRoad.cpp).
    bool openEditor (VelmoranthProcessor& processor);
    juce::String idOf (const juce::String& name);
    juce::StringArray shownNames();
    bool waitForNames (const juce::StringArray& names, const juce::String& what);
    bool clickRow (const juce::String& id, bool withControl = false);
    bool chooseInSelect (const juce::String& selector, const juce::String& value);
    double lastClickMs();
    juce::StringArray dragRowToTarget (const juce::String& id, bool expectDrop);
    bool hears (double fromMs, double forMs, const juce::String& what);

    struct Figure
    {
        juce::String name;
        std::vector<double> values;
    };
    void addFigure (const juce::String& name, double value);

    std::vector<Figure> figures;
    juce::String chordsAm, chordsC, tablaNa, tablaGroove80;
    juce::StringArray bulkIds, fetchedIds;
};

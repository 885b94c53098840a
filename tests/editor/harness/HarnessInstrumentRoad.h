#pragma once

#include "HarnessAudio.h"
#include "HarnessReport.h"
#include "HarnessRoadParts.h"
#include "ShellCatalogue.h"
#include "core/VelmoranthProcessor.h"

#include <juce_gui_extra/juce_gui_extra.h>
#include <memory>

class ShellEditor;

// The instrument, the MIDI page, the edit dialog and the account's dialogs end to end: the real
// program (processor and editor), its real page in the real web view, the real catalogue service
// on loopback, X input from xdotool (computer keys held down and let go, clicks, typing, drags),
// the processor's output heard on the host's audio thread, a drop target in another process, and
// a recording opener first on PATH. The page's native calls are counted by a probe around the
// JUCE bridge's invoke event, so nothing in the program is replaced.
// Threading: message thread; its waits run the message loop.
class InstrumentRoad final : private HarnessRoad
{
public:
    InstrumentRoad (juce::File homeFolder, juce::File artefactFolder, ShellCatalogue catalogue, juce::File dropTarget);

    // Runs every step in order, prints "N passed, N failed" and answers the exit code.
    int run();

private:
    // HarnessInstrumentRoad.cpp: sign-in, pads and the keyboard sound from the sounds list, a
    // failed pad download, computer keys heard, a saved kit loaded again.
    bool signIn();
    bool findSounds();
    bool fillPads();
    bool failedPadDownload();
    bool keysFromComputerKeys();
    bool kitLoadedAndPlayed();

    // HarnessInstrumentRoadMidi.cpp: a MIDI item played, its playhead, the pitch changed while it
    // plays; an edit with no change, and its copy dragged into another program.
    bool midiItemPlays();
    bool pitchResendsClip();
    bool editWithoutChange();
    bool editedCopyDragged();

    // HarnessInstrumentRoadAccount.cpp: a coupon redeemed, a plan's message sent through the
    // opener, "Check for updates" with a newer version on the service.
    bool couponRedeemed();
    bool planMessageOpened();
    bool updateChecked();
    bool openAccountMenu();

    // Helpers (HarnessInstrumentRoad.cpp).
    juce::String idOf (const juce::String& name);
    bool searchSounds (const juce::String& query, const juce::String& mustShow);
    bool menuAction (const juce::String& id, const juce::String& action);
    // A click on an element first scrolled to the middle of whatever scrolls it: an element
    // inside the window can still be clipped by its list or page (under the player bar).
    bool clickScrolled (const juce::String& selector);
    // Focus in the page, outside any text field, so that computer keys reach its key handler.
    void focusPage();
    // A computer key held down for the time and let go; answers the time it went down.
    double holdKey (const juce::String& key, int heldMs);
    bool soundsFrom (double fromMs, const juce::String& what);
    int callCount (const juce::String& name);
    void clearCalls();

    juce::File opened;
    juce::String kick, clap, hat, openHat, bass;
    juce::File editedCopy;
};

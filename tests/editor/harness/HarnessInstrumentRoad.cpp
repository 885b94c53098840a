/*
 * Walks one signed-in session of the program from typed input to sounding audio: finds sounds in
 * the list, puts them on pads and on the keyboard, and plays them with computer keys. Each step
 * acts through the editor's page, then compares three views of the result: the page's own
 * elements, the native calls noted by a script in window.__road, and the processor's state or
 * output. The steps share the ids read by findSounds and the pads filled by fillPads, so their
 * order is fixed. Failures go to the report, and run turns them into its result.
 */
#include "HarnessInstrumentRoad.h"
#include "HarnessRoadParts.h"
#include "HarnessDesktop.h"
#include "HarnessShell.h"
#include "PageDriver.h"
#include "ShellEditor.h"
#include "core/ProcessorTestAccess.h"
#include "store/CloudStore.h"

#include <iostream>

using namespace HarnessRoadParts;

// The road's frame, its helpers, and the instrument: pads and the keyboard sound assigned from the
// sounds list, a pad whose download fails, computer keys heard, a saved kit loaded again.

namespace
{
// What the page records for the road: every native call it makes through the JUCE bridge (the
// arguments of the instrument's, the clip's, the edit's and the opener's), and its toasts.
const char* const probes =
    "(() => {"
    " const now = () => performance.timeOrigin + performance.now();"
    " const road = window.__road = { calls: [], toasts: [] };"
    " const kept = new Set(['setPad', 'setKeyboardSound', 'setSamplerMode', 'playNote', 'playMidi', 'stopMidi',"
    "   'renderSound', 'openUrl', 'dragFile', 'download']);"
    " const backend = window.__JUCE__.backend;"
    " const emit = backend.emitEvent.bind(backend);"
    " backend.emitEvent = (id, object) => {"
    "   if (id === '__juce__invoke' && object)"
    "     road.calls.push({ name: object.name, params: kept.has(object.name) ? JSON.parse(JSON.stringify(object.params ?? [])) : null, t: now() });"
    "   return emit(id, object); };"
    " let toast = '', menu = false;"
    " road.menu = [];"
    " window.addEventListener('blur', () => road.menu.push('blur ' + Math.round(now())));"
    " window.addEventListener('focus', () => road.menu.push('focus ' + Math.round(now())));"
    " document.addEventListener('pointerdown', e => road.menu.push('down ' + (e.target.closest?.('[data-role]')?.dataset.role ?? e.target.tagName + '.' + e.target.className + ' in ' + e.target.parentElement?.className) + ' ' + e.clientX + ',' + e.clientY), true);"
    " document.addEventListener('click', e => road.menu.push('clicked ' + (e.target.closest?.('[data-role]')?.dataset.role ?? e.target.tagName)), true);"
    " const look = () => {"
    "   const text = document.querySelector('[data-role=toast]')?.textContent.trim() ?? '';"
    "   if (text !== toast) { toast = text; if (text) road.toasts.push(text); }"
    "   const open = !!document.querySelector('[data-role=account-menu]');"
    "   if (open !== menu) { menu = open; road.menu.push((open ? 'menu open ' : 'menu closed ') + Math.round(now())); } };"
    " new MutationObserver(look).observe(document.body, { subtree: true, childList: true, characterData: true });"
    " look(); return true; })()";

// The index counts from 0 as in the page's data-pad, while the texts of the checks count from 1:
// padOf (3) is the pad they call pad 4.
juce::String padOf (int index)
{
    return "[data-role=pad][data-pad=\"" + juce::String (index) + "\"]";
}
} // namespace

InstrumentRoad::InstrumentRoad (juce::File homeFolder, juce::File artefactFolder, ShellCatalogue c, juce::File dropTargetFile)
    : HarnessRoad (std::move (homeFolder), std::move (artefactFolder), std::move (c), std::move (dropTargetFile), "instrument-road")
{
    // Done before run makes the program, so the recording opener is already first on PATH when the
    // program opens something.
    opened = HarnessDesktop::installRecordingOpener (home);
}

int InstrumentRoad::run()
{
    removeOldShots();

    section ("the catalogue service, its object storage on port 443 as the program's links need");

    // The second check runs only if the first one passes. If either fails, no program is made and
    // the closing part below works with empty pointers, which reset accepts.
    if (report.check ("the fixture's catalogue service is running", catalogue.isRunning())
        && report.check ("it serves its data again with the object storage on port 443", catalogue.serve ({ "STORAGE_PORT=443" }), catalogue.lastOutput()))
    {
        // The suffix is static and belongs to no single store, so it is set before the program
        // with its store is made.
        velmoranth::CloudStore::setObjectStorageSuffix (".localhost");
        program = makeProcessor();
        audio = std::make_unique<HarnessAudio> (*program);
        audio->start();

        // Each step stands on its own as far as it can, so that one fault does not hide the others.
        if (signIn() && findSounds())
        {
            fillPads();
            failedPadDownload();
            keysFromComputerKeys();
            kitLoadedAndPlayed();
            editWithoutChange();
            editedCopyDragged();
        }

        // These steps need a signed-in page but none of the sounds looked up above, so they still
        // run when findSounds fails.
        if (editor != nullptr && editor->shellState() == "ready")
        {
            // The pitch step works on the clip that this one starts, so it is left out when the
            // clip does not play.
            if (midiItemPlays())
                pitchResendsClip();

            couponRedeemed();
            planMessageOpened();
            updateChecked();
        }
    }

    dropTarget.stop();
    // The editor and the audio driver were both built on *program, so they go first and the
    // program last.
    editor.reset();
    audio.reset();
    program.reset();
    catalogue.thaw();
    // Repeats what failedPadDownload does itself, because that step can return early with the file
    // still hidden and the service outlives this run.
    catalogue.hideObject ("Midnight Open Hat 01", false);
    report.check ("the service is served with its own settings again", catalogue.serve(), catalogue.lastOutput());
    report.printSummary();
    // Zero means that no check failed, so the result can serve as an exit code.
    return report.getNumFailed() == 0 ? 0 : 1;
}

//==============================================================================
juce::String InstrumentRoad::idOf (const juce::String& name)
{
    // Looks just at the rows now in the page and compares the whole trimmed name, so the list must
    // already show the sound. A name that is not found gives an empty text, which findSounds
    // reports.
    return juce::JSON::fromString (evaluate ("[...document.querySelectorAll('[data-role=sound-list] [data-role=sound-row]')]"
                                             ".find(r => (r.querySelector('.sound-name')?.textContent.trim() ?? '') === "
                                             + literal (name) + ")?.dataset.soundId ?? ''")).toString();
}

bool InstrumentRoad::searchSounds (const juce::String& query, const juce::String& mustShow)
{
    // The list is opened only if it is not there yet, so a second search keeps the page where it
    // is.
    if (! editor->exists ("[data-role=sound-list][data-kind=sounds]"))
    {
        editor->click ("[data-nav=sounds]");
        editor->page().waitUntil ("document.querySelector('[data-role=sound-list]')?.dataset.kind === 'sounds'", 20000);
    }

    // The text read back from the field is compared with the query, so lost keystrokes are
    // reported as such and not as missing search results.
    const auto typed = editor->typeInto ("[data-role=search]", query);
    return report.check ("\"" + query + "\" is typed into the search", typed == query, typed)
        && waitPage ("[...document.querySelectorAll('[data-role=sound-list] .sound-name')].some(n => n.textContent.trim() === " + literal (mustShow) + ")",
                     "the list shows " + mustShow, 20000);
}

bool InstrumentRoad::menuAction (const juce::String& id, const juce::String& action)
{
    // The menu closes once an entry is taken; one left open from before is closed first.
    if (editor->exists ("[data-role=sound-menu]"))
        editor->pressKey ("Escape");

    // The entry is clicked only after the menu is really there. Opening the menu and choosing the
    // entry are separate checks, so the report tells which of them failed, and the second lists
    // the entries that were on offer.
    return report.check ("the ⋮ menu of " + id + " is opened", clickScrolled (rowOf (id) + " [data-role=row-menu]")
                                                                   && editor->page().waitUntil ("!!document.querySelector('[data-role=sound-menu]')", 5000))
        && report.check ("its entry \"" + action + "\" is clicked", editor->click ("[data-role=sound-menu] [data-action=" + action + "]"),
                         evaluate ("[...document.querySelectorAll('[data-role=sound-menu] [data-action]')].map(e => e.dataset.action)"));
}

bool InstrumentRoad::clickScrolled (const juce::String& selector)
{
    // The element is brought to the middle of the view first, since a row far down a list cannot
    // be reached by a click. If nothing matches the selector, the answer is false and nothing is
    // clicked.
    if (evaluate ("(e => e ? (e.scrollIntoView({ block: 'center', inline: 'nearest' }), true) : false)(document.querySelector(" + literal (selector) + "))") != "true")
        return false;

    // Lets the page finish scrolling, so that the click goes to where the element is now and not
    // to where it was.
    editor->page().roundTrips (2);
    return editor->click (selector);
}

void InstrumentRoad::focusPage()
{
    // The page's own heading: a click there leaves no text field focused and starts nothing.
    const juce::String heading = editor->exists ("[data-role=instrument] h1") ? "[data-role=instrument] h1" : ".view-head h1";

    if (! editor->click (heading))
        editor->click ("[data-nav=instrument]");
}

double InstrumentRoad::holdKey (const juce::String& key, int heldMs)
{
    // The time is taken before xdotool is started, so a window that begins at the returned value
    // holds the whole sound, including the delay of the key press.
    const auto down = HarnessAudio::nowMs();
    HarnessDesktop::run ({ "xdotool", "keydown", key });
    editor->page().roundTrips (2);
    HarnessDesktop::pump (heldMs);
    HarnessDesktop::run ({ "xdotool", "keyup", key });
    editor->page().roundTrips (2);
    return down;
}

bool InstrumentRoad::soundsFrom (double fromMs, const juce::String& what)
{
    constexpr double span = 600.0;
    // The recorded output is looked at afterwards, so the whole 600 ms span has to be over first.
    // If the caller has already spent that time on other checks, this returns at once.
    HarnessDesktop::waitFor ([&] { return HarnessAudio::nowMs() > fromMs + span; }, (int) span + 5000);
    // The 400 ms before the key must be silent, or a sound left over from an earlier step could
    // pass for this one. Callers therefore stop playback and wait longer than that before
    // pressing. This check is reported but does not enter the returned value.
    const auto before = audio->heardSince (fromMs - 400.0, fromMs);
    const auto heard = audio->heardSince (fromMs, fromMs + span);
    report.check (what + ": silent just before", before.audibleBlocks == 0, juce::String (before.audibleBlocks) + " audible blocks, peak " + juce::String (before.peak, 4));
    // A one-shot sounds for a good part of the time and well above silence.
    return report.check (what + ": the processor's output sounds", heard.audibleBlocks >= 20 && heard.peak > 0.01f,
                         juce::String (heard.audibleBlocks) + " of " + juce::String (heard.blocks) + " blocks audible, peak "
                             + juce::String (heard.peak, 3) + ", rms " + juce::String (heard.rms, 4));
}

int InstrumentRoad::callCount (const juce::String& name)
{
    // Counts the calls noted since the list was last emptied, so callers clear it just before the
    // action they measure.
    return (int) juce::JSON::fromString (evaluate ("window.__road.calls.filter(c => c.name === " + literal (name) + ").length"));
}

void InstrumentRoad::clearCalls()
{
    // The script pushes through the road object and keeps no array of its own, so arrays put in
    // place here are the ones filled next. The notes on the menu and the focus are kept.
    evaluate ("(window.__road.calls = [], window.__road.toasts = [], true)");
}

//==============================================================================
bool InstrumentRoad::signIn()
{
    section ("1. sign-in, typed");
    editor = std::make_unique<ShellEditor> (*program);

    if (! report.check ("an editor opens and its page loads", editor->isLoaded())
        || ! report.check ("a fresh program shows the sign-in form", editor->waitForState ("signedOut"), describePage()))
        return false;

    // The fields are filled by typing and the form is sent with Return, the same way a user would
    // do it, so no native call is made from here.
    editor->typeInto ("form[data-role=auth-form] input[name=email]", ShellCase::demoEmail);
    editor->typeInto ("form[data-role=auth-form] input[name=password]", ShellCase::demoPassword);
    editor->pressKey ("Return");

    if (! report.check ("Return signs in: the shell is ready", editor->waitForState ("ready", 30000), describePage()))
        return false;

    // Sized before the steps begin, so that all of them find the same layout.
    editor->resize (1200, 760);
    // Installed once the shell is ready, so calls made during sign-in are not in the record. Later
    // steps read window.__road, and without it their scripts would fail.
    return report.check ("the page's probes are installed around the bridge", evaluate (probes) == "true");
}

bool InstrumentRoad::findSounds()
{
    section ("2. the sounds of the kit and the keys, found in the sounds list");

    if (! report.check ("the sidebar's sounds entry is clicked", editor->click ("[data-nav=sounds]"))
        || ! searchSounds ("Midnight", "Midnight Kick 01"))
        return false;

    // One search for "Midnight" is meant to show all five rows at once, so the ids can be read
    // without typing again.
    kick = idOf ("Midnight Kick 01");
    clap = idOf ("Midnight Clap 01");
    hat = idOf ("Midnight Hat 01");
    openHat = idOf ("Midnight Open Hat 01");
    bass = idOf ("Midnight 808 Gm");
    auto& store = program->getCloudStore();
    // The pads step is about a download that comes before the assignment; with the files already
    // there it would prove nothing.
    report.check ("none of them is downloaded yet", store.getDownloadedFile (kick) == juce::File() && store.getDownloadedFile (openHat) == juce::File());
    // An empty id means that its row was not found. The result is false then, and the steps that
    // put these ids into selectors are skipped.
    return report.check ("the rows carry their ids", kick.isNotEmpty() && clap.isNotEmpty() && hat.isNotEmpty() && openHat.isNotEmpty() && bass.isNotEmpty(),
                         kick + " " + clap + " " + hat + " " + openHat + " " + bass);
}

bool InstrumentRoad::fillPads()
{
    section ("3. three pads filled from the ⋮ menu: each sound downloaded first, then assigned");
    bool filled = true;
    // The order decides which pad gets which sound: kick on pad 1, clap on pad 2, hat on pad 3.
    // kitLoadedAndPlayed expects the same order.
    const juce::String ids[] = { kick, clap, hat };

    for (int pad = 0; pad < 3; ++pad)
    {
        clearCalls();

        if (! menuAction (ids[pad], "kit"))
        {
            filled = false;
            // A pad whose menu fails is noted and the others are still tried, so one fault does
            // not hide what they do.
            continue;
        }

        // Not downloaded: the assignment waits for the download, then is made again.
        const bool loaded = report.check ("pad " + juce::String (pad + 1) + " holds the sound in the processor",
                                          HarnessDesktop::waitFor ([&] { return ProcessorTestAccess::pad (*program, pad) != nullptr; }, 30000),
                                          evaluate ("window.__road.calls.filter(c => c.name === 'setPad' || c.name === 'download')") + "; " + describePage());
        report.check ("and the sound is in the library", program->getCloudStore().getDownloadedFile (ids[pad]).existsAsFile());
        // The dash is written as its UTF-8 bytes. The text must equal a recorded toast in full,
        // and its pad number counts from 1.
        const auto added = utf8 ("Added to pad ") + juce::String (pad + 1) + utf8 (" \xe2\x80\x94 open Keys & Kit to play it");
        waitPage ("window.__road.toasts.includes(" + literal (added) + ")", "the toast \"" + added + "\"", 10000, "window.__road.toasts");
        filled = filled && loaded;
    }

    return filled;
}

bool InstrumentRoad::failedPadDownload()
{
    section ("4. a pad assignment whose download fails leaves the pad empty");

    if (! report.check ("the storage has lost the open hat's file", catalogue.hideObject ("Midnight Open Hat 01", true), catalogue.lastOutput()))
        return false;

    clearCalls();

    if (! menuAction (openHat, "kit"))
        return false;

    // In a setPad call the first parameter is the pad's index and the second the sound's id, so
    // this finds the assignment whichever pad it names.
    const auto asked = "window.__road.calls.some(c => c.name === 'setPad' && c.params[1] === " + literal (openHat) + ")";
    waitPage (asked, "the page asks for pad 4 with the open hat", 10000, "window.__road.calls.map(c => c.name)");
    // The download is asked for, and fails at the storage (404): the page says so.
    const bool failed = waitPage ("!!document.querySelector('[data-role=error-banner]')?.textContent.trim()"
                                  " || window.__road.toasts.some(t => t.includes('Midnight Open Hat 01') && !t.startsWith('Downloading'))",
                                  "the failed download is reported", 30000, "window.__road.toasts");
    // The checks that follow expect that nothing happened, so a late assignment gets 1.5 s to show
    // itself first.
    HarnessDesktop::pump (1500);
    // The answer is JSON text, hence the quotes inside the compared string. If the view shows no
    // pads, the answer is "no pad" and passes; the processor's own pad is asked separately below.
    report.check ("the page's pad 4 stays empty", evaluate ("document.querySelector(" + literal (padOf (3)) + ")?.dataset.filled ?? 'no pad'") != "\"1\"",
                  evaluate ("document.querySelector(" + literal (padOf (3)) + ")?.outerHTML.slice(0, 200) ?? 'no pad on this page'"));
    report.check ("the processor's pad 4 stays empty", ProcessorTestAccess::pad (*program, 3) == nullptr);
    report.check ("the open hat was not downloaded", program->getCloudStore().getDownloadedFile (openHat) == juce::File());
    // Three is the number of pads filled by fillPads. An entry counts whether it is an object with
    // an id or a bare value, and -1 stands for no current kit at all, which differs from an empty
    // one.
    report.check ("the user data's current kit holds three pads",
                  evaluate ("(k => k ? k.pads.filter(p => p && (p.id ?? p)).length : -1)((window.velmoranthPage.userData.current()?.kits ?? []).find(k => k.id === 'current-kit'))") == "3",
                  evaluate ("JSON.stringify((window.velmoranthPage.userData.current()?.kits ?? []).find(k => k.id === 'current-kit'))").substring (0, 400));

    // The file back at the storage and downloaded by its row's button: the dropped assignment
    // must not come back with it.
    report.check ("the storage has the file again", catalogue.hideObject ("Midnight Open Hat 01", false), catalogue.lastOutput());
    // Emptied so that the setPad call of the failed attempt is not counted again when none is
    // expected below.
    evaluate ("(window.__road.calls = [], true)");
    editor->pressKey ("Escape");

    if (report.check ("the open hat's download button is clicked", clickScrolled (rowOf (openHat) + " [data-role=row-download]")))
    {
        waitPage ("document.querySelector(" + literal (rowOf (openHat)) + ")?.dataset.downloaded === '1'", "it downloads now", 30000);
        HarnessDesktop::pump (1500);
        report.check ("and no pad is assigned with it: the pending assignment was dropped",
                      callCount ("setPad") == 0 && ProcessorTestAccess::pad (*program, 3) == nullptr,
                      evaluate ("window.__road.calls.filter(c => c.name === 'setPad')"));
    }

    shots ("pad-download-failed");

    // The banner closed, so that it takes no room from the steps after.
    if (evaluate ("(b => b ? (b.dataset.road = 'dismiss', true) : false)(document.querySelector('[data-role=error-banner]')?.parentElement?.parentElement?.querySelector('button[aria-label=Dismiss]'))") == "true")
        editor->click ("button[data-road=dismiss]");

    return failed;
}

bool InstrumentRoad::keysFromComputerKeys()
{
    section ("5. the keyboard sound from the ⋮ menu, played from a computer key");
    clearCalls();

    if (! menuAction (bass, "keys"))
        return false;

    // The menu entry itself leads to the instrument page, so nothing is clicked to get there.
    if (! waitPage ("document.querySelector('[data-role=instrument]')?.dataset.mode === 'keys'", "the instrument page opens in keys mode", 10000))
        return false;

    report.check ("the processor holds the keyboard sound",
                  HarnessDesktop::waitFor ([&] { return ProcessorTestAccess::keyboardSound (*program) != nullptr; }, 30000),
                  evaluate ("window.__road.calls.filter(c => c.name === 'setKeyboardSound' || c.name === 'download')"));
    waitPage ("document.querySelector('[data-role=keyboard-sound]')?.textContent.includes('Midnight 808 Gm')",
              "the bar names the keyboard sound", 10000, "document.querySelector('[data-role=keyboard-sound]')?.textContent");
    // Choosing sounds can leave a preview or a clip playing. Both are stopped and 600 ms pass,
    // more than the 400 ms before the key that soundsFrom wants silent.
    program->stopPreview();
    program->stopMidiClip();
    HarnessDesktop::pump (600);
    // With a text field focused, the "a" would be typed into it and play no note.
    focusPage();
    clearCalls();

    // "a" plays C3, the sound at its own pitch, while held.
    const auto down = HarnessAudio::nowMs();
    HarnessDesktop::run ({ "xdotool", "keydown", "a" });
    const bool held = waitPage ("document.querySelector('[data-role=piano-key][data-note=\"60\"]')?.dataset.held === '1'",
                                "the key \"a\" held down holds note 60 on the piano", 5000);
    HarnessDesktop::pump (500);
    HarnessDesktop::run ({ "xdotool", "keyup", "a" });
    waitPage ("document.querySelector('[data-role=piano-key][data-note=\"60\"]')?.dataset.held !== '1'", "and let go, releases it", 5000);
    const auto notes = evaluate ("window.__road.calls.filter(c => c.name === 'playNote').map(c => c.params)");
    // A key held down under X11 can repeat, so the exact list matters: repeats must not turn into
    // further note-ons, and the release must send one note-off.
    report.check ("the page sent one note-on and one note-off of 60", notes == "[[60,0.9,true],[60,0.9,false]]", notes);
    const bool heard = soundsFrom (down, "the keyboard sound");
    shots ("keys");
    return held && heard;
}

bool InstrumentRoad::kitLoadedAndPlayed()
{
    section ("6. the kit saved, a pad cleared, the kit loaded again: sixteen setPad calls; pads from computer keys");

    if (! report.check ("\"Kit\" is clicked", editor->click ("[data-role=sampler-mode][data-mode=kit]"))
        || ! waitPage ("document.querySelector('[data-role=instrument]')?.dataset.mode === 'kit'", "the page is in kit mode", 5000))
        return false;

    // The pads were filled before the page changed to keys mode, so this also shows that they
    // lasted through the change.
    waitPage ("[0, 1, 2].every(i => document.querySelector('[data-role=pad][data-pad=\"' + i + '\"]')?.dataset.filled === '1')",
              "pads 1 to 3 show filled", 5000);

    // Saved under a name of its own.
    if (report.check ("\"Save kit…\" is clicked", clickScrolled ("[data-role=kit-save]"))
        && waitPage ("!!document.querySelector('[data-role=kit-name]')", "it asks for a name", 5000))
    {
        report.check ("it offers \"My kit\"", juce::JSON::fromString (evaluate ("document.querySelector('[data-role=kit-name]').value")).toString() == "My kit",
                      evaluate ("document.querySelector('[data-role=kit-name]').value"));
        editor->typeInto ("[data-role=kit-name]", "Road kit");
        clickScrolled ("[data-role=kit-confirm]");
        // The confirmation may come as a toast or as a message within the instrument's page;
        // either will do.
        waitPage ("window.__road.toasts.includes('Kit saved')"
                  " || document.querySelector('[data-role=instrument-message]')?.textContent.trim() === 'Kit saved'",
                  "\"Kit saved\"", 5000, "window.__road.toasts");
    }

    // Looked up by the name just typed, because the kit's id is given by the page. It stays empty
    // if saving failed, and the kit is then not clicked below.
    const auto savedKit = juce::JSON::fromString (evaluate ("(window.velmoranthPage.userData.current()?.kits ?? []).find(k => k.name === 'Road kit')?.id ?? ''")).toString();
    report.check ("the user data holds the saved kit", savedKit.isNotEmpty(), evaluate ("JSON.stringify(window.velmoranthPage.userData.current()?.kits)").substring (0, 400));

    // One pad cleared, so that loading brings it back.
    evaluate ("(window.__road.calls = [], true)");
    report.check ("pad 1's \"Clear\" is clicked", clickScrolled (padOf (0) + " [data-role=pad-clear]"));
    report.check ("the processor's pad 1 is empty", HarnessDesktop::waitFor ([&] { return ProcessorTestAccess::pad (*program, 0) == nullptr; }, 5000),
                  evaluate ("window.__road.calls.filter(c => c.name === 'setPad')"));
    // The cleared pad sends a setPad call of its own. It gets time to arrive and is then wiped
    // from the record, or the count after loading would be 17 and not 16.
    HarnessDesktop::pump (500);
    clearCalls();

    if (! report.check ("\"Load a saved kit…\" is clicked", clickScrolled ("[data-role=kit-load]"))
        || ! report.check ("the saved kit is chosen", savedKit.isNotEmpty() && clickScrolled ("[data-role=kit-choice][data-kit-id=\"" + savedKit + "\"]"),
                           evaluate ("[...document.querySelectorAll('[data-role=kit-choice]')].map(c => c.dataset.kitId + ' ' + c.textContent)")))
        return false;

    waitPage ("window.__road.calls.filter(c => c.name === 'setPad').length >= 16", "the page sends setPad for the pads", 10000,
              "window.__road.calls.map(c => c.name)");
    // The wait above ends at the sixteenth call. The extra 1.5 s let a surplus call arrive, so
    // that the check for exactly sixteen can fail on it.
    HarnessDesktop::pump (1500);
    const auto calls = juce::JSON::parse (evaluate ("window.__road.calls.filter(c => c.name === 'setPad').map(c => c.params)"));
    juce::StringArray expected, seen;

    // Builds one text for each pad: the index, a colon and the id, such as "3:" for the empty pad
    // 4. Comparing the two lists then checks the order, the ids and the empty pads in one go.
    for (int i = 0; i < 16; ++i)
        expected.add (juce::String (i) + ":" + (i == 0 ? kick : i == 1 ? clap : i == 2 ? hat : juce::String()));

    // If the answer is no array, the list stays empty and both checks below fail, showing what was
    // seen.
    if (auto* array = calls.getArray())
        for (const auto& c : *array)
            seen.add (juce::String ((int) at (c, 0)) + ":" + at (c, 1).toString());

    report.check ("a kit of three pads loaded sends exactly sixteen setPad calls", seen.size() == 16, juce::String (seen.size()) + ": " + seen.joinIntoString (" "));
    report.check ("one per pad in order, \"\" for the empty ones", seen == expected, seen.joinIntoString (" ") + " / " + expected.joinIntoString (" "));
    report.check ("then the sampler's mode is \"kit\"", evaluate ("window.__road.calls.some(c => c.name === 'setSamplerMode' && c.params[0] === 'kit')") == "true");
    report.check ("the processor's pads 1 to 3 hold sounds again, the others none",
                  HarnessDesktop::waitFor ([&]
                  {
                      // Compares being filled with being one of the first three. A sound on index
                      // 3 gives true against false, a mismatch, just as an empty index 0 does, so
                      // pads wrongly filled are caught as well.
                      for (int i = 0; i < 16; ++i)
                          if ((ProcessorTestAccess::pad (*program, i) != nullptr) != (i < 3))
                              return false;
                      return true;
                  }, 5000));
    report.check ("no \"Some pads need their sound downloaded first.\"",
                  evaluate ("window.__road.toasts.includes('Some pads need their sound downloaded first.')") == "false", evaluate ("window.__road.toasts"));

    // z x c play pads 1 to 3.
    program->stopPreview();
    HarnessDesktop::pump (600);
    focusPage();
    bool heard = true;
    const char* keys[] = { "z", "x", "c" };

    for (int pad = 0; pad < 3; ++pad)
    {
        // The sound of the pad before may still ring, and soundsFrom wants the 400 ms before each
        // key silent.
        HarnessDesktop::pump (900);
        evaluate ("(window.__road.calls = [], true)");
        const auto down = HarnessAudio::nowMs();
        HarnessDesktop::run ({ "xdotool", "keydown", keys[pad] });
        report.check (juce::String ("the key \"") + keys[pad] + "\" holds pad " + juce::String (pad + 1),
                      editor->page().waitUntil ("document.querySelector(" + literal (padOf (pad)) + ")?.dataset.held === '1'", 5000));
        HarnessDesktop::pump (300);
        HarnessDesktop::run ({ "xdotool", "keyup", keys[pad] });
        editor->page().roundTrips (2);
        const auto notes = evaluate ("window.__road.calls.filter(c => c.name === 'playNote').map(c => c.params)");
        // The pads start at note 36, so z sends 36, x 37 and c 38.
        const auto note = juce::String (36 + pad);
        report.check ("note " + note + " on and off", notes == "[[" + note + ",0.9,true],[" + note + ",0.9,false]]", notes);
        // soundsFrom stands on the left of the && so that it runs and reports for each pad, even
        // after an earlier one has failed.
        heard = soundsFrom (down, "pad " + juce::String (pad + 1)) && heard;
    }

    shots ("kit");
    return heard;
}

/*
 * Drives the editor's page with real pointer and key input, then checks what the page shows, what
 * the processor plays and what the service delivers. run() prepares the service, processor and
 * audio, goes through the steps in a fixed order and takes everything down again whatever failed.
 * Sign-in installs the page's probes, whose record in window.__road later steps read for click and
 * player times. The search finds the sound ids on which the preview, download and drag steps
 * depend. Helpers turn a name into an id, an id into a click, and a wait into a reported check;
 * timings gather in figures.
 */
#include "HarnessShellRoad.h"
#include "HarnessRoadParts.h"
#include "HarnessDesktop.h"
#include "HarnessShell.h"
#include "PageDriver.h"
#include "ShellEditor.h"
#include "core/ProcessorTestAccess.h"
#include "store/CloudStore.h"

#include <algorithm>
#include <iostream>

using namespace HarnessRoadParts;

// The road's frame, its helpers, and its first steps: sign-in, the sounds view searched and
// filtered, and a tempo-matched preview heard from the processor.

namespace
{
// What the page records for the road: its clicks (the event's time on the 1970 clock), the
// preview states it was sent, the player bar's states and the toasts it showed.
const char* const probes =
    "(() => {"
    " const now = () => performance.timeOrigin + performance.now();"
    " const road = window.__road = { clicks: [], previews: [], player: [], toasts: [], rings: [] };"
    " document.addEventListener('click', e => {"
    "   const at = now(), stamp = performance.timeOrigin + e.timeStamp;"
    "   road.clicks.push({ t: stamp <= at && stamp > at - 1000 ? stamp : at, role: e.target.closest('[data-role]')?.dataset.role ?? '' }); }, true);"
    " window.velmoranthPage.subscribe('previewState', p => road.previews.push({ ...p, t: now() }));"
    " let last = '', toast = '';"
    " const look = () => {"
    "   const bar = document.querySelector('[data-role=player-bar]');"
    "   const seen = bar ? bar.dataset.state + ' ' + bar.dataset.soundId : '';"
    "   if (seen !== last) { last = seen; road.player.push({ state: bar?.dataset.state ?? '', id: bar?.dataset.soundId ?? '', t: now() }); }"
    "   const text = document.querySelector('[data-role=toast]')?.textContent.trim() ?? '';"
    "   if (text !== toast) { toast = text; if (text) road.toasts.push(text); }"
    "   for (const ring of document.querySelectorAll('[data-role=progress-ring]')) {"
    "     const id = ring.closest('[data-role=sound-row]')?.dataset.soundId ?? '';"
    "     const v = ring.getAttribute('data-progress'); const l = road.rings[road.rings.length - 1];"
    "     if (!l || l.id !== id || l.v !== v) road.rings.push({ id, v }); } };"
    " new MutationObserver(look).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });"
    " look(); return true; })()";
} // namespace

// The base takes over all the arguments; the last one, "road", is fixed here.
RoadHarness::RoadHarness (juce::File homeFolder, juce::File artefactFolder, ShellCatalogue c, juce::File dropTargetFile)
    : HarnessRoad (std::move (homeFolder), std::move (artefactFolder), std::move (c), std::move (dropTargetFile), "road")
{
    // homeFolder has been moved from by now, so the body must use home.
    HarnessDesktop::installRecordingOpener (home);
}

// Answers 0 only when the report holds no failed check, else 1. A failed step skips those that
// need its result, but the teardown and the printing at the end still run.
int RoadHarness::run()
{
    removeOldShots();

    section ("the catalogue service, its object storage on port 443 as the program's links need");

    // The && stops at the first failure, so the service is not asked to serve again when it is not
    // running. A failure here skips all the steps.
    if (report.check ("the fixture's catalogue service is running", catalogue.isRunning())
        && report.check ("it serves its data again with the object storage on port 443", catalogue.serve ({ "STORAGE_PORT=443" }), catalogue.lastOutput()))
    {
        // Set on the class, not on an object, and before makeProcessor(), so that the suffix is in
        // place when the processor is made.
        velmoranth::CloudStore::setObjectStorageSuffix (".localhost");
        program = makeProcessor();
        audio = std::make_unique<HarnessAudio> (*program);
        audio->start();

        // Later steps build on the sounds found here; after that each step stands on its own
        // as far as it can, so that one fault does not hide the others.
        if (signIn() && searchAndFilter())
        {
            // The cached clicks need the preview that this step fetched. It answers true once the
            // sound plays, even if a later check in it failed.
            if (previewTempoMatched())
                measureCachedClicks();

            // Both drags carry the C major loop, so without its downloaded file they would have
            // nothing to offer.
            if (downloadWithRing())
            {
                dragIntoOtherProgram();
                dragKeyMatchedCopy();
            }

            // Comes after the drags because it searches for "tabla", and the chord rows they press
            // would no longer be in the list.
            bulkJobPausedAndResumed();
            lateLinkStartsNothing();
            offlineLibrary();
        }
    }

    // The editor and the audio were both built on *program, so they go before it does.
    dropTarget.stop();
    editor.reset();
    audio.reset();
    program.reset();
    // The fixture's own settings again, for whatever runs after.
    catalogue.thaw();
    // Checked before the exit code is worked out, so a service that does not come back also makes
    // the run fail.
    report.check ("the service is served with its own settings again", catalogue.serve(), catalogue.lastOutput());
    printFigures();
    report.printSummary();
    return report.getNumFailed() == 0 ? 0 : 1;
}

//==============================================================================
bool RoadHarness::openEditor (VelmoranthProcessor& processor)
{
    // Reset first: the assignment alone would build the new editor while the old one was still
    // alive.
    editor.reset();
    editor = std::make_unique<ShellEditor> (processor);
    return report.check ("an editor opens and its page loads", editor->isLoaded());
}

// Finds the first listed row whose name starts with the given text and answers its sound id, or an
// empty string when there is none. The match is by prefix, so "Velvet Chords" would give whichever
// chord loop comes first; callers pass full names. The row must be in the list at that moment.
juce::String RoadHarness::idOf (const juce::String& name)
{
    // The page's answer comes back as JSON text. fromString() reads a bare string such as "abc"
    // and drops its quotes, whereas JSON::parse() takes only objects and arrays.
    return juce::JSON::fromString (evaluate ("[...document.querySelectorAll('[data-role=sound-list] [data-role=sound-row]')]"
                                             ".find(r => (r.querySelector('.sound-name')?.textContent.trim() ?? r.textContent).startsWith("
                                             + literal (name) + "))?.dataset.soundId ?? ''")).toString();
}

// The names in the list, sorted on the page. An answer that is not an array gives an empty list,
// the same as a list without rows.
juce::StringArray RoadHarness::shownNames()
{
    const auto names = juce::JSON::parse (evaluate ("[...document.querySelectorAll('[data-role=sound-list] [data-role=sound-row]')]"
                                                    ".map(r => r.querySelector('.sound-name')?.textContent.trim() ?? r.textContent.trim()).sort()"));
    juce::StringArray shown;

    if (auto* array = names.getArray())
        for (const auto& n : *array)
            shown.add (n.toString());

    return shown;
}

// Waits until the list holds exactly these names: one row too many or too few keeps it waiting,
// while the order of the rows does not matter. The result is reported either way, so callers need
// not check it again.
bool RoadHarness::waitForNames (const juce::StringArray& names, const juce::String& what)
{
    auto expected = names;
    expected.sort (false);
    // Sorted as the page's sort() sorts: by UTF-16 code units, which for these names is byte order.
    std::sort (expected.begin(), expected.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });
    juce::StringArray shown;
    // Polled for up to 20 s, since the list changes only after the server has answered. The last
    // list read stays in shown for the report's text.
    const bool reached = HarnessDesktop::waitFor ([&]
    {
        shown = shownNames();
        return shown == expected;
    }, 20000);
    return report.check (what, reached, "shown " + shown.joinIntoString (" | ") + "; expected " + expected.joinIntoString (" | "));
}

// True means that the row was found and the click was sent, not that the page did anything with
// it. Callers wait for the effect themselves.
bool RoadHarness::clickRow (const juce::String& id, bool withControl)
{
    // On the name: the waveform's cell seeks, the buttons act.
    const auto name = rowOf (id) + " .sound-name";
    bool found = false;
    // Aims at the middle of the name; a row without a name element is pressed at 0.3 of its width
    // instead.
    auto at = editor->screenPoint (editor->exists (name) ? name : rowOf (id), found, editor->exists (name) ? 0.5 : 0.3, 0.5);

    if (! found)
        return false;

    // No --sync: the pointer is often where it was for the click before, and the X server takes
    // the click after the move in order anyway.
    juce::StringArray command { "xdotool", "mousemove", juce::String (at.x), juce::String (at.y), "sleep", "0.05" };

    // Ctrl goes down and up within the same xdotool call, so it is not still held at the next
    // click.
    if (withControl)
        command.addArray ({ "keydown", "ctrl", "click", "1", "keyup", "ctrl" });
    else
        command.addArray ({ "click", "1" });

    // The counter is unsigned, so the difference stays right even if it wraps round in between. A
    // click that takes over 2000 ms is printed, not failed, as it helps to explain odd timings.
    const auto started = juce::Time::getMillisecondCounter();
    HarnessDesktop::run (command);

    if (juce::Time::getMillisecondCounter() - started > 2000)
        std::cout << "        (the click on " << id << " took " << (juce::Time::getMillisecondCounter() - started) << " ms)" << std::endl;

    // xdotool can be done before the page has handled the event. The round trips give the page
    // time to record it, because callers read lastClickMs() straight afterwards.
    editor->page().roundTrips (2);
    return true;
}

bool RoadHarness::chooseInSelect (const juce::String& selector, const juce::String& value)
{
    // Focused, then moved to the option with the arrow keys, as a keyboard user does: a closed
    // select in WebKitGTK changes its choice (and fires "change") on each arrow press.
    const auto seen = juce::JSON::parse (evaluate ("(s => { if (!s) return null; s.focus();"
                                                   " const i = [...s.options].findIndex(o => o.value === " + literal (value) + ");"
                                                   " return [s.selectedIndex, i]; })(document.querySelector(" + literal (selector) + "))"));

    // A missing select gives null, which is no array; a value that no option has gives -1 from
    // findIndex.
    if (! seen.isArray() || (int) seen[1] < 0)
        return report.check ("the select " + selector + " offers " + literal (value), false, juce::JSON::toString (seen));

    // From index 0 to index 3 this is 3, so three presses of Down; from 3 back to 0 it is -3, so
    // three of Up.
    const int steps = (int) seen[1] - (int) seen[0];
    juce::StringArray command { "xdotool", "key", "--delay", "40" };

    for (int i = 0; i < std::abs (steps); ++i)
        command.add (steps > 0 ? "Down" : "Up");

    // With the wanted option already chosen there is no key to send, and the wait below passes at
    // once.
    if (steps != 0)
        HarnessDesktop::run (command);

    return waitPage ("document.querySelector(" + literal (selector) + ").value === " + literal (value),
                     "the select " + selector + " is moved to " + literal (value) + " with the arrow keys", 5000,
                     "document.querySelector(" + literal (selector) + ").value");
}

// The time of the latest click in milliseconds since 1970, or 0 when there was none. The probe
// takes the event's own time stamp, but falls back to the time of its handler if the stamp lies in
// the future or is a second old or more. The value can be compared with HarnessAudio::nowMs().
double RoadHarness::lastClickMs()
{
    const auto value = juce::JSON::fromString (evaluate ("window.__road.clicks.length ? window.__road.clicks[window.__road.clicks.length - 1].t : 0"));
    return (double) value;
}

// Judges the sound recorded in the window from fromMs to fromMs + forMs. A window that is already
// over is judged without waiting.
bool RoadHarness::hears (double fromMs, double forMs, const juce::String& what)
{
    HarnessDesktop::waitFor ([&] { return HarnessAudio::nowMs() > fromMs + forMs; }, (int) forMs + 5000);
    // Of 100 blocks at least 51 must be audible. A window without blocks fails, so a stopped audio
    // thread cannot pass as sound.
    const auto heard = audio->heardSince (fromMs, fromMs + forMs);
    // Sounding through most of the time, and well above the noise floor of silence.
    return report.check (what + ": the processor's output is audible", heard.blocks > 0 && heard.audibleBlocks * 2 > heard.blocks && heard.rms > 0.003,
                         juce::String (heard.audibleBlocks) + " of " + juce::String (heard.blocks) + " blocks audible, peak "
                             + juce::String (heard.peak, 3) + ", rms " + juce::String (heard.rms, 4));
}

// Values with the same name gather in one figure, in the order they came. The names must match
// exactly: the fetched previews of steps 3 and 7 share a figure only because both pass the same
// text.
void RoadHarness::addFigure (const juce::String& name, double value)
{
    for (auto& f : figures)
        if (f.name == name)
        {
            f.values.push_back (value);
            return;
        }

    figures.push_back ({ name, { value } });
}

//==============================================================================
bool RoadHarness::signIn()
{
    section ("1. sign-in, typed");

    // The || opens the editor before the form is looked for; the processor is new, so nobody is
    // signed in yet.
    if (! openEditor (*program) || ! report.check ("a fresh program shows the sign-in form", editor->waitForState ("signedOut"), describePage()))
        return false;

    const auto email = editor->typeInto ("form[data-role=auth-form] input[name=email]", ShellCase::demoEmail);
    const auto password = editor->typeInto ("form[data-role=auth-form] input[name=password]", ShellCase::demoPassword);
    report.check ("the demo account's e-mail and password are typed", email == ShellCase::demoEmail && password == ShellCase::demoPassword,
                  email + " / " + password);
    editor->pressKey ("Return");

    if (! report.check ("Return signs in: the shell is ready", editor->waitForState ("ready", 30000), describePage()))
        return false;

    report.check ("the account's name is shown", editor->text ("[data-role=account-name]") == ShellCase::demoName, editor->text ("[data-role=account-name]"));
    // Installed after the shell is ready, because the script subscribes through
    // window.velmoranthPage. It answers true as its last act, so "true" shows that it ran to the
    // end. A page loaded anew would have no window.__road.
    report.check ("the page's probes are installed", evaluate (probes) == "true");
    return waitPage ("!!document.querySelector('[data-nav=sounds]')", "the sidebar offers the sounds view ([data-nav=sounds])");
}

bool RoadHarness::searchAndFilter()
{
    section ("2. the sounds view: a search typed, then key and BPM filters");

    // More than 20 sounds means that the list is filled and not yet narrowed by a search.
    if (! report.check ("the sidebar's entry is clicked", editor->click ("[data-nav=sounds]"))
        || ! waitPage ("document.querySelector('[data-role=sound-list]')?.dataset.kind === 'sounds'"
                       " && Number(document.querySelector('[data-role=sound-list]').dataset.count) > 20",
                       "the sounds view lists the catalogue's sounds", 30000, "document.querySelector('[data-role=sound-list]')?.dataset.count"))
        return false;

    report.check ("the search field is the sounds view's", juce::JSON::fromString (evaluate ("document.querySelector('[data-role=search]')?.placeholder ?? ''")).toString() == "Search sounds",
                  evaluate ("document.querySelector('[data-role=search]')?.placeholder"));
    const auto typed = editor->typeInto ("[data-role=search]", "chords");
    report.check ("\"chords\" is typed into the search", typed == "chords", typed);

    // Tempos of 90, 90, 84 and 96 let each BPM limit remove exactly one loop: 85 from below drops
    // 84, 95 from above drops 96. Am and C, both at 90, are left for the key filter.
    const juce::String am = "Velvet Chords Am 90", c = "Velvet Chords C 90", fm = "Velvet Chords Fm 84", ds = "Velvet Chords D# 96";

    // The filter checks below reckon from these four loops, so there is no point in going on
    // without them.
    if (! waitForNames ({ am, c, fm, ds }, "the server's answer for \"chords\": the four published chord loops"))
        return false;

    shots ("search");
    report.check ("85 is typed as the lowest BPM", editor->typeInto ("[data-role=filter-bpm-min]", "85") == "85");
    waitForNames ({ am, c, ds }, "BPM from 85: the 84 BPM loop goes");
    report.check ("95 is typed as the highest BPM", editor->typeInto ("[data-role=filter-bpm-max]", "95") == "95");
    waitForNames ({ am, c }, "BPM 85 to 95: the 96 BPM loop goes");

    if (chooseInSelect ("[data-role=filter-key]", "Am"))
        waitForNames ({ am }, "key Am: only the A minor loop");

    report.check ("\"Compatible\" is clicked", editor->click ("[data-role=filter-compatible]"));
    const bool filtered = waitForNames ({ am, c }, "compatible keys of Am (its relative C among them): the C major loop comes back");
    // Read while both rows are listed, since idOf() sees only the current list. Later steps keep
    // using these ids.
    chordsAm = idOf (am);
    chordsC = idOf (c);
    report.check ("the rows carry the sounds' ids", chordsAm.isNotEmpty() && chordsC.isNotEmpty(), chordsAm + " " + chordsC);
    shots ("filtered");
    return filtered && chordsAm.isNotEmpty();
}

bool RoadHarness::previewTempoMatched()
{
    section ("3. a preview matched to 120 BPM, fetched from the service");

    // The box is a toggle: clicking it while checked would turn sync off.
    if (evaluate ("document.querySelector('[data-role=play-sync]')?.checked") != "true")
        report.check ("\"Sync\" is clicked", editor->click ("[data-role=play-sync]"));

    // Wait for the preference, not just the box, so that the preview below starts with sync in
    // force.
    waitPage ("window.velmoranthPage.userData.current()?.prefs.play.sync === true", "sync is on in the play preferences", 5000);
    const auto typed = editor->typeInto ("[data-role=play-bpm]", "120");
    editor->pressKey ("Return");
    report.check ("120 is typed as the target tempo", typed == "120", typed);
    waitPage ("window.velmoranthPage.userData.current()?.prefs.play.bpm === 120", "the target tempo is 120 in the play preferences", 5000,
              "window.velmoranthPage.userData.current()?.prefs.play");

    auto& store = program->getCloudStore();
    // A copy already on disk would turn the figure below into a measurement of the cache.
    report.check ("the loop has no preview here yet", ! store.hasPlayableCopy (chordsAm));

    if (! report.check ("its row is clicked", clickRow (chordsAm)))
        return false;

    const auto clicked = lastClickMs();
    const bool playing = waitPage ("(b => b?.dataset.state === 'playing' && b.dataset.soundId === " + literal (chordsAm) + ")"
                                   "(document.querySelector('[data-role=player-bar]'))",
                                   "the player bar shows it playing", 30000);

    if (! playing)
        return false;

    // The probe noted this time when the bar changed, so the delay of the polling wait does not
    // enter the figure. A click at 1000 and "playing" at 1450 give 450 ms.
    const auto shown = juce::JSON::fromString (evaluate ("window.__road.player.find(p => p.state === 'playing' && p.id === " + literal (chordsAm) + ")?.t ?? 0"));
    addFigure ("click to \"playing\", preview fetched from the catalogue service (ms)", (double) shown - clicked);
    report.check ("its row shows it playing", evaluate ("document.querySelector(" + literal (rowOf (chordsAm)) + ")?.dataset.playing") == "\"1\"");

    const auto state = program->getPreviewState();
    report.check ("the processor plays it", state.id == chordsAm && state.playing, state.id);
    const auto options = ProcessorTestAccess::playOptions (*program);
    // No semitones: only the tempo is matched here, and the key is left alone.
    report.check ("stretched from its 90 BPM to 120", options.soundBpm == 90.0 && options.targetBpm == 120.0 && options.semitones == 0.0,
                  juce::String (options.soundBpm) + " -> " + juce::String (options.targetBpm) + ", " + juce::String (options.semitones) + " st");

    // Its position moves through the sound 120/90 times as fast as the clock.
    const auto before = program->getPreviewState();
    const auto from = HarnessAudio::nowMs();
    HarnessDesktop::pump (1500);
    const auto after = program->getPreviewState();
    // Divided by the time that really passed, since pump() may overrun its 1500 ms. Two seconds of
    // sound in 1500 ms give 2.0 * 1000 / 1500 = 1.333.
    const auto rate = (after.positionSeconds - before.positionSeconds) * 1000.0 / (HarnessAudio::nowMs() - from);
    report.check ("the sound plays 4/3 as fast as written", std::abs (rate - 4.0 / 3.0) < 0.1, "rate " + juce::String (rate, 3));
    // The window opens at the click, so the silence while the preview is fetched counts against
    // the audible half.
    hears (clicked, 2500, "the tempo-matched preview");
    shots ("preview-playing");
    return true;
}

void RoadHarness::measureCachedClicks()
{
    section ("the click on a row whose preview is cached, to the processor's first audible block");
    auto& store = program->getCloudStore();
    // Makes sure that the rounds below measure a click without a fetch.
    report.check ("the loop's preview is cached now", store.hasPlayableCopy (chordsAm));
    const auto playerIs = [this] (const juce::String& state)
    {
        return "document.querySelector('[data-role=player-bar]')?.dataset.state === " + literal (state);
    };

    int heardClicks = 0;
    constexpr int rounds = 5;
    const auto began = juce::Time::getMillisecondCounter();
    const auto elapsed = [&] (const char* what) { std::cout << "        (" << what << " at " << (juce::Time::getMillisecondCounter() - began) << " ms)" << std::endl; };

    for (int i = 0; i < rounds; ++i)
    {
        elapsed ("round");
        // A second click on the playing row stops it.
        if (evaluate (playerIs ("idle")) != "true")
        {
            // The round before, or step 3, left the loop playing, so this click stops it. Without
            // it the measured click would be the one that stops.
            clickRow (chordsAm);
            editor->page().waitUntil (playerIs ("idle"), 5000);
        }

        // Lets the last sound die away, so that its tail is not taken for the first audible block
        // of the new click.
        HarnessDesktop::pump (300);
        clickRow (chordsAm);
        const auto clicked = lastClickMs();

        // The optional is read only after this wait has seen a value. A silent click adds no
        // figure and shows up in the count below.
        if (HarnessDesktop::waitFor ([&] { return audio->firstAudibleAfter (clicked).has_value(); }, 5000))
        {
            ++heardClicks;
            addFigure ("click to first audible block, cached preview (ms)", *audio->firstAudibleAfter (clicked) - clicked);
        }
    }

    report.check ("every click sounds", heardClicks == rounds, juce::String (heardClicks) + " of " + juce::String (rounds));
    elapsed ("clicks done");

    // References in the same run: the page's native call alone, and the engine alone.
    for (int i = 0; i < rounds; ++i)
    {
        // Each round leaves out one more layer than a click does: first the pointer input, then
        // the page as well. Comparing the three figures shows where the time goes.
        elapsed ("reference round");
        program->stopPreview();
        HarnessDesktop::pump (300);
        // The argument t is worked out before the function body runs, so the time is taken before
        // the native call and is what the expression answers.
        const auto called = (double) juce::JSON::fromString (evaluate ("(t => (window.velmoranthPage.callNative('play', " + literal (chordsAm)
                                                                  + "), t))(performance.timeOrigin + performance.now())"));

        if (HarnessDesktop::waitFor ([&] { return audio->firstAudibleAfter (called).has_value(); }, 5000))
            addFigure ("reference: the page's play call to first audible block (ms)", *audio->firstAudibleAfter (called) - called);

        program->stopPreview();
        HarnessDesktop::pump (300);
        // Taken before the source is opened, so the opening is part of this figure.
        const auto started = HarnessAudio::nowMs();
        auto source = store.openSoundSource (chordsAm);

        // The stream is moved only once it is known not to be null, and the wait runs only if the
        // preview started.
        if (source.stream != nullptr && program->startPreview (chordsAm, std::move (source.stream), false)
            && HarnessDesktop::waitFor ([&] { return audio->firstAudibleAfter (started).has_value(); }, 5000))
            addFigure ("reference: the engine's start to first audible block (ms)", *audio->firstAudibleAfter (started) - started);
    }

    elapsed ("references done");
    // Leaves the player idle, so that the next step does not begin with a sound playing.
    program->stopPreview();
    editor->page().waitUntil (playerIs ("idle"), 5000);
}

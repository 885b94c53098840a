/*
 * Calls the account, settings and preview functions from the page and compares both the answer and
 * the state left in the processor or its store, so that a right answer with a wrong effect still
 * fails. Many cases sit in tables whose rows run in order: a refused call must keep what the row
 * before it left. The play and seek steps build on one another too, since a sound downloaded or
 * cached early on is the stored copy that later steps play. Before the page is checked for an
 * event that must not come, a few round trips give it time to arrive.
 */
#include "EditorHarness.h"
#include "HarnessDesktop.h"
#include "PageDriver.h"
#include "core/ProcessorTestAccess.h"
#include "editor/PlatformLayer.h"

#include <cmath>
#include <unistd.h>

// Account, settings and preview playback through the page's bridge.

namespace
{
// Quotes and escapes the text, so that it can stand inside a script or an argument array; true
// keeps it on one line.
juce::String jsonText (const juce::String& text) { return juce::JSON::toString (text, true); }
// The route goes in without a leading slash. The scheme matters: checkPlayAndSeek expects the same
// host over plain http to be answered "missing".
juce::String testServer (const juce::String& route) { return "https://objects.localhost/" + route; }
} // namespace

// Needs a processor that has no token yet, and leaves it without one, as the last row clears it.
void EditorHarness::checkAccount (PageDriver& page)
{
    report.section ("getAccount and setToken");
    auto& store = processor->getCloudStore();

    char host[256] = {};
    // One byte less than the buffer, so that a cut-off name still ends in a zero.
    gethostname (host, sizeof (host) - 1);
    const auto account = juce::JSON::parse (call (page, "getAccount", "[]"));
    // The properties are walked in the order they were added, so the joined text tests the order
    // as well as the names. An answer that is no object gives an empty text and fails the check
    // instead of dereferencing null.
    const auto keys = account.getDynamicObject() != nullptr ? [&account]
    {
        juce::StringArray names;
        for (const auto& p : account.getDynamicObject()->getProperties())
            names.add (p.name.toString());
        return names.joinIntoString (",");
    }() : juce::String();

    report.check ("getAccount's keys come in order", keys == "deviceId,deviceName,token,appVersion,os", keys);
    // Two empty ids would be equal too, hence the second condition.
    report.check ("deviceId is the store's", account["deviceId"].toString() == store.getDeviceId() && store.getDeviceId().isNotEmpty());
    // The page gets at most 80 characters: a host name of 100 is expected as its first 80.
    report.check ("deviceName is the host name", account["deviceName"].toString() == juce::String (host).substring (0, 80),
                  account["deviceName"].toString());
    report.check ("the program's version and the system's name", account["appVersion"].toString() == "0.4.0" && account["os"].toString() == "Linux",
                  account["appVersion"].toString() + " " + account["os"].toString());
    // A missing token would also read as empty text, so its type is checked first.
    report.check ("no token before a sign-in", account["token"].isString() && account["token"].toString().isEmpty());

    // The last column is the token the store holds after the call. Refused arguments keep the
    // first row's token, while an empty text is accepted and clears it.
    const struct { const char* args; const char* answer; const char* token; } rows[] = {
        { "[\"abc-DEF_1.2\"]", "true", "abc-DEF_1.2" },
        { "[5]", "false", "abc-DEF_1.2" },
        { "[]", "false", "abc-DEF_1.2" },
        { "[\"has blank\"]", "false", "abc-DEF_1.2" },
        { "[\"\"]", "true", "" },
    };

    for (const auto& row : rows)
    {
        expectCall (page, "setToken", row.args, row.answer);
        report.check (juce::String ("the token after setToken ") + row.args + " is \"" + row.token + "\"",
                      store.getToken() == row.token, store.getToken());
    }
}

// Leaves the volume at 0.8, the play options at their defaults and the watermark on.
void EditorHarness::checkSettings (PageDriver& page)
{
    report.section ("volume, play options, watermark, host information");

    // Numbers are clamped to 0 to 1, so 2 gives 1 and -1 gives 0, but 1e300, beyond a float's
    // range, gives 0 and not 1. The 0.25 before it shows that this 0 was set by the call and not
    // left over. Text, booleans and a missing argument are refused.
    const struct { const char* args; const char* answer; float gain; const char* read; } volumes[] = {
        { "[0.5]", "true", 0.5f, "0.5" },
        { "[2]", "true", 1.0f, "1" },
        { "[-1]", "true", 0.0f, "0" },
        { "[0.25]", "true", 0.25f, "0.25" },
        { "[1e300]", "true", 0.0f, "0" },
        { "[\"0.5\"]", "false", 0.0f, "0" },
        { "[true]", "false", 0.0f, "0" },
        { "[]", "false", 0.0f, "0" },
    };

    for (const auto& row : volumes)
    {
        expectCall (page, "setVolume", row.args, row.answer);
        report.check (juce::String ("the gain after setVolume ") + row.args + " is " + juce::String (row.gain),
                      std::abs (processor->getPreviewGain() - row.gain) < 1e-6f, juce::String (processor->getPreviewGain()));
        expectCall (page, "getVolume", "[]", row.read);
    }

    // The table ends with a gain of 0, so an audible one is set again.
    expectCall (page, "setVolume", "[0.8]", "true");

    // An accepted object replaces all the options: a field that is left out or has the wrong type
    // becomes 0 or false, which is why loop is off again in the row after the one that sets it.
    // Numbers are clamped: a soundBpm of 500 becomes 400, a targetBpm of -3 becomes 0, and
    // semitones stay within -24 to 24. An array counts as an object without fields; the refused
    // rows keep the 90.
    const struct { const char* args; const char* answer; PlayOptions options; } plays[] = {
        { "[{\"soundBpm\": 100, \"targetBpm\": 125, \"semitones\": 3, \"loop\": true, \"followHost\": true}]", "true", { 100, 125, 3, true, true } },
        { "[{}]", "true", { 0, 0, 0, false, false } },
        { "[{\"soundBpm\": 500, \"targetBpm\": -3, \"semitones\": 30}]", "true", { 400, 0, 24, false, false } },
        { "[{\"soundBpm\": \"150\", \"semitones\": -30, \"loop\": 1, \"followHost\": \"true\"}]", "true", { 0, 0, -24, false, false } },
        { "[{\"soundBpm\": 90, \"loop\": true}]", "true", { 90, 0, 0, true, false } },
        { "[[1, 2]]", "true", { 0, 0, 0, false, false } },
        { "[{\"soundBpm\": 90}]", "true", { 90, 0, 0, false, false } },
        { "[5]", "false", { 90, 0, 0, false, false } },
        { "[\"{}\"]", "false", { 90, 0, 0, false, false } },
        { "[]", "false", { 90, 0, 0, false, false } },
    };

    for (const auto& row : plays)
    {
        expectCall (page, "setPlayOptions", row.args, row.answer);
        const auto o = ProcessorTestAccess::playOptions (*processor);
        const auto& e = row.options;
        report.check (juce::String ("the options after setPlayOptions ") + row.args,
                      o.soundBpm == e.soundBpm && o.targetBpm == e.targetBpm && o.semitones == e.semitones
                          && o.loop == e.loop && o.followHost == e.followHost,
                      juce::String (o.soundBpm) + " " + juce::String (o.targetBpm) + " " + juce::String (o.semitones) + " "
                          + (o.loop ? "loop " : "") + (o.followHost ? "follow" : ""));
    }

    // The table leaves soundBpm at 90; an empty object puts the defaults back.
    expectCall (page, "setPlayOptions", "[{}]", "true");

    // Has to come before the table, whose first row turns the watermark off.
    report.check ("a new processor starts with the watermark on", processor->isWatermarkEnabled());
    // Only real booleans are accepted. The refused 1 and "true" follow false, and the refused 0
    // follows true, so a value converted by mistake would show as a change.
    const struct { const char* args; const char* answer; bool on; } marks[] = {
        { "[false]", "true", false }, { "[1]", "false", false }, { "[\"true\"]", "false", false },
        { "[]", "false", false }, { "[true]", "true", true }, { "[0]", "false", true },
    };

    for (const auto& row : marks)
    {
        expectCall (page, "setWatermark", row.args, row.answer);
        report.check (juce::String ("the watermark after setWatermark ") + row.args + (row.on ? " is on" : " is off"),
                      processor->isWatermarkEnabled() == row.on);
    }

    // Nothing has played a block with a play head: no tempo, not playing; the harness is the
    // standalone program.
    expectCall (page, "getHostInfo", "[]", "{\"valid\":false,\"playing\":false,\"bpm\":0,\"standalone\":true}");
}

// The order of the steps matters: 7001 is downloaded first and 7101 cached later, and both then
// serve as stored copies. The other ids are new where they appear, so that no earlier fetch can
// answer for them.
void EditorHarness::checkPlayAndSeek (PageDriver& page)
{
    report.section ("play and seek");
    auto& store = processor->getCloudStore();
    processor->stopPreview();
    expectJson (page, "the page listens afresh",
                "(window.__errors = [], window.__events = [], true)", "true");

    const auto state = [this] { return processor->getPreviewState(); };
    // Waits up to 30 seconds for this very sound; the id is compared because another one may still
    // be playing.
    const auto waitPlaying = [&] (const juce::String& id)
    {
        return HarnessDesktop::waitFor ([&] { return state().id == id && state().playing; }, 30000);
    };
    // Answers the count as JSON text, so it is compared with "0" and not with a number.
    const auto errorsFor = [&page] (const juce::String& id)
    {
        return page.evaluate ("window.__errors.filter(e => e.id === " + jsonText (id) + ").length").json;
    };

    // A downloaded sound plays from the library; a link given with it is ignored.
    const auto downloaded = downloadSound (page, "7001", "tone/2000", "tone7001.wav");
    report.check ("a sound is downloaded for the table", downloaded.isNotEmpty());
    expectCall (page, "play", "[\"7001\", \"https://elsewhere.example.net/x\"]", "\"playing\"");
    report.check ("the downloaded sound plays", state().id == "7001" && state().playing);
    report.check ("and its previewState follows the call",
                  page.waitUntil ("window.__events.some(e => e.id === '7001' && e.playing === true)"));

    // Links that are refused, or no text: "missing", and the preview that plays goes on.
    for (const auto* args : { "[\"7200\"]", "[\"7200\", \"https://evil.example.net/p.wav\"]", "[\"7200\", 5]",
                              "[\"7200\", \"http://objects.localhost/tone/500\"]" })
    {
        expectCall (page, "play", args, "\"missing\"");
        report.check (juce::String ("after play ") + args + " the downloaded sound still plays", state().id == "7001" && state().playing);
    }

    // Refused arguments: "error", nothing changes, and no state is pushed.
    page.roundTrips (3);
    // Counted after the round trips, so that events still on their way from the calls above are
    // not blamed on the refused ones below.
    const auto before = page.evaluate ("window.__events.length").json;

    // An id must be text made of digits, without a leading zero or blank.
    for (const auto* args : { "[]", "[7001]", "[\"07001\"]", "[\" 7001\"]", "[\"m\"]" })
        expectCall (page, "play", args, "\"error\"");

    for (const auto* args : { "[\"7001\"]", "[\"7001\", \"0.5\"]", "[\"7001\", true]", "[7001, 0.5]", "[]" })
        expectCall (page, "seek", args, "\"error\"");

    page.roundTrips (3);
    report.check ("refused arguments change nothing", state().id == "7001" && state().playing);
    expectJson (page, "and push no state", "window.__events.length", before);

    // "seek" clamps its fraction, on the sound that plays.
    const struct { const char* fraction; double expected; } seeks[] = { { "0.5", 0.5 }, { "1.5", 1.0 }, { "-1", 0.0 }, { "0.25", 0.25 } };

    for (const auto& row : seeks)
    {
        expectCall (page, "seek", juce::String ("[\"7001\", ") + row.fraction + "]", "\"playing\"");
        const auto s = state();
        report.check (juce::String ("seek ") + row.fraction + " moves to " + juce::String (row.expected) + " of the sound",
                      s.id == "7001" && std::abs (s.positionSeconds - row.expected * s.durationSeconds) < 0.01,
                      juce::String (s.positionSeconds) + " of " + juce::String (s.durationSeconds));
    }

    // An accepted link: the sound that played stops, the fetch starts, "loading".
    expectCall (page, "play", "[\"7101\", " + jsonText (testServer ("tone/1000")) + "]", "\"loading\"");
    // Checked before the wait below, during which the new sound may start.
    report.check ("the accepted link stops the sound that played", ! state().playing);
    report.check ("the fetched preview plays when it arrives", waitPlaying ("7101"));

    // Now cached: played from the cache without a link.
    processor->stopPreview();
    expectCall (page, "play", "[\"7101\"]", "\"playing\"");
    report.check ("the cached preview plays", state().id == "7101" && state().playing);

    // A cached preview whose fetch is in flight is no stored copy: without a link "missing";
    // with one "loading", and no second fetch starts (the second link would fail).
    store.requestPreview ("7101", testServer ("slowtone/1000/1500"));
    // If this fetch had already ended, the next call would find a stored copy and answer
    // "playing".
    report.check ("a fetch of the cached sound is in flight", store.isPreviewInFlight ("7101"));
    expectCall (page, "play", "[\"7101\"]", "\"missing\"");
    expectCall (page, "play", "[\"7101\", " + jsonText (testServer ("status/404")) + "]", "\"loading\"");
    report.check ("the sound arrives from the first fetch", waitPlaying ("7101"));
    page.roundTrips (3);
    report.check ("and no second fetch failed", errorsFor ("7101") == "0", errorsFor ("7101"));

    // "seek" on the pending sound moves where it starts.
    expectCall (page, "play", "[\"7300\", " + jsonText (testServer ("slowtone/2000/800")) + "]", "\"loading\"");
    expectCall (page, "seek", "[\"7300\", 0.5]", "\"loading\"");
    expectCall (page, "seek", "[\"7300\", 1.5, \"https://ignored.localhost/x\"]", "\"loading\"");
    // The last seek wins: 0.75 of this two-second sound is 1.5 seconds. The first seek would have
    // given 1.0 and the clamped second one 2.0.
    expectCall (page, "seek", "[\"7300\", 0.75]", "\"loading\"");
    report.check ("the pending sound plays when it arrives", waitPlaying ("7300"));
    report.check ("from where the last seek put it", std::abs (state().positionSeconds - 1.5) < 0.05,
                  juce::String (state().positionSeconds) + " of " + juce::String (state().durationSeconds));

    // Another sound with a stored copy while one is pending: it plays, the pending one is
    // forgotten and its fetch's end starts nothing.
    expectCall (page, "play", "[\"7400\", " + jsonText (testServer ("slowtone/1000/800")) + "]", "\"loading\"");
    expectCall (page, "play", "[\"7001\"]", "\"playing\"");
    // Only once the copy is stored could the old fetch wrongly start its sound, so the check must
    // not come sooner.
    HarnessDesktop::waitFor ([&] { return store.hasPlayableCopy ("7400"); });
    page.roundTrips (5);
    report.check ("the old fetch's end starts nothing", state().id == "7001" && errorsFor ("7400") == "0",
                  state().id + ", errors " + errorsFor ("7400"));

    // "seek" on a downloaded sound that is neither current nor pending starts it there.
    processor->stopPreview();
    // Makes 7101 the current sound, so that 7001 is neither current nor pending. Half of its two
    // seconds is the 1.0 expected below.
    expectCall (page, "play", "[\"7101\"]", "\"playing\"");
    expectCall (page, "seek", "[\"7001\", 0.5]", "\"playing\"");
    report.check ("seek starts a stored sound at its position",
                  state().id == "7001" && std::abs (state().positionSeconds - 1.0) < 0.01, juce::String (state().positionSeconds));

    // "stop" ends the preview and what is pending.
    expectCall (page, "play", "[\"7500\", " + jsonText (testServer ("slowtone/1000/800")) + "]", "\"loading\"");
    expectCall (page, "stop", "[]", "true");
    // Only the newest event counts, since earlier ones may still say loading; the length test
    // keeps the script from reading an entry of an empty list.
    report.check ("stop sends a state that is neither playing nor loading",
                  page.waitUntil ("window.__events.length > 0 && window.__events[window.__events.length - 1].playing === false"
                                  " && window.__events[window.__events.length - 1].loading === false"));
    // As above, the fetch gets time to end before its silence means anything.
    HarnessDesktop::waitFor ([&] { return store.hasPlayableCopy ("7500"); });
    page.roundTrips (5);
    report.check ("and the stopped fetch's end starts nothing", ! state().playing && errorsFor ("7500") == "0");
}

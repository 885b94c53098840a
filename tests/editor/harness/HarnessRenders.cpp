/*
 * Calls renderSound from page script and holds the JSON answers and the files on disk against
 * expected ones. The first check downloads the sounds and fills an empty Edited folder; the other
 * two render sound 9701 without downloading it, so they need that download done before them. Where
 * a test must act between request and render, a WorkPoolGate occupies the work thread, the script
 * sends the request without waiting for its answer, and the release lets the queued render run.
 */
#include "EditorHarness.h"
#include "HarnessDesktop.h"
#include "PageDriver.h"
#include "SecondEditor.h"
#include "store/CloudStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <sys/mount.h>

// Edit renders through the page's bridge: the real work pool, real files in the library's
// "Edited" folder, a real full disk.

namespace
{
juce::String jsonText (const juce::String& text) { return juce::JSON::toString (text, true); }

// Holds the store's one work thread until released, so that a test can act while renders wait.
class WorkPoolGate
{
public:
    // Waits for the job to be running, not just queued, so whatever is sent to the pool afterwards
    // waits behind it. The job's own wait is bounded, so it ends after a minute even without a
    // release.
    explicit WorkPoolGate (velmoranth::CloudStore& store)
    {
        // The job holds its own share of the state, because it can still be waking up after the
        // gate is destroyed.
        store.runInBackground ([state = state]
        {
            state->running = true;
            state->released.wait (60000);
        });
        HarnessDesktop::waitFor ([this] { return state->running.load(); });
    }

    ~WorkPoolGate() { release(); }
    void release() { state->released.signal(); }

private:
    struct State
    {
        std::atomic<bool> running { false };
        // Manual reset: once signalled it stays so, and the destructor's release after an explicit
        // one changes nothing.
        juce::WaitableEvent released { true };
    };

    std::shared_ptr<State> state = std::make_shared<State>();
};

// Lists folders and hidden files as well, so a leftover of either kind shows in the checks that
// count files or expect none.
juce::StringArray filesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());

    names.sort (false);
    return names;
}

int wavLength (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    return reader == nullptr ? -1 : (int) reader->lengthInSamples;
}

constexpr int tone1000 = 44100;
} // namespace

void EditorHarness::checkRenderRequests (PageDriver& page)
{
    report.section ("renderSound: requests, names and the Edited folder");
    auto& store = processor->getCloudStore();
    const auto kick = juce::File (downloadSound (page, "9701", "tone/1000", "Kick 01.wav"));
    const auto loop = juce::File (downloadSound (page, "9702", "tone/300", "Loop.take2.flac"));
    const auto gone = juce::File (downloadSound (page, "9703", "tone/300", "gone.wav"));
    // This sound was downloaded but its file is gone, and 9704 below has only a preview copy: both
    // must be answered with download_first.
    gone.deleteFile();
    store.requestPreview ("9704", "https://objects.localhost/tone/300");
    HarnessDesktop::waitFor ([&store] { return store.hasPlayableCopy ("9704"); });
    const auto edited = store.getLibraryFolder().getChildFile ("Edited");
    // The numbered names below hold only from an empty folder, and the refusals are checked by the
    // folder not coming back.
    edited.deleteRecursively();

    const auto badRequest = "{\"ok\":false,\"error\":\"bad_request\"}";
    const auto downloadFirst = "{\"ok\":false,\"error\":\"download_first\"}";
    // Malformed arguments give bad_request: an id that is not a string of digits, or edits that
    // are missing, null, a number or a string. Well-formed requests for a sound without a
    // downloaded file give download_first.
    const struct { const char* args; const char* answer; } refusals[] = {
        { "[]", badRequest }, { "[\"abc\", {}]", badRequest }, { "[\"9701\"]", badRequest },
        { "[\"9701\", 5]", badRequest }, { "[\"9701\", \"{}\"]", badRequest }, { "[9701, {}]", badRequest },
        { "[\"9701\", null]", badRequest }, { "[\"9799\", {}]", downloadFirst }, { "[\"9704\", {}]", downloadFirst },
        { "[\"9703\", {}]", downloadFirst },
    };

    for (const auto& row : refusals)
        expectCall (page, "renderSound", row.args, row.answer);

    report.check ("refused requests write nothing", ! edited.exists());

    // The answer's path and name for a render of Kick 01.wav.
    const auto answerFor = [&] (const juce::String& fileName)
    {
        const auto path = edited.getChildFile (fileName).getFullPathName();
        return "{\"ok\":true,\"path\":" + jsonText (path) + ",\"name\":" + jsonText (fileName) + "}";
    };

    // The rows depend on their order, as each name allows for the files already there: (rev), then
    // (rev)(2) and (rev)(3). A label that is missing, blank, not a string or made only of dropped
    // characters becomes "edit". A second "7" gives (8), because a number in brackets is counted
    // up. Of the 101-character label only the 59 before the slash stay (14 x 4 + 3). Start 0.5
    // leaves 22050 of 44100 samples, so the tempos in that row must not change the length; 13230
    // samples are 0.3 s at 44100.
    const struct { juce::String args; juce::String file; int length; } renders[] = {
        { "[\"9701\", {}, \"rev\"]", "Kick 01 (rev).wav", tone1000 },
        { "[\"9701\", {\"reverse\": true}, \"rev\"]", "Kick 01 (rev)(2).wav", tone1000 },
        { "[\"9701\", {\"start\": -5, \"end\": 99999}, \"rev\"]", "Kick 01 (rev)(3).wav", tone1000 },
        { "[\"9701\", {\"start\": 0.5, \"soundBpm\": \"120\", \"targetBpm\": 60, \"reverse\": 1}, \"half\"]", "Kick 01 (half).wav", 22050 },
        { "[\"9701\", [1, 2]]", "Kick 01 (edit).wav", tone1000 },
        { "[\"9701\", {}, \"120 BPM +2 st\"]", "Kick 01 (120 BPM +2 st).wav", tone1000 },
        { "[\"9701\", {}, \"a/b:c\"]", "Kick 01 (abc).wav", tone1000 },
        { "[\"9701\", {}, \"   \"]", "Kick 01 (edit)(2).wav", tone1000 },
        { "[\"9701\", {}, \"%%&&\"]", "Kick 01 (edit)(3).wav", tone1000 },
        { "[\"9701\", {}, 42]", "Kick 01 (edit)(4).wav", tone1000 },
        { "[\"9701\", {}, " + jsonText (juce::String::repeatedString ("abcd", 14) + "xyz/%" + juce::String::repeatedString ("Z", 40)) + "]",
          "Kick 01 (" + juce::String::repeatedString ("abcd", 14) + "xyz).wav", tone1000 },
        { "[\"9701\", {}, \"F# minor\"]", "Kick 01 (F minor).wav", tone1000 },
        { "[\"9701\", {}, \"7\"]", "Kick 01 (7).wav", tone1000 },
        { "[\"9701\", {}, \"7\"]", "Kick 01 (8).wav", tone1000 },
        { "[\"9702\", {\"fadeIn\": 0.1, \"normalize\": true}, \"rev\"]", "Loop.take2 (rev).wav", 13230 },
    };

    for (const auto& row : renders)
    {
        expectCall (page, "renderSound", row.args, answerFor (row.file));
        const auto file = edited.getChildFile (row.file);
        report.check ("  " + row.file + " is a WAV file of " + juce::String (row.length) + " samples",
                      wavLength (file) == row.length, juce::String (wavLength (file)));
    }

    expectCall (page, "renderSound", "[\"9701\", {\"start\": 1, \"end\": 0.5}]",
                "{\"ok\":false,\"error\":" + jsonText (juce::String::fromUTF8 ("Nothing left to save \xe2\x80\x94 check the start and end.")) + "}");
    report.check ("a cut that leaves nothing writes nothing", filesIn (edited).size() == (int) std::size (renders),
                  filesIn (edited).joinIntoString (" | "));

    const auto first = edited.getChildFile ("Kick 01 (rev).wav").getFullPathName();
    // revealFile answers true only for a library file.
    expectCall (page, "revealFile", "[" + jsonText (first) + "]", "true");

    // Queued behind a job that holds the work thread: the source goes before the render runs.
    {
        const auto doomed = juce::File (downloadSound (page, "9705", "tone/300", "doomed.wav"));
        WorkPoolGate gate (store);
        // The expression ends in true, so evaluate gets a plain value at once and the promise
        // stores its answer later.
        page.evaluate ("(window.__doomed = null, window.velmoranthPage.callNative('renderSound', '9705', {}).then(r => window.__doomed = r), true)");
        // Gives the request time to be accepted while the file still exists; deleted earlier, it
        // would be refused with download_first.
        page.roundTrips (5);
        doomed.deleteFile();
        gate.release();
        report.check ("a source removed after the request was accepted",
                      page.waitUntil ("window.__doomed !== null")
                          && page.evaluate ("window.__doomed").json == "{\"ok\":false,\"error\":\"Could not read the original file.\"}",
                      page.evaluate ("window.__doomed").json);
    }

    // Two requests at once: one after the other, in order, each with its own name.
    {
        WorkPoolGate gate (store);
        // Neither file exists while the gate is held, so the second name cannot come from a look
        // at the disk at request time. The answers are pushed as they arrive, so the array shows
        // their order too.
        page.evaluate ("(window.__both = [], ['a', 'b'].forEach(k => window.velmoranthPage.callNative('renderSound', '9702', {}, 'pair')"
                       ".then(r => window.__both.push([k, r.name]))), true)");
        page.roundTrips (5);
        gate.release();
        report.check ("two renders at once both answer, first the first, with two names",
                      page.waitUntil ("window.__both.length === 2")
                          && page.evaluate ("window.__both").json == "[[\"a\",\"Loop.take2 (pair).wav\"],[\"b\",\"Loop.take2 (pair)(2).wav\"]]",
                      page.evaluate ("window.__both").json);
    }
}

void EditorHarness::checkRenderAfterClose (PageDriver& page)
{
    report.section ("renderSound: the editor closes while a render runs");
    auto& store = processor->getCloudStore();
    const auto edited = store.getLibraryFolder().getChildFile ("Edited");
    const auto target = edited.getChildFile ("Kick 01 (closed).wav");

    SecondEditor other;

    if (! report.check ("a second editor opens its page", other.getBrowser() != nullptr))
        return;

    PageDriver otherPage (*other.getBrowser());

    if (! report.check ("its page loads", otherPage.waitUntil ("window.velmoranthPage.loaded === true", 90000)))
        return;

    {
        // The gate's destructor releases the pool at the end of this block, after the editor has
        // closed, so the render starts with its page already gone.
        WorkPoolGate gate (store);
        otherPage.evaluate ("(window.velmoranthPage.callNative('renderSound', '9701', {}, 'closed'), true)");
        otherPage.roundTrips (5);
        other.close();
    }

    report.check ("the render still writes its file", HarnessDesktop::waitFor ([&] { return target.existsAsFile(); }));
    // The file may be seen before its last samples are written, so its length is read a little
    // later.
    HarnessDesktop::pump (500);
    report.check ("the file is whole", wavLength (target) == tone1000, juce::String (wavLength (target)));
    // The answer had nowhere to go; this editor goes on answering.
    expectCall (page, "stopMidi", "[]", "true");
    window->toFront (false);
}

void EditorHarness::checkRenderToFullDisk (PageDriver& page)
{
    report.section ("renderSound: a full disk");
    auto& store = processor->getCloudStore();
    const auto previous = store.getLibraryFolder();
    const auto disk = home.getChildFile ("tiny-library");
    disk.createDirectory();

    // Even at two bytes a sample, 44100 samples need 88200 bytes against the 65536 of the mount,
    // so the write must fail part way.
    if (! report.check ("a 64 KiB tmpfs is mounted as the library folder",
                        ::mount ("tmpfs", disk.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64k") == 0
                            && store.setLibraryFolder (disk)))
        return;

    // One second of a mono tone is 132 KiB as 24-bit samples.
    const auto path = disk.getChildFile ("Edited").getChildFile ("Kick 01 (full).wav").getFullPathName();
    expectCall (page, "renderSound", "[\"9701\", {}, \"full\"]",
                "{\"ok\":false,\"error\":" + jsonText ("Could not save " + path) + "}");
    report.check ("and nothing is left behind", filesIn (disk.getChildFile ("Edited")).isEmpty(),
                  filesIn (disk.getChildFile ("Edited")).joinIntoString (" | "));

    // Moved back first, as an unmount is refused while the disk is in use.
    store.setLibraryFolder (previous);
    ::umount (disk.getFullPathName().toRawUTF8());
}

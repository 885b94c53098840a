/*
 * Drives the page's native calls for downloading, cancelling, listing, revealing and dragging
 * sounds, and compares their answers with the store, the disk, the opener's log and a drop target
 * program. The checks build on state left by earlier ones: sounds 8101 and 8108 come from the
 * argument rules, 8201 from the two editors, the 250 ids from 600000 on from the drag selection,
 * so their order matters. Download events gather in window.__downloads, which a check empties
 * before counting. Entries of another instance are written straight into downloads.json and become
 * known through getDownloads.
 */
#include "EditorHarness.h"
#include "HarnessDesktop.h"
#include "PageDriver.h"
#include "SecondEditor.h"
#include "core/VelmoranthProcessor.h"
#include "editor/LinuxFileDrag.h"
#include "editor/VelmoranthEditor.h"
#include "store/CloudStore.h"
#include "store/StoreFiles.h"

// Downloads, the download list, drags and reveals through the page's bridge.

namespace
{
// Gives the text quoted and escaped on one line, so that it can be pasted into an argument list or
// a script as a literal, whatever quotes or backslashes a path holds.
juce::String jsonText (const juce::String& text) { return juce::JSON::toString (text, true); }
juce::String testServer (const juce::String& route) { return "https://objects.localhost/" + route; }

juce::String idArray (const juce::StringArray& ids)
{
    juce::Array<juce::var> array;
    for (const auto& id : ids)
        array.add (id);
    return juce::JSON::toString (juce::var (array), true);
}

// What another instance of the program does when it has finished downloads: its files in the
// library and their entries in downloads.json, merged with what the file holds.
void saveAsAnotherInstance (const std::map<juce::String, juce::File>& files)
{
    // The file is read first and written back whole, so entries already in it survive. A missing
    // or unreadable file gives a value that is no object, and the two tests below then start from
    // empty objects.
    auto root = velmoranth::readJsonFile (velmoranth::downloadsFile());

    if (root.getDynamicObject() == nullptr)
        root = juce::var (new juce::DynamicObject());

    auto list = root["files"];

    if (list.getDynamicObject() == nullptr)
        list = juce::var (new juce::DynamicObject());

    for (const auto& [id, file] : files)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("RIFF " + id);
        list.getDynamicObject()->setProperty (id, file.getFullPathName());
    }

    root.getDynamicObject()->setProperty ("version", 1);
    // When the file had a list, this sets the same shared object again; when the list was made
    // above, this is what attaches it to the root, and without it the new entries would be lost.
    root.getDynamicObject()->setProperty ("files", list);
    velmoranth::downloadsFile().replaceWithText (juce::JSON::toString (root));
}
} // namespace

void EditorHarness::checkDownloadArguments (PageDriver& page)
{
    report.section ("download: argument rules");
    auto& store = processor->getCloudStore();
    // The array is replaced, so the counts further down, above all the one that expects exactly
    // two done events for 8101, start from zero here.
    expectJson (page, "the page listens to downloadState afresh", "(window.__downloads = [], true)", "true");

    const auto link = jsonText (testServer ("tone/200"));
    const auto chars = [] (int n) { return jsonText (juce::String::repeatedString ("p", n)); };

    // Each row has an id of its own, so a file or an event can be traced to one set of arguments.
    // The limits are tried on both sides: 400 characters pass and 401 are refused for the pack and
    // for the file name, while a sub-folder of 401 still passes. A null is accepted as the fifth
    // argument (8102) but refused as the fourth (8114), and an id given as a number is refused
    // (8111).
    const struct { juce::String id, args; bool accepted; } rows[] = {
        { "8101", "[\"8101\", " + link + ", \"Pack A\", \"a.wav\"]", true },
        { "8102", "[\"8102\", " + link + ", \"Pack A\", \"b.wav\", null]", true },
        { "8103", "[\"8103\", " + link + ", " + chars (400) + ", \"c.wav\"]", true },
        { "8104", "[\"8104\", " + link + ", " + chars (401) + ", \"d.wav\"]", false },
        { "8105", "[\"8105\", " + link + ", \"Pack A\", " + chars (401) + "]", false },
        { "8106", "[\"8106\", " + link + ", \"Pack A\", " + chars (400) + "]", true },
        { "8107", "[\"8107\", " + link + ", \"Pack A\", \"g.wav\", " + jsonText (juce::String::repeatedString ("q", 401)) + "]", true },
        { "8108", "[\"8108\", " + link + ", \"Pack A\", \"h.wav\", \"Kicks/Hard\"]", true },
        { "8109", "[\"8109\", \"https://evil.example.net/x.wav\", \"Pack A\", \"i.wav\"]", false },
        { "8110", "[\"8110\", \"http://objects.localhost/tone/200\", \"Pack A\", \"j.wav\"]", false },
        { "8111", "[8111, " + link + ", \"Pack A\", \"k.wav\"]", false },
        { "8112", "[\"8112\", " + link + ", \"Pack A\"]", false },
        { "8113", "[\"8113\", " + link + ", 5, \"m.wav\"]", false },
        { "8114", "[\"8114\", " + link + ", \"Pack A\", null]", false },
        { "8115", "[\"8115\", 7, \"Pack A\", \"o.wav\"]", false },
    };

    for (const auto& row : rows)
        expectCall (page, "download", row.args, row.accepted ? "true" : "false");

    report.check ("every accepted download is done",
                  HarnessDesktop::waitFor ([&store]
                  {
                      // These are the ids of the rows marked as accepted. A row added to the table
                      // as accepted has to be added here too, or its download is not waited for.
                      for (const auto* id : { "8101", "8102", "8103", "8106", "8107", "8108" })
                          if (store.getDownloadedFile (id) == juce::File())
                              return false;
                      return true;
                  }));
    // The check below expects a count of zero, which means something only after events already on
    // their way have had time to reach the page.
    page.roundTrips (5);

    juce::StringArray refused;
    for (const auto& row : rows)
        if (! row.accepted)
            refused.add (row.id);

    expectJson (page, "a refused download sends no event",
                "window.__downloads.filter(e => " + idArray (refused) + ".includes(e.id)).length", "0");

    const auto packFolder = store.getLibraryFolder().getChildFile ("Pack A");
    report.check ("four arguments put the file in the pack's folder", store.getDownloadedFile ("8101") == packFolder.getChildFile ("a.wav"),
                  store.getDownloadedFile ("8101").getFullPathName());
    report.check ("a fifth argument that is no text does the same", store.getDownloadedFile ("8102") == packFolder.getChildFile ("b.wav"),
                  store.getDownloadedFile ("8102").getFullPathName());
    report.check ("a sub-folder path goes below the pack's folder",
                  store.getDownloadedFile ("8108") == packFolder.getChildFile ("Kicks").getChildFile ("Hard").getChildFile ("h.wav"),
                  store.getDownloadedFile ("8108").getFullPathName());
    // The check asks just for a place somewhere below the pack's folder, so it does not depend on
    // where the long name is cut.
    report.check ("a sub-folder path of 401 characters is accepted, cut",
                  store.getDownloadedFile ("8107").isAChildOf (packFolder), store.getDownloadedFile ("8107").getFullPathName());

    // Asked again: a downloaded sound is done at once with progress 1.
    expectCall (page, "download", rows[0].args, "true");
    // Two done events are expected: one from the table's download of 8101 and one from this
    // repeated call. Emptying window.__downloads in between would leave one and fail the check.
    report.check ("a sound already downloaded answers true and is done again at once",
                  page.waitUntil ("window.__downloads.filter(e => e.id === '8101' && e.status === 'done' && e.progress === 1).length === 2"));
}

void EditorHarness::checkEventsToTwoEditors (PageDriver& page)
{
    report.section ("download events reach every editor of the process");
    SecondEditor other;

    if (! report.check ("a second editor opens its page", other.getBrowser() != nullptr))
        return;

    PageDriver otherPage (*other.getBrowser());

    if (report.check ("its page loads", otherPage.waitUntil ("window.velmoranthPage.loaded === true", 90000)))
    {
        // The second page has no listener yet, so it subscribes here, while the first page has one
        // and just empties its array. The callback looks up window.__downloads at each event, so
        // an array put in its place later is filled as well.
        const auto subscribe = "(window.__downloads = [], window.velmoranthPage.subscribe('downloadState', p => window.__downloads.push(p)), true)";
        otherPage.evaluate (subscribe);
        page.evaluate ("(window.__downloads = [], true)");

        expectCall (page, "download", "[\"8201\", " + jsonText (testServer ("drip/16384/20")) + ", \"Pack B\", \"x.wav\"]", "true");
        const auto done = "window.__downloads.some(e => e.id === '8201' && e.status === 'done')";
        const auto progress = "window.__downloads.some(e => e.id === '8201' && e.status === 'progress')";
        // The array keeps what has arrived, so waiting for done first loses nothing: the progress
        // events that came before it are still there to be found.
        report.check ("the editor that asked hears progress and done", page.waitUntil (done) && page.waitUntil (progress));
        report.check ("the other editor hears progress and done", otherPage.waitUntil (done) && otherPage.waitUntil (progress));
    }

    // Reached whether or not the second page loaded. The first window comes back to the front
    // because later checks press and drag in it with the real pointer, which acts on whatever
    // window lies on top.
    other.close();
    window->toFront (false);
}

void EditorHarness::checkDownloadList (PageDriver& page)
{
    report.section ("getDownloads reads the list again");
    auto& store = processor->getCloudStore();

    // This instance's own save comes 1.5 s after its last change; another instance's save merges.
    HarnessDesktop::waitFor ([] { return velmoranth::downloadsFile().loadFileAsString().contains ("8201"); }, 10000);
    const auto otherFile = store.getLibraryFolder().getChildFile ("Pack C").getChildFile ("other.wav");
    saveAsAnotherInstance ({ { "8301", otherFile } });

    // The file goes but its entry in downloads.json stays, so the list has to look at the disk to
    // leave the sound out. Sound 8102 is used up here; later checks use 8101, 8108 and 8201.
    store.getDownloadedFile ("8102").deleteFile();
    const auto ids = juce::JSON::parse (call (page, "getDownloads", "[]"));
    juce::StringArray listed;
    if (auto* array = ids.getArray())
        for (const auto& id : *array)
            listed.add (id.toString());

    report.check ("it includes a sound that another instance downloaded", listed.contains ("8301"), listed.joinIntoString (","));
    report.check ("it includes this instance's downloads", listed.contains ("8101") && listed.contains ("8201"));
    report.check ("it leaves out a sound whose file was deleted", ! listed.contains ("8102"));
}

void EditorHarness::checkCancelDownloads (PageDriver& page)
{
    report.section ("cancelDownloads");
    // With no download waiting the count is 0, the baseline for the 2 expected further down.
    expectCall (page, "cancelDownloads", "[]", "0");
    page.evaluate ("(window.__downloads = [], true)");

    // Three run on the pool's three threads, two wait.
    for (int i = 1; i <= 5; ++i)
        call (page, "download", "[\"840" + juce::String (i) + "\", " + jsonText (testServer ("drip/262144/10")) + ", \"Pack D\", \"s" + juce::String (i) + ".wav\"]");

    // A progress strictly between 0 and 1 shows a download that has begun and not ended. This wait
    // has to come before the cancel: a download among the first three that was still queued would
    // be cancelled too and raise the count above 2.
    report.check ("the first three are running",
                  page.waitUntil ("['8401','8402','8403'].every(id => window.__downloads.some(e => e.id === id && e.status === 'progress' && e.progress > 0 && e.progress < 1))"));
    // The answer counts the downloads taken out of the queue, here 8404 and 8405 of the five asked
    // for. The three running ones are not counted and must still reach done.
    expectCall (page, "cancelDownloads", "[]", "2");
    report.check ("the two waiting are cancelled",
                  page.waitUntil ("['8404','8405'].every(id => window.__downloads.some(e => e.id === id && e.status === 'cancelled'))"));
    report.check ("the running ones go on to done",
                  page.waitUntil ("['8401','8402','8403'].every(id => window.__downloads.some(e => e.id === id && e.status === 'done'))"));
    expectCall (page, "cancelDownloads", "[]", "0");
}

void EditorHarness::checkDragSelection (PageDriver& page)
{
    report.section ("the files a drag carries");
    auto& store = processor->getCloudStore();

    std::map<juce::String, juce::File> many;
    juce::StringArray ids;

    // Gives ids 600000 to 600249, each with a small file in the library. The check on drags out of
    // the page uses the same ids to try the limit of 200 files.
    for (int i = 0; i < 250; ++i)
    {
        const auto id = juce::String (600000 + i);
        ids.add (id);
        many[id] = store.getLibraryFolder().getChildFile ("Pack Many").getChildFile ("s" + id + ".wav");
    }

    saveAsAnotherInstance (many);
    // The answer is not needed: the call makes the store read downloads.json again, so that the
    // 250 new entries are known to it.
    call (page, "getDownloads", "[]");

    // Without the primary button held no drag can begin: false, as for nothing to drag (the drags
    // themselves are in the section on drags out of the page).
    for (const auto* args : { "[[\"8101\"]]", "[\"8101\"]", "[[\"9999\"]]", "[]" })
        expectCall (page, "startDragMany", args, "false");

    for (const auto* args : { "[\"8101\"]", "[\"9999\"]", "[8101]" })
        expectCall (page, "startDrag", args, "false");
}

void EditorHarness::checkPathRules (PageDriver& page)
{
    report.section ("revealFile, dragFile and reveal: which files");
    auto& store = processor->getCloudStore();
    const auto library = store.getLibraryFolder();
    const auto inside = store.getDownloadedFile ("8101");
    // The file lies beside the library folder and really exists, so when it is refused the reason
    // is its place and not its absence. The drags out of the page use it again for the same
    // purpose.
    const auto outsideFile = library.getParentDirectory().getChildFile ("outside.wav");
    outsideFile.replaceWithText ("RIFF");

    const auto opened = [this] { return HarnessDesktop::openedLines (openerLog, 0).size(); };

    // File names on Linux are case sensitive and may contain a backslash, so the upper-case and
    // the backslash row name files that do not exist. Of the two rows that leave a folder through
    // "..", the first ends at the existing outside.wav and is refused, the second comes back to
    // a.wav and is accepted.
    const struct { juce::String path; bool accepted; const char* what; } rows[] = {
        { inside.getFullPathName(), true, "a library file" },
        { "Edited/x.wav", false, "a relative path" },
        { inside.getFullPathName().toUpperCase(), false, "the path in other letter case (another name here)" },
        { inside.getFullPathName().replace ("/", "\\"), false, "the path with backslashes (another name here)" },
        { library.getFullPathName(), false, "the library folder itself" },
        { library.getFullPathName() + "/", false, "the library folder with a separator" },
        { library.getFullPathName() + "/../outside.wav", false, "a path out of the library through .." },
        { library.getFullPathName() + "/Pack A/../Pack A/a.wav", true, "a path through .. that stays inside" },
        { library.getFullPathName() + "/Pack A/missing.wav", false, "a missing file" },
        { "", false, "an empty path" },
    };

    for (const auto& row : rows)
    {
        // The log grows from row to row, so each row is judged by what it adds. With 1 line
        // before, an accepted row must make it 2 and the new line is lines[1]; a refused row must
        // leave it at 1.
        const auto before = opened();
        expectCall (page, "revealFile", "[" + jsonText (row.path) + "]", row.accepted ? "true" : "false");
        const auto lines = HarnessDesktop::openedLines (openerLog, before + (row.accepted ? 1 : 0));
        // Both accepted rows lead to the file of 8101, so the folder expected is the same for
        // both. An accepted row for a file in another folder would need an expected folder of its
        // own.
        report.check (juce::String ("revealFile with ") + row.what + (row.accepted ? " opens its folder" : " opens nothing"),
                      row.accepted ? lines.size() == before + 1 && lines[before] == inside.getParentDirectory().getFullPathName()
                                   : lines.size() == before,
                      lines.joinIntoString (" | "));
        // dragFile follows the same rule; its drag cannot start without a press of the program's own.
        expectCall (page, "dragFile", "[" + jsonText (row.path) + "]", "false");
    }

    expectCall (page, "revealFile", "[5]", "false");

    // Another library folder: files below the default one still count.
    const auto chosen = home.getChildFile ("Other Library");
    // From here getLibraryFolder answers with the chosen folder, while the store's earlier files
    // stay where they are. The default is set again at the end of this function because the drag
    // checks build their paths from it.
    report.check ("another library folder is set", store.setLibraryFolder (chosen));
    const auto inChosen = chosen.getChildFile ("Edited").getChildFile ("render.wav");
    inChosen.getParentDirectory().createDirectory();
    inChosen.replaceWithText ("RIFF");

    const struct { juce::File file; bool accepted; const char* what; } after[] = {
        { inside, true, "a file below the default folder" },
        { inChosen, true, "a file below the chosen folder" },
        { outsideFile, false, "a file outside both" },
    };

    for (const auto& row : after)
        expectCall (page, "revealFile", "[" + jsonText (row.file.getFullPathName()) + "]", row.accepted ? "true" : "false");

    // "reveal" takes a downloaded file wherever the list places it.
    saveAsAnotherInstance ({ { "8501", home.getChildFile ("Elsewhere").getChildFile ("far.wav") } });
    // Makes the store take up the entry just written to downloads.json; until then 8501 is as
    // unknown to it as 9999.
    call (page, "getDownloads", "[]");
    const auto before = opened();
    expectCall (page, "reveal", "[\"8501\"]", "true");
    const auto lines = HarnessDesktop::openedLines (openerLog, before + 1);
    report.check ("reveal shows a downloaded file outside both folders",
                  lines.size() == before + 1 && lines[before] == home.getChildFile ("Elsewhere").getFullPathName(), lines.joinIntoString (" | "));

    for (const auto* args : { "[\"9999\"]", "[8501]", "[]" })
        expectCall (page, "reveal", args, "false");

    // Without this, the drag checks would look for outside.wav and write render.wav next to and in
    // the other folder.
    store.setLibraryFolder (velmoranth::CloudStore::getDefaultLibraryFolder());
}

void EditorHarness::checkDragsOut (PageDriver& page, juce::Component& editor)
{
    report.section ("drags out of the page into another program");

    if (! report.check ("the drop target program is there", dropTarget.existsAsFile(), dropTarget.getFullPathName()))
        return;

    auto& store = processor->getCloudStore();
    const auto received = home.getChildFile ("dropped.txt");
    juce::ChildProcess target;
    // Serves twice: its four numbers tell the target where to put its window, and its centre,
    // (400, 910), is where each drag is released. It lies below the editor so that the two windows
    // do not cover each other.
    const juce::Rectangle<int> area (100, 820, 600, 180);

    // Stream flags of 0 leave the target's output uncaptured, so there is no pipe to drain; it
    // reports through the received file instead. The word "ready" in that file shows it is up
    // before the first drag begins.
    if (! report.check ("the drop target starts",
                        target.start (juce::StringArray { dropTarget.getFullPathName(), received.getFullPathName(),
                                                          juce::String (area.getX()), juce::String (area.getY()),
                                                          juce::String (area.getWidth()), juce::String (area.getHeight()) }, 0)
                            && HarnessDesktop::waitFor ([&] { return received.loadFileAsString().contains ("ready"); }, 20000)))
        return;

    // The page asks for the drag while the button is held in it, once the press has moved a few
    // pixels, as it does on every platform; the row starts no drag of the web view's own.
    page.evaluate ("(() => {"
                   " const row = document.createElement('div');"
                   " row.id = 'harness-native-row'; row.textContent = 'Press and drag';"
                   " row.style.cssText = 'position:fixed;left:40px;top:140px;width:240px;height:60px;background:#36a;color:#fff;z-index:9999;user-select:none;';"
                   " row.addEventListener('mousedown', e => { e.preventDefault(); window.__press = { x: e.clientX, y: e.clientY }; });"
                   " row.addEventListener('dragstart', e => e.preventDefault());"
                   " document.addEventListener('mousemove', e => {"
                   "   const p = window.__press;"
                   "   if (!p || !(e.buttons & 1) || window.__dragAnswer !== undefined || Math.hypot(e.clientX - p.x, e.clientY - p.y) < 4) return;"
                   "   window.__dragAnswer = null;"
                   "   window.velmoranthPage.callNative(window.__dragCall[0], ...window.__dragCall.slice(1)).then(v => { window.__dragAnswer = v; }); });"
                   " document.addEventListener('mouseup', () => { window.__press = null; });"
                   " document.body.appendChild(row); return true; })()");

    // An empty list of paths: the call must answer false and nothing may arrive.
    const auto nativeDrag = [&] (const juce::String& callJson, const juce::StringArray& expectedPaths, const juce::String& what)
    {
        received.replaceWithText ("");
        // Arms the listener for one more drag and names the call it will make: the first element
        // is the method, the others are its arguments.
        page.evaluate ("(window.__dragAnswer = undefined, window.__press = null, window.__dragCall = " + callJson + ", true)");

        // The row's place is asked from the page each time and added to the editor's place on the
        // screen. With the row at 40, 140 and the editor at 0, 0 the press lands on 100, 170, well
        // inside the 240 by 60 row.
        const auto rect = juce::JSON::parse (page.evaluate ("(r => [r.left, r.top])(document.getElementById('harness-native-row').getBoundingClientRect())").json);
        const auto origin = editor.getScreenPosition();
        const auto x = origin.x + (int) rect[0] + 60, y = origin.y + (int) rect[1] + 30;
        HarnessDesktop::dragWithPointer ({ x, y }, area.getCentre());

        if (expectedPaths.isEmpty())
        {
            // The comparison is strict, so a drag in which the page never asked (undefined) or got
            // no answer (null) does not pass as a refusal.
            report.check (what + ": the page's call answers false while the button is held",
                          page.waitUntil ("window.__dragAnswer === false", 5000), page.evaluate ("window.__dragAnswer").json);
            // Gives a drag that was started in spite of the refusal time to show up in the file
            // before the file is expected to be empty.
            HarnessDesktop::pump (1000);
            report.check (what + ": nothing reaches the other program", received.loadFileAsString().trim().isEmpty(),
                          received.loadFileAsString());
            return;
        }

        report.check (what + ": the page's call answers true while the button is held",
                      page.waitUntil ("window.__dragAnswer === true", 5000), page.evaluate ("window.__dragAnswer").json);
        HarnessDesktop::waitFor ([&] { return received.loadFileAsString().contains ("end"); }, 10000);
        auto lines = juce::StringArray::fromLines (received.loadFileAsString().trimEnd());

        // The target's report is compared as a whole: the action offered, one file URL for each
        // path in the order asked for, then the end line. A missing, doubled or reordered file
        // therefore fails the check.
        juce::StringArray expected { "actions copy" };
        for (const auto& path : expectedPaths)
            expected.add (juce::URL (juce::File (path)).toString (false));
        expected.add ("end");

        report.check (what + ": the other program receives the files, offered as a copy only", lines == expected,
                      "got " + lines.joinIntoString (" | ").substring (0, 600) + "; expected " + expected.joinIntoString (" | ").substring (0, 600));
        // The next drag begins after the native one is over; starting while it is still active
        // would mix the two.
        HarnessDesktop::waitFor ([] { return ! LinuxFileDrag::isActive(); }, 5000);
    };

    // The row in the page and the other program's window below the editor, as the drags find them.
    const auto picture = screenshot.getSiblingFile ("editor-harness-drag.png");
    picture.getParentDirectory().createDirectory(); // a fresh build folder has none yet
    HarnessDesktop::run ({ "import", "-window", "root", picture.getFullPathName() });
    report.check ("the drag's scene is saved as " + picture.getFullPathName(), picture.getSize() > 0);

    const auto pathOf = [&store] (const juce::String& id) { return store.getDownloadedFile (id).getFullPathName(); };
    nativeDrag ("[\"startDrag\", \"8101\"]", { pathOf ("8101") }, "startDrag");
    // The texts "x" and "9999" and the number 5 give no file and are passed over without spoiling
    // the rest. The files keep the order of the request, so 8201 comes before 8108.
    nativeDrag ("[\"startDragMany\", [\"x\", \"8101\", 5, \"8201\", \"9999\", \"8108\"]]",
                { pathOf ("8101"), pathOf ("8201"), pathOf ("8108") }, "startDragMany");

    // 250 downloaded ids behind elements that are skipped and do not count: the first 200 files.
    juce::StringArray many { "1", "2", "x" }, manyPaths;
    // The three leading elements have no files. If they counted towards the limit, the last file
    // would be that of 600196; the check expects 600000 to 600199, a full 200.
    for (int i = 0; i < 250; ++i)
    {
        many.add (juce::String (600000 + i));
        if (i < 200)
            manyPaths.add (pathOf (many[many.size() - 1]));
    }
    nativeDrag ("[\"startDragMany\", " + idArray (many) + "]", manyPaths, "startDragMany of 250 downloaded ids");
    // A repeated id is carried twice; nothing removes duplicates.
    nativeDrag ("[\"startDragMany\", [\"8101\", \"8101\"]]", { pathOf ("8101"), pathOf ("8101") }, "startDragMany of one id twice");
    nativeDrag ("[\"startDragMany\", [\"9999\", \"1\"]]", {}, "startDragMany of ids without files");
    nativeDrag ("[\"startDragMany\", \"8101\"]", {}, "startDragMany of one id text");
    nativeDrag ("[\"startDrag\", \"9999\"]", {}, "startDrag of a sound not downloaded");
    nativeDrag ("[\"dragFile\", " + jsonText (store.getLibraryFolder().getParentDirectory().getChildFile ("outside.wav").getFullPathName()) + "]", {}, "dragFile outside the library");

    // This file is in no download list: dragFile goes by the path alone, so lying below the
    // library folder is enough.
    const auto render = store.getLibraryFolder().getChildFile ("Edited").getChildFile ("render.wav");
    render.getParentDirectory().createDirectory();
    render.replaceWithText ("RIFF");
    nativeDrag ("[\"dragFile\", " + jsonText (render.getFullPathName()) + "]", { render.getFullPathName() }, "dragFile");

    // The listeners on the document stay, but the last drag left an answer that is no longer
    // undefined, so the mousemove listener does nothing more.
    page.evaluate ("(document.getElementById('harness-native-row').remove(), true)");
    target.kill();
}

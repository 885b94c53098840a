/*
 * Holds what the end-to-end runs are built on: helpers for scripts and WAV files, a drop target in
 * a child process, and a base class that ties editor, page and report together. The child process
 * talks back only through a text file, which is emptied before each use and then polled for the
 * words "ready" and "end". evaluate answers a missing editor with an error text and waitPage with
 * a failed check, while startDropTarget needs the editor open, as the target is placed below its
 * bounds.
 */
#include "HarnessRoadParts.h"
#include "HarnessAudio.h"
#include "HarnessDesktop.h"
#include "PageDriver.h"
#include "ShellEditor.h"
#include "editor/LinuxFileDrag.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <iostream>

namespace HarnessRoadParts
{
std::unique_ptr<VelmoranthProcessor> makeProcessor()
{
    // Read by the AudioProcessor constructor, so it has to be set before the processor is made.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto p = std::make_unique<VelmoranthProcessor>();
    p->prepareToPlay (HarnessAudio::sampleRate, 512);
    return p;
}

juce::String literal (const juce::String& text)
{
    return juce::JSON::toString (text, true);
}

juce::int64 wavLength (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // Ownership of the stream goes to the reader, or, if it cannot be opened, true has the format
    // delete it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    return reader != nullptr ? reader->lengthInSamples : 0;
}
juce::var at (const juce::var& array, int index)
{
    return array.isArray() && index < array.size() ? array[index] : juce::var();
}

juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}
} // namespace HarnessRoadParts

HarnessDropTarget::HarnessDropTarget (juce::File programFile, juce::File droppedFile)
    : program (std::move (programFile)), dropped (std::move (droppedFile))
{
}

HarnessDropTarget::~HarnessDropTarget()
{
    stop();
}

bool HarnessDropTarget::start (juce::Rectangle<int> editorArea, HarnessReport& report)
{
    if (process != nullptr)
        return true;

    if (! report.check ("the drop target program is there", program.existsAsFile(), program.getFullPathName()))
        return false;

    // Below the editor, where the drag ends.
    area = { 100, editorArea.getBottom() + 60, 600, 180 };
    // Emptied first, so that a "ready" left by an earlier run is not taken for this one's.
    dropped.replaceWithText ("");
    process = std::make_unique<juce::ChildProcess>();
    const bool started = process->start (juce::StringArray { program.getFullPathName(), dropped.getFullPathName(),
                                                             juce::String (area.getX()), juce::String (area.getY()),
                                                             juce::String (area.getWidth()), juce::String (area.getHeight()) }, 0)
                         && HarnessDesktop::waitFor ([&] { return dropped.loadFileAsString().contains ("ready"); }, 20000);

    if (! report.check ("the drop target starts in a process of its own", started))
    {
        process.reset();
        return false;
    }

    return true;
}

void HarnessDropTarget::stop()
{
    // Deleting a juce::ChildProcess leaves the process running, so it is killed first.
    if (process != nullptr)
        process->kill();

    process.reset();
}

juce::StringArray HarnessDropTarget::dragFrom (juce::Point<int> from, bool expectDrop, PageDriver& page)
{
    // Clears "ready" and the last drop, so the "end" waited for belongs to this drag.
    dropped.replaceWithText ("");
    HarnessDesktop::dragWithPointer (from, area.getCentre());

    if (expectDrop)
        HarnessDesktop::waitFor ([&] { return dropped.loadFileAsString().contains ("end"); }, 10000);
    else
        HarnessDesktop::pump (1500);

    // A drop seen by the target does not mean that the sending side has finished; this wait keeps
    // the next drag from starting inside this one.
    HarnessDesktop::waitFor ([] { return ! LinuxFileDrag::isActive(); }, 5000);
    page.roundTrips (2);
    return juce::StringArray::fromLines (dropped.loadFileAsString().trimEnd());
}

// dropTarget is built from home, so home has to stay declared before it.
HarnessRoad::HarnessRoad (juce::File homeFolder, juce::File artefactFolder, ShellCatalogue c, juce::File dropTargetProgram, juce::String prefix)
    : home (std::move (homeFolder)), artefacts (std::move (artefactFolder)), dropTarget (std::move (dropTargetProgram), home.getChildFile ("dropped.txt")),
      catalogue (std::move (c)), shotPrefix (std::move (prefix))
{
}

// Editor and audio go before the processor, which is destroyed afterwards with the members.
HarnessRoad::~HarnessRoad()
{
    dropTarget.stop();
    editor.reset();
    audio.reset();
}

juce::String HarnessRoad::evaluate (const juce::String& script)
{
    return editor != nullptr ? editor->evaluate (script) : juce::String ("error: no editor");
}

// detail is a script, run only on failure, whose result goes in front of the page's description.
bool HarnessRoad::waitPage (const juce::String& condition, const juce::String& what, int timeoutMs, const juce::String& detail)
{
    const bool reached = editor != nullptr && editor->page().waitUntil (condition, timeoutMs);
    return report.check (what, reached, reached ? juce::String() : (detail.isNotEmpty() ? evaluate (detail) + "; " : juce::String()) + describePage());
}

juce::String HarnessRoad::describePage()
{
    if (editor == nullptr)
        return "no editor";

    // evaluate returns JSON here, so the text is parsed to take off its quotes and escapes.
    return "state \"" + editor->shellState() + "\", page: "
         + juce::JSON::fromString (evaluate ("document.body.innerText.replace(/\\s+/g, ' ').slice(0, 600)")).toString();
}

juce::String HarnessRoad::rowOf (const juce::String& id) const
{
    return "[data-role=sound-list] [data-role=sound-row][data-sound-id=\"" + id + "\"]";
}

void HarnessRoad::removeOldShots()
{
    // Only this run's pictures are left to look at.
    for (const auto& old : artefacts.findChildFiles (juce::File::findFiles, false, shotPrefix + "-*.png"))
        old.deleteFile();
}

void HarnessRoad::shots (const juce::String& name)
{
    if (editor == nullptr)
        return;

    const auto started = juce::Time::getMillisecondCounter();
    const struct { int width, height; } sizes[] = { { 860, 560 }, { 7680, 4320 } };
    // Counted once a call, so both sizes share a number: a first call with the name "list" gives
    // prefix-01-list-860x560.png and prefix-01-list-7680x4320.png.
    ++shotCount;

    for (const auto& size : sizes)
    {
        const auto file = artefacts.getChildFile (shotPrefix + "-" + juce::String (shotCount).paddedLeft ('0', 2) + "-" + name + "-"
                                                  + juce::String (size.width) + "x" + juce::String (size.height) + ".png");
        const bool sized = editor->resize (size.width, size.height);
        editor->page().roundTrips (4);
        report.check ("screenshot " + file.getFileName(), sized && editor->screenshot (file), sized ? "" : "the page did not take the size");
    }

    editor->resize (1200, 760);
    editor->page().roundTrips (3);
    std::cout << "        (screenshots took " << (juce::Time::getMillisecondCounter() - started) << " ms)" << std::endl;
}

void HarnessRoad::section (const juce::String& title)
{
    // The time so far, so that a slow step shows in the log.
    if (startedAt == 0)
        startedAt = juce::Time::getMillisecondCounter();

    // The first section starts the clock and so reads 0.0; a startedAt of 0 means not started.
    std::cout << "        (at " << juce::String ((juce::Time::getMillisecondCounter() - startedAt) / 1000.0, 1) << " s)" << std::endl;
    report.section (title);
}

bool HarnessRoad::startDropTarget()
{
    return dropTarget.start (editor->screenBounds(), report);
}

void HarnessRoad::stopDropTarget()
{
    dropTarget.stop();
}

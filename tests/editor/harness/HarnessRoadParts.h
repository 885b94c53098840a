#pragma once

#include "HarnessAudio.h"
#include "HarnessReport.h"
#include "ShellCatalogue.h"
#include "core/VelmoranthProcessor.h"

#include <juce_gui_extra/juce_gui_extra.h>
#include <memory>

class PageDriver;
class ShellEditor;

// What the end-to-end roads share: the program they drive, the texts they put into page scripts,
// the WAV files they check and the drop target they drag into.
namespace HarnessRoadParts
{
// A standalone processor prepared at the harness's audio rate.
std::unique_ptr<VelmoranthProcessor> makeProcessor();

// A text as a script literal.
juce::String literal (const juce::String& text);

// A WAV file that JUCE's reader opens: its length in samples, or 0.
juce::int64 wavLength (const juce::File& file);

// An element of an array, or nothing (a var's [] is only for arrays).
juce::var at (const juce::var& array, int index);

juce::String utf8 (const char* text);
} // namespace HarnessRoadParts

// The drop target (velmoranth_drop_target) in a process of its own below the editor; it writes
// what was dropped on it, a line each, into a file.
class HarnessDropTarget final
{
public:
    HarnessDropTarget (juce::File program, juce::File droppedFile);
    ~HarnessDropTarget();

    // Started once; true while it runs.
    bool start (juce::Rectangle<int> editorArea, HarnessReport& report);
    void stop();

    // The pointer dragged from a screen point onto the target; the lines it received ("actions …",
    // the URIs, "end"), or none. Without a drop expected it waits a while instead.
    juce::StringArray dragFrom (juce::Point<int> from, bool expectDrop, PageDriver& page);

private:
    juce::File program, dropped;
    std::unique_ptr<juce::ChildProcess> process;
    juce::Rectangle<int> area;
};

// What each road is made of: the program, its editor and page, the report, the screenshots and
// the drop target, with the page helpers every road uses.
// Threading: message thread; its waits run the message loop.
class HarnessRoad
{
protected:
    HarnessRoad (juce::File homeFolder, juce::File artefactFolder, ShellCatalogue catalogue, juce::File dropTargetProgram, juce::String shotPrefix);
    ~HarnessRoad();

    juce::String evaluate (const juce::String& script);
    bool waitPage (const juce::String& condition, const juce::String& what, int timeoutMs = 20000, const juce::String& detail = {});
    juce::String describePage();
    juce::String rowOf (const juce::String& id) const;
    // The editor at its smallest and largest size, then back to the size the road is driven at.
    void shots (const juce::String& name);
    void removeOldShots();
    void section (const juce::String& title);
    bool startDropTarget();
    void stopDropTarget();

    juce::File home, artefacts;
    HarnessDropTarget dropTarget;
    ShellCatalogue catalogue;
    HarnessReport report;
    std::unique_ptr<VelmoranthProcessor> program;
    std::unique_ptr<HarnessAudio> audio;
    std::unique_ptr<ShellEditor> editor;

private:
    juce::String shotPrefix;
    int shotCount = 0;
    juce::uint32 startedAt = 0;
};

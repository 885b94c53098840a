#include "HarnessRoadParts.h"
#include "HarnessAudio.h"
#include "HarnessDesktop.h"
#include "PageDriver.h"
#include "editor/LinuxFileDrag.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace HarnessRoadParts
{
std::unique_ptr<VelmoranthProcessor> makeProcessor()
{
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
    if (process != nullptr)
        process->kill();

    process.reset();
}

juce::StringArray HarnessDropTarget::dragFrom (juce::Point<int> from, bool expectDrop, PageDriver& page)
{
    dropped.replaceWithText ("");
    HarnessDesktop::dragWithPointer (from, area.getCentre());

    if (expectDrop)
        HarnessDesktop::waitFor ([&] { return dropped.loadFileAsString().contains ("end"); }, 10000);
    else
        HarnessDesktop::pump (1500);

    HarnessDesktop::waitFor ([] { return ! LinuxFileDrag::isActive(); }, 5000);
    page.roundTrips (2);
    return juce::StringArray::fromLines (dropped.loadFileAsString().trimEnd());
}

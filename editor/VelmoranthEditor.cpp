#include "editor/VelmoranthEditor.h"
#include "editor/BridgeArguments.h"
#include "editor/EditorRules.h"

VelmoranthEditor::VelmoranthEditor (VelmoranthProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p)
{
    // Read before the limits are set: setting them resizes the editor, and every resize writes
    // the size back to the processor.
    const auto [savedWidth, savedHeight] = processorRef.getEditorSize();

    setResizable (true, true);
    setResizeLimits (EditorRules::minWidth, EditorRules::minHeight, EditorRules::maxWidth, EditorRules::maxHeight);

    const auto size = EditorRules::initialSize (savedWidth, savedHeight);
    setSize (size.x, size.y);

    const auto root = resourceRoot();
    browser = std::make_unique<Browser> (createBrowserOptions(), root);
    addAndMakeVisible (*browser);
    browser->goToURL (root);
    browser->setBounds (0, 0, getWidth(), getHeight());

    if (EditorRules::isStorableSize (getWidth(), getHeight()))
        processorRef.setEditorSize (getWidth(), getHeight());

    processorRef.getCloudStore().addListener (this);
    startTimer (EditorRules::timerPeriodMs);
}

VelmoranthEditor::~VelmoranthEditor()
{
    stopTimer();
    processorRef.getCloudStore().removeListener (this);
    browser.reset();
    // A folder choice still open is dropped with its chooser; its call never completes.
    fileChooser.reset();
}

juce::String VelmoranthEditor::resourceRoot()
{
    return juce::WebBrowserComponent::getResourceProviderRoot();
}

//==============================================================================
void VelmoranthEditor::parentHierarchyChanged()
{
    if (titleBarConfigured || processorRef.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;

    // Inside a host the window is the host's and is never touched.
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (parent))
        {
            titleBarConfigured = true;

            // Set up once the window has taken its size and place: made resizable while it is
            // still being built, it lays its content out at its first, tiny size and is centred
            // for that size, so that the editor opens half off the screen.
            juce::MessageManager::callAsync ([safeWindow = juce::Component::SafePointer<juce::DocumentWindow> (window)]
            {
                if (safeWindow != nullptr)
                {
                    safeWindow->setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, false);
                    safeWindow->setResizable (true, false);
                }
            });
            return;
        }
    }
}

void VelmoranthEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff121417));
}

void VelmoranthEditor::resized()
{
    if (browser != nullptr)
        browser->setBounds (0, 0, getWidth(), getHeight());

    if (EditorRules::isStorableSize (getWidth(), getHeight()))
        processorRef.setEditorSize (getWidth(), getHeight());
}

//==============================================================================
void VelmoranthEditor::timerCallback()
{
    if (browser == nullptr)
        return;

    auto state = processorRef.getPreviewState();
    const bool loading = pendingPreview.has_value();

    if (loading)
    {
        state.id = pendingPreview->id;
        state.playing = false;
        state.positionSeconds = 0.0;
        state.durationSeconds = 0.0;
        state.bpm = 0.0;
    }

    auto signature = EditorRules::previewSignature (state, loading);

    if (signature == lastPreviewSignature)
        return;

    // Recorded before the event goes out: a state the page misses is not sent again.
    lastPreviewSignature = std::move (signature);
    sendPreviewState (state, loading);
}

void VelmoranthEditor::sendPreviewState (const PreviewState& state, bool loading)
{
    browser->emitEventIfBrowserIsVisible ("previewState", makeObject ({ { "id", state.id },
                                                                        { "playing", state.playing },
                                                                        { "loading", loading },
                                                                        { "position", state.positionSeconds },
                                                                        { "length", state.durationSeconds },
                                                                        { "bpm", state.bpm } }));
}

void VelmoranthEditor::sendDownloadState (const juce::String& id, const juce::String& status, double progress,
                                          const juce::String& message)
{
    if (browser != nullptr)
        browser->emitEventIfBrowserIsVisible ("downloadState", makeObject ({ { "id", id },
                                                                             { "status", status },
                                                                             { "progress", progress },
                                                                             { "message", message } }));
}

void VelmoranthEditor::previewReady (const juce::String& id, bool ok)
{
    if (! pendingPreview.has_value() || pendingPreview->id != id)
        return;

    const auto position = pendingPreview->position;
    pendingPreview.reset();

    if (! ok || ! playStoredSound (id, position))
        sendPreviewError (id);

    timerCallback();
}

void VelmoranthEditor::downloadChanged (const velmoranth::DownloadEvent& event)
{
    sendDownloadState (event.id, event.status, event.progress, event.message);
}

void VelmoranthEditor::sendPreviewError (const juce::String& id)
{
    if (browser != nullptr)
        browser->emitEventIfBrowserIsVisible ("previewError", makeObject ({ { "id", id } }));
}

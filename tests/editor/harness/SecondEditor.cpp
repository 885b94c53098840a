/*
 * Builds processor, editor and window in that order and takes the editor and window down again in
 * close(), which the destructor repeats without effect.
 */
#include "SecondEditor.h"
#include "editor/VelmoranthEditor.h"

SecondEditor::SecondEditor()
{
    // Must precede the construction, as JUCE applies it to the next processor created.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    processor = std::make_unique<VelmoranthProcessor>();
    editor.reset (processor->createEditor());
    window = std::make_unique<EditorHarness::Window> ("second", juce::DocumentWindow::closeButton);
    window->setContentNonOwned (editor.get(), true);
    window->setTopLeftPosition (40, 40);
    window->setVisible (true);

    for (auto* child : editor->getChildren())
        if (auto* b = dynamic_cast<juce::WebBrowserComponent*> (child))
            browser = b;
}

SecondEditor::~SecondEditor()
{
    close();
}

VelmoranthEditor* SecondEditor::getEditor() const
{
    return dynamic_cast<VelmoranthEditor*> (editor.get());
}

void SecondEditor::close()
{
    // The browser belongs to the editor, so the pointer is dropped first. The window does not own
    // its content and must let go before the editor is freed.
    browser = nullptr;

    if (window != nullptr)
    {
        window->setVisible (false);
        window->clearContentComponent();
    }

    editor.reset();
    window.reset();
}

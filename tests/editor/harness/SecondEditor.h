#pragma once

#include "EditorHarness.h"

// A second plug-in instance of the process with its editor open in a host's window, as a host
// opens it. close() is the host closing that window: the editor goes, the processor and the
// store stay.
// Threading: message thread.
class SecondEditor final
{
public:
    SecondEditor();
    ~SecondEditor();

    VelmoranthProcessor& getProcessor() { return *processor; }
    VelmoranthEditor* getEditor() const;
    juce::WebBrowserComponent* getBrowser() const { return browser; } // nullptr when the editor holds none

    void close();

private:
    std::unique_ptr<VelmoranthProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<EditorHarness::Window> window;
    juce::WebBrowserComponent* browser = nullptr;
};

#pragma once

#include "EditorHarness.h"
#include "PageDriver.h"

// An editor of a processor open in a window at the screen's corner, its page loaded, and what a
// user does to it: clicks and typing with real X input (xdotool), as the web view's own handling
// of focus, typing and form submission must take part. Closing it is the host closing the
// window: the processor (with its cache and window place) stays.
// Threading: message thread; every wait runs the message loop.
class ShellEditor final
{
public:
    explicit ShellEditor (VelmoranthProcessor& processor);
    ~ShellEditor();

    bool isLoaded() const noexcept { return loaded; }
    PageDriver& page() { return *driver; }

    // The kind that the shell's root element shows ("" when there is none).
    juce::String shellState();
    bool waitForState (const juce::String& kind, int timeoutMs = 30000);
    juce::String text (const juce::String& selector);   // textContent, trimmed; "<none>" when missing
    bool exists (const juce::String& selector);
    juce::String evaluate (const juce::String& script); // JSON text of the value, or "error: ..."

    // A left click in the middle of the element; false when it is not on screen.
    bool click (const juce::String& selector);
    // Clicks into the field, empties it and types the text; answers the field's value after.
    juce::String typeInto (const juce::String& selector, const juce::String& textToType);
    void pressKey (const juce::String& key);

    // The editor's part of the screen as a PNG file.
    bool screenshot (const juce::File& file);

    // The editor resized as a user drags its corner; true once the page has the new size.
    bool resize (int width, int height);
    juce::Rectangle<int> screenBounds() const;

    // The point at fractions of the element's box on the screen (scrolled into view first);
    // false in found when it is not on screen.
    juce::Point<int> screenPoint (const juce::String& selector, bool& found, double fx = 0.5, double fy = 0.5);

private:

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<EditorHarness::Window> window;
    std::unique_ptr<PageDriver> driver;
    bool loaded = false;
};

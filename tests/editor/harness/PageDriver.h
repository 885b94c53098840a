#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

// Drives the page in a web view as a script of the page would: evaluates scripts, waits for
// conditions and settles promises made through the page's own bridge.
// Threading: message thread. Its waits run JUCE's message loop, so the web view, the editor's
// timer and its native functions go on working while a check waits.
class PageDriver final
{
public:
    explicit PageDriver (juce::WebBrowserComponent& browser);

    struct Outcome
    {
        bool ok = false;    // the script ran (or the promise settled) without an exception
        juce::String json;  // the value as JSON text, when ok
        juce::String error; // the exception or the reason for giving up
    };

    // Evaluates a script; its value must be one that JSON can carry.
    Outcome evaluate (const juce::String& script, int timeoutMs = 20000);

    // Evaluates an expression whose value may be a promise, and waits until it settles.
    Outcome settle (const juce::String& expression, int timeoutMs = 20000);

    // Calls a native function through the page's bridge, with its arguments as a JSON array.
    Outcome callNative (const juce::String& name, const juce::String& argumentsJson, int timeoutMs = 20000);

    // Evaluates the condition until it is true; false when the time runs out first.
    bool waitUntil (const juce::String& condition, int timeoutMs = 30000);

    // Runs the message loop for a number of round trips to the page.
    void roundTrips (int count);

private:
    juce::WebBrowserComponent& browser;
    int nextSlot = 0;
};

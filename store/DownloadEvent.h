#pragma once

#include <juce_core/juce_core.h>

namespace velmoranth
{

// One report about a download, passed by constant reference to the store's listeners; a listener
// copies what it keeps.
struct DownloadEvent
{
    juce::String id;
    juce::String status;   // "progress", "done", "error" or "cancelled"
    double progress = 0.0; // 0 to 1 while running, -1 when the server gives no total size
    juce::String message;  // the error text of an "error" event
};

} // namespace velmoranth

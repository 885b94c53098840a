#pragma once

#include "editor/ResourcePath.h"

#include <juce_gui_extra/juce_gui_extra.h>
#include <mutex>
#include <optional>

// Serves the page's files from the front-end archive compiled into the program, read where it
// lies in memory: never copied whole, never written.
// Threading: any thread; one mutex serialises every lookup and read of the one archive stream.
class EmbeddedWebArchive final
{
public:
    // Over the archive embedded in the program.
    EmbeddedWebArchive();
    // Over other bytes, which must outlive the archive.
    EmbeddedWebArchive (const void* data, size_t size);

    // The entry named by a request path, inflated whole, with its MIME type; empty when the path
    // is refused or names no entry.
    std::optional<juce::WebBrowserComponent::Resource> getResource (const juce::String& path);

    int getNumEntries() const;

private:
    std::mutex mutex;
    juce::MemoryInputStream stream;
    juce::ZipFile zip; // declared after the stream, so it goes first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedWebArchive)
};

#pragma once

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

// The archive entry name for a request path ("index.html" for the root), or empty when the path
// is refused: after URL-decoding it holds "..", a backslash or ":".
juce::String sanitiseResourcePath (const juce::String& path);

// The MIME type for an entry name, by its extension in any letter case;
// "application/octet-stream" for an extension without a row.
juce::String mimeTypeForPath (const juce::String& name);

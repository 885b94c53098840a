/*
 * Looks up a request path in the in-memory zip and returns the inflated bytes with their MIME
 * type.
 */
#include "editor/EmbeddedWebArchive.h"

#include <WebUiData.h>

EmbeddedWebArchive::EmbeddedWebArchive()
    : EmbeddedWebArchive (WebUiData::webui_zip, (size_t) WebUiData::webui_zipSize)
{
}

// The false tells the stream not to copy the data. The zip reads through that stream, so the
// stream must be constructed first.
EmbeddedWebArchive::EmbeddedWebArchive (const void* data, size_t size)
    : stream (data, size, false),
      zip (stream)
{
}

int EmbeddedWebArchive::getNumEntries() const
{
    return zip.getNumEntries();
}

std::optional<juce::WebBrowserComponent::Resource> EmbeddedWebArchive::getResource (const juce::String& path)
{
    const auto name = sanitiseResourcePath (path);

    if (name.isEmpty())
        return std::nullopt;

    // Held until the function returns, since the entry's stream still reads from the shared
    // archive stream while it inflates.
    const std::scoped_lock lock (mutex);
    const auto index = zip.getIndexOfFileName (name); // exact, case-sensitive
    const std::unique_ptr<juce::InputStream> entryStream (index >= 0 ? zip.createStreamForEntry (index) : nullptr);

    if (entryStream == nullptr)
        return std::nullopt;

    juce::MemoryBlock bytes;
    entryStream->readIntoMemoryBlock (bytes);

    const auto* begin = static_cast<const std::byte*> (bytes.getData());
    return juce::WebBrowserComponent::Resource { std::vector<std::byte> (begin, begin + bytes.getSize()),
                                                 mimeTypeForPath (name) };
}

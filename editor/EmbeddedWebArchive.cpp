#include "editor/EmbeddedWebArchive.h"

#include <WebUiData.h>
#include <map>

EmbeddedWebArchive::EmbeddedWebArchive()
    : EmbeddedWebArchive (WebUiData::webui_zip, (size_t) WebUiData::webui_zipSize)
{
}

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

juce::String sanitiseResourcePath (const juce::String& path)
{
    const auto withoutQuery = path.upToFirstOccurrenceOf ("?", false, false);
    const auto withoutFragment = withoutQuery.upToFirstOccurrenceOf ("#", false, false);
    const auto decoded = juce::URL::removeEscapeChars (withoutFragment.trimCharactersAtStart ("/"));

    if (decoded.isEmpty())
        return "index.html";

    // Tested after decoding, so the percent-encoded forms are refused as well.
    if (decoded.contains ("..") || decoded.containsChar ('\\') || decoded.containsChar (':'))
        return {};

    return decoded;
}

juce::String mimeTypeForPath (const juce::String& name)
{
    static const std::map<juce::String, juce::String> types {
        { "html", "text/html" },
        { "htm", "text/html" },
        { "js", "text/javascript" },
        { "mjs", "text/javascript" },
        { "css", "text/css" },
        { "json", "application/json" },
        { "map", "application/json" },
        { "svg", "image/svg+xml" },
        { "png", "image/png" },
        { "jpg", "image/jpeg" },
        { "jpeg", "image/jpeg" },
        { "webp", "image/webp" },
        { "ico", "image/vnd.microsoft.icon" },
        { "woff", "font/woff" },
        { "woff2", "font/woff2" },
        { "ttf", "font/ttf" },
        { "wasm", "application/wasm" },
        { "txt", "text/plain" },
    };

    const auto extension = name.fromLastOccurrenceOf (".", false, false).toLowerCase();
    const auto row = types.find (extension);
    return row != types.end() ? row->second : juce::String ("application/octet-stream");
}

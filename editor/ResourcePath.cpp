/*
 * Reduces a request path to an archive entry name, then picks the MIME type from that name's
 * extension. An empty name means refusal, so callers have to test for it before looking up an
 * entry.
 */
#include "editor/ResourcePath.h"

#include <map>

juce::String sanitiseResourcePath (const juce::String& path)
{
    // Cut before decoding, so an encoded "%3F" or "%23" stays part of the name:
    // "/js/app.js?v=2#top" gives "js/app.js".
    const auto withoutQuery = path.upToFirstOccurrenceOf ("?", false, false);
    const auto withoutFragment = withoutQuery.upToFirstOccurrenceOf ("#", false, false);
    const auto decoded = juce::URL::removeEscapeChars (withoutFragment.trimCharactersAtStart ("/"));

    // The root must not come back empty, which would read as a refusal.
    if (decoded.isEmpty())
        return "index.html";

    // Tested after decoding, so the percent-encoded forms are refused as well.
    if (decoded.contains ("..") || decoded.containsChar ('\\') || decoded.containsChar (':'))
        return {};

    return decoded;
}

juce::String mimeTypeForPath (const juce::String& name)
{
    // Keys are lower-case because the extension is lowered before the lookup.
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

    // "app.min.JS" gives "js"; a name without a dot is looked up whole.
    const auto extension = name.fromLastOccurrenceOf (".", false, false).toLowerCase();
    const auto row = types.find (extension);
    return row != types.end() ? row->second : juce::String ("application/octet-stream");
}

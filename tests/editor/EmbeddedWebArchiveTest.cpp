/*
 * Checks how a request from the web page becomes a file out of a ZIP archive held in memory. The
 * first tests cover the two steps separately: turning a request path into an entry name, and
 * choosing a MIME type from that name. The later ones run whole requests through getResource,
 * first on a small archive built here, then on bytes that are no archive, and last on the archive
 * built into the program. That last test depends on the real page, so a change in how the page
 * names its script or style sheet can break it.
 */
#include "editor/EmbeddedWebArchive.h"

#include <gtest/gtest.h>

namespace
{
// A real ZIP archive, deflated, built in memory from {name, text} entries.
juce::MemoryBlock makeArchive (std::initializer_list<std::pair<const char*, const char*>> entries)
{
    // The builder owns the streams given to it and reads them only in writeToStream. Each stream
    // keeps its own copy of the text, and strlen leaves the closing zero out of the entry.
    juce::ZipFile::Builder builder;

    for (const auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (text, strlen (text), true), 9, name, juce::Time());

    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    builder.writeToStream (out, nullptr);
    // The stream grows its block ahead of need; flushing trims it to the bytes written. Without
    // this the returned block could carry spare bytes after the end of the archive.
    out.flush();
    return bytes;
}

// The data has no closing zero, so the size has to be passed along.
juce::String textOf (const juce::WebBrowserComponent::Resource& resource)
{
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (resource.data.data()), (int) resource.data.size());
}
} // namespace

TEST (SanitiseResourcePath, MapsRequestPathsToEntryNames)
{
    // An empty result means refused, while an empty path means index.html. The query or fragment
    // is cut before escapes are decoded, so /a%3Fb keeps its question mark and becomes a?b. The
    // checks for two dots, backslash and colon apply to the decoded text, which is why
    // /%2e%2e/index.html fails like its plain form. Two dots are refused anywhere, even inside a
    // name such as a..b.
    const struct { const char* path; const char* name; } rows[] = {
        { "/", "index.html" },
        { "", "index.html" },
        { "///", "index.html" },
        { "/?t=1", "index.html" },
        { "/#top", "index.html" },
        { "/index.html", "index.html" },
        { "/assets/index-abc.js", "assets/index-abc.js" },
        { "/assets/index-abc.js?v=2", "assets/index-abc.js" },
        { "/assets/index-abc.js#x?y", "assets/index-abc.js" },
        { "//assets/a.css", "assets/a.css" },
        { "/my+file.txt", "my file.txt" },
        { "/my%20file.txt", "my file.txt" },
        { "/caf%C3%A9.txt", "caf\xc3\xa9.txt" },
        { "/a%3Fb", "a?b" },
        { "/..", "" },
        { "/assets/../index.html", "" },
        { "/a..b", "" },
        { "/%2e%2e/index.html", "" },
        { "/%2E%2E/index.html", "" },
        { "/assets%5cindex.html", "" },
        { "/assets\\index.html", "" },
        { "/c:/windows", "" },
        { "/a%3Ab", "" },
        { "/%2f%2e%2e", "" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (sanitiseResourcePath (row.path), juce::String::fromUTF8 (row.name)) << row.path;
}

TEST (MimeTypeForPath, ChoosesByTheLastExtensionInAnyCase)
{
    // The type comes from the text after the last dot, or from the whole name if it has no dot, so
    // css alone is text/css. For assets.v2/readme that text is v2/readme, which matches no type
    // and falls back to application/octet-stream.
    const struct { const char* name; const char* type; } rows[] = {
        { "index.html", "text/html" },            { "a.htm", "text/html" },
        { "assets/index-abc.js", "text/javascript" }, { "a.mjs", "text/javascript" },
        { "a.css", "text/css" },                  { "a.json", "application/json" },
        { "a.js.map", "application/json" },       { "a.svg", "image/svg+xml" },
        { "a.png", "image/png" },                 { "a.jpg", "image/jpeg" },
        { "a.jpeg", "image/jpeg" },               { "a.webp", "image/webp" },
        { "favicon.ico", "image/vnd.microsoft.icon" }, { "a.woff", "font/woff" },
        { "a.woff2", "font/woff2" },              { "a.ttf", "font/ttf" },
        { "a.wasm", "application/wasm" },         { "a.txt", "text/plain" },
        { "INDEX.HTML", "text/html" },            { "a.Js", "text/javascript" },
        { "css", "text/css" },                    { "png", "image/png" },
        { "assets.v2/readme", "application/octet-stream" },
        { "a.gz", "application/octet-stream" },   { "a.", "application/octet-stream" },
        { "", "application/octet-stream" },       { "README", "application/octet-stream" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (mimeTypeForPath (row.name), juce::String (row.type)) << row.name;
}

TEST (EmbeddedWebArchive, ServesEntriesByExactName)
{
    // The entry named css has no dot, and my file.css has a space that requests write as + or %20.
    // The block is declared before the archive and so outlives it.
    const auto bytes = makeArchive ({ { "index.html", "<!doctype html>" },
                                      { "assets/index-abc.js", "export {};" },
                                      { "assets/my file.css", "body{}" },
                                      { "css", "p{}" } });
    EmbeddedWebArchive archive (bytes.getData(), bytes.getSize());
    ASSERT_EQ (archive.getNumEntries(), 4);

    const struct { const char* path; const char* text; const char* type; } found[] = {
        { "/", "<!doctype html>", "text/html" },
        { "/?t=5", "<!doctype html>", "text/html" },
        { "/assets/index-abc.js?x=1", "export {};", "text/javascript" },
        { "/assets/my+file.css", "body{}", "text/css" },
        { "/assets/my%20file.css", "body{}", "text/css" },
        { "/css", "p{}", "text/css" },
    };

    for (const auto& row : found)
    {
        const auto resource = archive.getResource (row.path);
        // Asserted rather than expected, as the next lines dereference the optional.
        ASSERT_TRUE (resource.has_value()) << row.path;
        EXPECT_EQ (textOf (*resource), juce::String (row.text)) << row.path;
        EXPECT_EQ (resource->mimeType, juce::String (row.type)) << row.path;
    }

    // Names must match in case, and a folder is not an entry. The paths with two dots are refused
    // even though /assets/../index.html would resolve to an entry that exists.
    for (const auto* path : { "/ASSETS/index-abc.js", "/Index.html", "/assets/", "/assets", "/missing.js",
                              "/assets/../index.html", "/%2e%2e/index.html", "/assets%5Cindex-abc.js" })
        EXPECT_FALSE (archive.getResource (path).has_value()) << path;
}

TEST (EmbeddedWebArchive, BadBytesHoldNoEntries)
{
    // The size includes the closing zero, which makes no difference to bytes that are not an
    // archive.
    const char notAnArchive[] = "this is not a zip file";
    EmbeddedWebArchive archive (notAnArchive, sizeof (notAnArchive));
    EXPECT_EQ (archive.getNumEntries(), 0);
    EXPECT_FALSE (archive.getResource ("/").has_value());
}

TEST (EmbeddedWebArchive, TheProgramsArchiveHoldsThePage)
{
    // Without arguments the archive opens the bytes built into the program.
    EmbeddedWebArchive archive;
    const auto index = archive.getResource ("/");
    ASSERT_TRUE (index.has_value());
    EXPECT_EQ (index->mimeType, juce::String ("text/html"));

    const auto html = textOf (*index);
    EXPECT_TRUE (html.contains ("<title>Velmoranth</title>"));
    EXPECT_TRUE (html.contains ("id=\"root\""));

    // The page refers to its one script and its style sheet by relative addresses.
    const auto script = html.fromFirstOccurrenceOf ("src=\"./", false, false).upToFirstOccurrenceOf ("\"", false, false);
    // Takes the first relative href in the page, so a relative link placed ahead of the style
    // sheet would be picked up instead and fail the check below. If the marker is absent the
    // result is empty and fails there as well.
    const auto style = html.fromFirstOccurrenceOf ("href=\"./", false, false).upToFirstOccurrenceOf ("\"", false, false);
    ASSERT_TRUE (script.startsWith ("assets/index-") && script.endsWith (".js")) << script;
    ASSERT_TRUE (style.startsWith ("assets/index-") && style.endsWith (".css")) << style;

    // The page's addresses have no leading slash, so one is added to form a request path. The
    // query shows that it plays no part in the lookup.
    const auto js = archive.getResource ("/" + script + "?t=1");
    ASSERT_TRUE (js.has_value());
    EXPECT_EQ (js->mimeType, juce::String ("text/javascript"));
    // A size above 1000 bytes tells a real script from an empty or stub entry.
    EXPECT_GT (js->data.size(), 1000u);

    const auto css = archive.getResource ("/" + style);
    ASSERT_TRUE (css.has_value());
    EXPECT_EQ (css->mimeType, juce::String ("text/css"));

    EXPECT_FALSE (archive.getResource ("/" + script.toUpperCase()).has_value());
}

/*
 * Pins down the pure decisions behind the editor window: which size it opens at, which size is
 * saved, when the preview counts as changed, and which addresses may be opened inside or outside
 * the page. Each rule is a function of its arguments alone, so the tests hold no state and can run
 * in any order. Tables of inputs and expected results drive them, and the failing input is printed
 * with the message.
 */
#include "editor/EditorRules.h"

#include <gtest/gtest.h>

TEST (EditorSize, OpensAtTheSavedSizeWithinItsLimits)
{
    // A saved side of zero or less discards both sides and gives 1200 x 760. Otherwise each side
    // is clamped by itself, the width to 860..7680 and the height to 560..4320, so 500 x 8000
    // opens as 860 x 4320.
    const struct { int savedWidth, savedHeight, width, height; } rows[] = {
        { 0, 0, 1200, 760 },      { 0, 900, 1200, 760 },      { 900, 0, 1200, 760 },
        { -5, 900, 1200, 760 },   { 500, 8000, 860, 4320 },   { 8000, 300, 7680, 560 },
        { 2000, 1000, 2000, 1000 }, { 860, 560, 860, 560 },   { 7680, 4320, 7680, 4320 },
        { 859, 559, 860, 560 },   { 8192, 8192, 7680, 4320 },
    };

    for (const auto& row : rows)
    {
        const auto size = EditorRules::initialSize (row.savedWidth, row.savedHeight);
        EXPECT_EQ (size, juce::Point<int> (row.width, row.height)) << row.savedWidth << " x " << row.savedHeight;
    }
}

TEST (EditorSize, WritesBackOnlySidesFrom1To8192)
{
    // The range for storing is wider than the one for opening: 1 x 1 may be stored, yet
    // initialSize brings it up to 860 x 560. One side out of range refuses the pair.
    const struct { int width, height; bool stored; } rows[] = {
        { 1, 1, true },     { 8192, 8192, true },  { 1200, 760, true },
        { 0, 760, false },  { 1200, 0, false },    { 8193, 760, false },
        { 1200, 8193, false }, { -1, -1, false },
    };

    for (const auto& row : rows)
        EXPECT_EQ (EditorRules::isStorableSize (row.width, row.height), row.stored) << row.width << " x " << row.height;
}

TEST (PreviewSignature, FollowsIdPlayingLoadingPositionAndTempo)
{
    // The parts are id, playing flag, position in hundredths and tempo in tenths, both rounded,
    // with an L after the flag while loading. Positions 1.231 and 1.234 both give 123, so such a
    // small move leaves the signature unchanged, while 1.236 gives 124.
    const struct { PreviewState state; bool loading; const char* signature; } rows[] = {
        { {}, false, "|0|0|0" },
        { { "5071", true, 12.34, 30.0, 120.0 }, false, "5071|1|1234|1200" },
        { { "5071", false, 0.0, 0.0, 0.0 }, true, "5071|0L|0|0" },
        { { "7", true, 1.231, 2.0, 97.54 }, false, "7|1|123|975" },
        { { "7", true, 1.234, 2.0, 97.54 }, false, "7|1|123|975" },
        { { "7", true, 1.236, 9.0, 97.56 }, false, "7|1|124|976" },
        { { "m12", false, 0.004, 1.0, 0.04 }, false, "m12|0|0|0" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (EditorRules::previewSignature (row.state, row.loading), juce::String (row.signature)) << row.signature;
}

TEST (PreviewSignature, IgnoresTheLength)
{
    // The two states differ in the fourth field alone, 10.0 against 99.0.
    const PreviewState shorter { "5071", true, 1.0, 10.0, 120.0 };
    const PreviewState longer { "5071", true, 1.0, 99.0, 120.0 };
    EXPECT_EQ (EditorRules::previewSignature (shorter, false), EditorRules::previewSignature (longer, false));
}

TEST (NavigationGuard, AllowsOnlyTheResourceRootAndAboutBlank)
{
    const juce::String root ("juce://juce.backend/");
    const struct { const char* address; bool allowed; } rows[] = {
        { "juce://juce.backend/", true },
        { "juce://juce.backend/index.html", true },
        { "juce://juce.backend/?t=1", true },
        { "about:blank", true },
        { "about:blank#x", false },
        { "about:srcdoc", false },
        { "JUCE://juce.backend/", false },
        { "juce://juce.backend", false },
        { "juce://juce.backend.example.com/", false },
        { "https://juce.backend/", false },
        { "https://example.com/", false },
        { "", false },
    };

    for (const auto& row : rows)
        EXPECT_EQ (EditorRules::isAllowedNavigation (row.address, root), row.allowed) << row.address;

    // Every text starts with the empty text, so an empty root must not be used as a plain prefix.
    EXPECT_FALSE (EditorRules::isAllowedNavigation ("https://example.com/", {}));
}

TEST (ExternalLinks, AllowsMailtoMagnetAndHttpsWithAProperHost)
{
    // Pads the 20-character start to exactly the given length, so 4096 takes 4076 letters.
    const auto longLink = [] (int length)
    {
        const juce::String start ("https://example.com/");
        return start + juce::String::repeatedString ("a", length - start.length());
    };

    // Schemes match in lower case only, and an https host needs a dot. An @ is refused in the host
    // but accepted in the path. Whitespace, backslash, double quote and angle brackets refuse the
    // link even in the path, and 4096 characters is the longest accepted.
    const struct { juce::String link; bool allowed; } rows[] = {
        { "mailto:support@example.com", true },
        { "MAILTO:support@example.com", false },
        { "Mailto:support@example.com", false },
        { "magnet:?xt=urn:btih:abc", true },
        { "magnet:?dn=x", false },
        { "https://example.com/", true },
        { "https://example.com", true },
        { "https://example.com:8443/path?q=1", true },
        { "https://example.com?q=1", true },
        { "https://a.b", true },
        { "HTTPS://example.com/", false },
        { "http://example.com/", false },
        { "https://localhost/", false },
        { "https:///path.x", false },
        { "https://", false },
        { "https://user@example.com/", false },
        { "https://example.com/@me", true },
        { "https://example.com/a b", false },
        { "https://example.com/a\tb", false },
        { "https://example.com/a\rb", false },
        { "https://example.com/a\nb", false },
        { "https://example.com/a\\b", false },
        { "https://example.com/a\"b", false },
        { "https://example.com/<b>", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "", false },
        { longLink (4096), true },
        { longLink (4097), false },
    };

    for (const auto& row : rows)
        EXPECT_EQ (EditorRules::isAllowedExternalUrl (row.link), row.allowed) << row.link.substring (0, 60) << " (" << row.link.length() << ")";
}

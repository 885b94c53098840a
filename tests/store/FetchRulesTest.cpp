/*
 * Checks two rules on link text, with no store created and no download started: which links may be
 * fetched under a given storage suffix, and what a redirect's reference becomes when read against
 * the link it came from. Both go through tables of inputs and expected results. The two meet in a
 * redirect, where the resolved link still has to pass the download rule.
 */
#include "FetchTestSupport.h"
#include "store/LinkResolution.h"

using velmoranth::CloudStore;

namespace
{
// Read before any test sets its own.
const juce::String suffixAtStart = CloudStore::getObjectStorageSuffix();

// The suffix is a process-wide setting: each test sets the one it needs.
class FetchRulesTest : public ::testing::Test
{
protected:
    // Puts back the suffix that the fetch tests use, not the built-in one, so a test's
    // ".store.example" does not leak into later tests of the same process.
    void TearDown() override { CloudStore::setObjectStorageSuffix (".localhost"); }
};
} // namespace

TEST_F (FetchRulesTest, TheBuiltInSuffixIsTheBuildSetting)
{
    // Compares the copy taken during static initialisation. Asking the store here would give
    // ".localhost" whenever another test had already run.
    EXPECT_EQ (suffixAtStart, VELMORANTH_OBJECT_STORAGE_SUFFIX);
    EXPECT_TRUE (suffixAtStart.startsWithChar ('.'));
}

TEST_F (FetchRulesTest, DownloadLinkRule)
{
    CloudStore::setObjectStorageSuffix (".store.example");
    // The prefix is 24 characters long, so 4072 times "x" makes exactly 4096, the longest link
    // allowed; the row with one more "x" is refused.
    const juce::String longPath = "https://a.store.example/" + juce::String::repeatedString ("x", 4096 - 24);
    ASSERT_EQ (longPath.length(), 4096);

    const struct { juce::String link; bool allowed; } cases[] = {
        { "https://a.store.example/file.wav", true },
        { "https://a.b.store.example/file.wav?sig=a%2Fb&x=1", true },
        { "https://a.store.example", true },
        { longPath, true },
        { longPath + "x", false },
        { "HTTPS://a.store.example/file.wav", false },
        { "http://a.store.example/file.wav", false },
        { "https://store.example/file.wav", false },
        { "https://.store.example/file.wav", false },
        { "https://a.store.example.evil/file.wav", false },
        { "https://evilstore.example/file.wav", false },
        { "https://a.STORE.example/file.wav", false },
        { "https://a.store.example:443/file.wav", false },
        { "https://user@a.store.example/file.wav", false },
        { "https://a.store.example/a b", false },
        { "https://a.store.example/a\tb", false },
        { "https://a.store.example/a\rb", false },
        { "https://a.store.example/a\nb", false },
        { "https://a.store.example/a\\b", false },
        { "https://a.store.example\\@b.example/", false },
        { "", false },
        // The host ends at the first "/", "?" or "#", as libcurl ends it.
        { "https://evil.invalid?x.store.example/f.wav", false },
        { "https://evil.invalid#x.store.example/f.wav", false },
        { "https://evil.invalid?.store.example", false },
        { "https://evil.invalid#/a.store.example/f.wav", false },
        { "https://?.store.example/f.wav", false },
        { "https://#.store.example/f.wav", false },
        { "https:///a.store.example/f.wav", false },
        { "https://a.store.example?sig=1", true },
        { "https://a.store.example#part", true },
        { "https://a.store.example?to=https://evil.invalid/@x:1", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CloudStore::isAllowedDownloadUrl (c.link), c.allowed) << c.link;
}

TEST_F (FetchRulesTest, ASuffixWithoutALeadingDotLetsNothingThrough)
{
    // Both links end their host with "example", so a plain ending match would accept even
    // "evilexample", a different domain.
    CloudStore::setObjectStorageSuffix ("example");
    EXPECT_FALSE (CloudStore::isAllowedDownloadUrl ("https://a.example/x"));
    EXPECT_FALSE (CloudStore::isAllowedDownloadUrl ("https://evilexample/x"));
}

TEST (LinkResolution, ReferencesReadAgainstTheLinkTheyCameFrom)
{
    const juce::String base ("https://a.store.example/x/y/file.wav?sig=1#top");

    // "z" replaces "file.wav" and drops the query, while an empty or fragment-only reference keeps
    // "?sig=1". Four steps up from "/x/y/" stop at the root. Resolving does not judge: "http:",
    // "mailto:" and foreign hosts come out as they are, for the download rule to refuse.
    const struct { const char* reference; const char* expected; } cases[] = {
        { "https://b.store.example/z", "https://b.store.example/z" },
        { "http://b.store.example/z", "http://b.store.example/z" },
        { "HTTPS://b.store.example/z", "HTTPS://b.store.example/z" },
        { "//b.store.example/z?q", "https://b.store.example/z?q" },
        { "//evil.invalid?.store.example/z", "https://evil.invalid?.store.example/z" },
        { "/z", "https://a.store.example/z" },
        { "/z/../w/./v", "https://a.store.example/w/v" },
        { "z", "https://a.store.example/x/y/z" },
        { "./z", "https://a.store.example/x/y/z" },
        { "../z", "https://a.store.example/x/z" },
        { "../../../../z", "https://a.store.example/z" },
        { "..", "https://a.store.example/x/" },
        { ".", "https://a.store.example/x/y/" },
        { "?other=2", "https://a.store.example/x/y/file.wav?other=2" },
        { "#frag", "https://a.store.example/x/y/file.wav?sig=1" },
        { "", "https://a.store.example/x/y/file.wav?sig=1" },
        { "z?a=%2F..%2F", "https://a.store.example/x/y/z?a=%2F..%2F" },
        { "z#frag", "https://a.store.example/x/y/z" },
        { "mailto:x@y", "mailto:x@y" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (velmoranth::resolveLink (base, c.reference), juce::String (c.expected)) << c.reference;

    // With no path in the base a "/" must be put in; plain joining would give the host
    // "a.store.examplez".
    EXPECT_EQ (velmoranth::resolveLink ("https://a.store.example", "z"), "https://a.store.example/z");
    EXPECT_EQ (velmoranth::resolveLink ("https://a.store.example?q", "z"), "https://a.store.example/z");
}

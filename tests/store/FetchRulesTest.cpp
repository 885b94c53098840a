#include "FetchTestSupport.h"

using velmoranth::CloudStore;

namespace
{
// Read before any test sets its own.
const juce::String suffixAtStart = CloudStore::getObjectStorageSuffix();

// The suffix is a process-wide setting: each test sets the one it needs.
class FetchRulesTest : public ::testing::Test
{
protected:
    void TearDown() override { CloudStore::setObjectStorageSuffix (".localhost"); }
};
} // namespace

TEST_F (FetchRulesTest, TheBuiltInSuffixIsTheBuildSetting)
{
    EXPECT_EQ (suffixAtStart, VELMORANTH_OBJECT_STORAGE_SUFFIX);
    EXPECT_TRUE (suffixAtStart.startsWithChar ('.'));
}

TEST_F (FetchRulesTest, DownloadLinkRule)
{
    CloudStore::setObjectStorageSuffix (".store.example");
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
    };

    for (const auto& c : cases)
        EXPECT_EQ (CloudStore::isAllowedDownloadUrl (c.link), c.allowed) << c.link;
}

TEST_F (FetchRulesTest, ASuffixWithoutALeadingDotLetsNothingThrough)
{
    CloudStore::setObjectStorageSuffix ("example");
    EXPECT_FALSE (CloudStore::isAllowedDownloadUrl ("https://a.example/x"));
    EXPECT_FALSE (CloudStore::isAllowedDownloadUrl ("https://evilexample/x"));
}

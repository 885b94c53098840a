// Which links a fetch opens: the link itself and the redirects it follows, all held to the link
// rule, so that nothing is ever asked of a host outside the storage domain.
#include "FetchTestSupport.h"

using namespace storetest;
using velmoranth::CloudStore;

namespace
{
class FetchLinkTest : public FetchTest
{
protected:
    juce::File library() const { return store->getLibraryFolder(); }

    // A text that only this test's requests carry.
    const juce::String marker = "m" + juce::Uuid().toString();

    // The requests of this run that went to the host "localhost", which lies outside the tests'
    // ".localhost" domain but is served by the test server all the same.
    static juce::StringArray requestsToLocalhost()
    {
        juce::StringArray found;

        for (const auto& line : serverRequests())
            if (line.upToFirstOccurrenceOf ("\t", false, false) == "localhost")
                found.add (line);

        return found;
    }

    juce::StringArray requestsWithMarker() const
    {
        juce::StringArray found;

        for (const auto& line : serverRequests())
            if (line.contains (marker))
                found.add (line);

        return found;
    }
};

const juce::String connectText ("Could not connect. Check your internet connection.");
} // namespace

TEST_F (FetchLinkTest, AHostEndedByAQueryOrAFragmentIsNeverAsked)
{
    // libcurl ends the host at "?" or "#", so these would be fetched from "localhost".
    const juce::String links[] = {
        "https://localhost?.localhost/bytes/10?" + marker,
        "https://localhost#.localhost/bytes/10?" + marker,
    };

    int number = 300;

    for (const auto& link : links)
    {
        EXPECT_FALSE (CloudStore::isAllowedDownloadUrl (link)) << link;

        const juce::String id (++number);
        store->download (id, link, "Pack", "evil.wav", "");
        ASSERT_TRUE (waitForEnd (id)) << link;
        EXPECT_EQ (events.endOf (id)->status, "error") << link;
        EXPECT_EQ (events.endOf (id)->message, connectText) << link;

        const juce::String previewId (++number);
        store->requestPreview (previewId, link);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! events.previewsFor (previewId).empty(); })) << link;
        EXPECT_EQ (events.previewsFor (previewId), std::vector<bool> { false }) << link;
        EXPECT_FALSE (CloudStore::previewCacheFile (previewId).exists()) << link;
    }

    EXPECT_FALSE (library().getChildFile ("Pack/evil.wav").exists());

    // The log does see what the store asks for inside the domain.
    store->download ("309", serverLink ("bytes/10?" + marker), "Pack", "good.wav", "");
    ASSERT_TRUE (waitForEnd ("309"));
    EXPECT_EQ (events.endOf ("309")->status, "done");
    EXPECT_EQ (requestsWithMarker(), juce::StringArray ("objects.localhost\tGET /bytes/10?" + marker + " HTTP/1.1"));
    EXPECT_EQ (requestsToLocalhost(), juce::StringArray());
}

TEST_F (FetchLinkTest, RedirectsInsideTheDomainAreFollowedUpToThree)
{
    const auto bytes = [] (int count) { return "/bytes/" + juce::String (count); };
    const auto hops = [&] (int count, int size)
    {
        auto link = serverLink (bytes (size).substring (1));

        for (int i = 0; i < count; ++i)
            link = movedLink (302, link);

        return link;
    };

    const struct { juce::String link; int size; } cases[] = {
        { serverLink ("redirect/5000"), 5000 },
        { movedLink (301, "https://objects.localhost/bytes/11"), 11 },
        { movedLink (302, bytes (12)), 12 },           // a path on the same host
        { movedLink (303, "../bytes/13"), 13 },        // a relative path
        { movedLink (307, "//objects.localhost/bytes/14"), 14 },
        { movedLink (308, "https://objects.localhost/bytes/200000?sig=a%2Fb"), 200000 },
        { hops (3, 15), 15 },
    };

    int number = 320;

    for (const auto& c : cases)
    {
        const juce::String id (++number);
        store->download (id, c.link, "Pack", id + ".wav", "");
        ASSERT_TRUE (waitForEnd (id)) << c.link;
        EXPECT_EQ (events.endOf (id)->status, "done") << c.link << ": " << events.endOf (id)->message;
        EXPECT_EQ (bytesOf (library().getChildFile ("Pack/" + id + ".wav")), serverPattern (static_cast<size_t> (c.size)))
            << c.link;
    }

    // A preview follows them the same way.
    store->requestPreview ("340", movedLink (302, bytes (300)));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! events.previewsFor ("340").empty(); }));
    EXPECT_EQ (events.previewsFor ("340"), std::vector<bool> { true });
    EXPECT_EQ (CloudStore::previewCacheFile ("340").getSize(), 300);
}

TEST_F (FetchLinkTest, AnyOtherRedirectEndsTheJobWithItsStatus)
{
    const auto never = [&] (const juce::String& base) { return base + "/bytes/10?never-" + marker; };
    auto fourHops = serverLink ("bytes/10?never-" + marker);

    for (int i = 0; i < 4; ++i)
        fourHops = movedLink (302, fourHops);

    const struct { juce::String link; int status; } cases[] = {
        { movedLink (302, never ("https://localhost")), 302 },                   // another host
        { movedLink (301, never ("//localhost")), 301 },
        { movedLink (307, "https://localhost?.localhost/bytes/10?never-" + marker), 307 },
        { movedLink (308, "https://objects.localhost:443/bytes/10?never-" + marker), 308 },
        { movedLink (302, never ("http://objects.localhost")), 302 },            // plain http
        { movedLink (303, never ("HTTPS://objects.localhost")), 303 },
        { movedLink (302, movedLink (302, never ("https://localhost"))), 302 },  // on the second hop
        { fourHops, 302 },                                                       // a fourth hop
        { serverLink ("status/302"), 302 },                                      // no Location
        { movedLink (300, never ("https://objects.localhost")), 300 },           // not a redirect
    };

    int number = 350;

    for (const auto& c : cases)
    {
        const juce::String id (++number);
        store->download (id, c.link, "Pack", "refused.wav", "");
        ASSERT_TRUE (waitForEnd (id)) << c.link;
        EXPECT_EQ (events.endOf (id)->status, "error") << c.link;
        EXPECT_EQ (events.endOf (id)->message, "The server returned an error (HTTP " + juce::String (c.status) + ").")
            << c.link;
    }

    store->requestPreview ("370", movedLink (302, never ("https://localhost")));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! events.previewsFor ("370").empty(); }));
    EXPECT_EQ (events.previewsFor ("370"), std::vector<bool> { false });

    // Nothing was written and no refused target was asked for.
    EXPECT_EQ (listFiles (library()), juce::StringArray());
    EXPECT_FALSE (CloudStore::previewCacheFile ("370").exists());
    EXPECT_EQ (requestsToLocalhost(), juce::StringArray());

    // The redirecting links carry the refused targets in their queries; only these may name them.
    for (const auto& line : serverRequests())
        if (! line.contains ("\tGET /moved/"))
            EXPECT_FALSE (line.contains ("never-" + marker)) << line;
}

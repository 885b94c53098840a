// The two link rules: download and preview links (the store's) and links the page may open in
// the default browser (the editor's). libcurl's own URL parser, which fetches the download links,
// is the judge of what host a link really names.
// Property: nothing crashes; an allowed download link is an https link of at most 4096
// characters whose host, as libcurl reads it, lies inside the object-storage domain, with no user
// or password; an allowed external link is a mailto or magnet link, or an https link that names a
// host and no user or password.
#include "FuzzSupport.h"
#include "editor/ExternalLinkRule.h"
#include "store/CloudStore.h"

#include <curl/curl.h>

namespace
{
struct CurlParts
{
    bool parsed = false;
    juce::String host, user, password;
};

juce::String part (CURLU* url, CURLUPart which)
{
    char* text = nullptr;

    // Decoded where the escapes decode; as written otherwise.
    if ((curl_url_get (url, which, &text, CURLU_URLDECODE) != CURLUE_OK || text == nullptr)
        && (curl_url_get (url, which, &text, 0) != CURLUE_OK || text == nullptr))
        return {};

    const auto result = juce::String::fromUTF8 (text);
    curl_free (text);
    return result;
}

CurlParts readWithCurl (const juce::String& link)
{
    CurlParts parts;
    auto* url = curl_url();

    if (curl_url_set (url, CURLUPART_URL, link.toRawUTF8(), 0) == CURLUE_OK)
    {
        parts.parsed = true;
        parts.host = part (url, CURLUPART_HOST);
        parts.user = part (url, CURLUPART_USER);
        parts.password = part (url, CURLUPART_PASSWORD);
    }

    curl_url_cleanup (url);
    return parts;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseJuceForFuzzing();
    curl_global_init (CURL_GLOBAL_DEFAULT);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    FuzzInput input (data, size);

    // Most inputs start the way allowed links do, so that the rules' later steps get reached.
    static const char* const starts[] = { "", "https://", "https://a.objects.velmoranth.com", "https://x.y",
                                          "mailto:", "magnet:?xt=urn:", "http://", "https://a.b.objects.velmoranth.com/" };
    const auto start = input.byte();
    const auto link = juce::String (starts[start % 8]) + ((start & 8) != 0 ? input.text (255) : input.restAsUtf8());

    const auto suffix = velmoranth::CloudStore::getObjectStorageSuffix();

    if (velmoranth::CloudStore::isAllowedDownloadUrl (link))
    {
        FUZZ_CHECK (link.startsWith ("https://") && link.length() <= 4096, link);
        const auto parts = readWithCurl (link);

        if (parts.parsed)
        {
            FUZZ_CHECK (parts.host.endsWithIgnoreCase (suffix) && parts.host.length() > suffix.length(),
                        link + " -> host " + parts.host);
            FUZZ_CHECK (! parts.host.containsAnyOf ("/\\@"), link + " -> host " + parts.host);
            FUZZ_CHECK (parts.user.isEmpty() && parts.password.isEmpty(), link + " -> user " + parts.user);
        }
    }

    if (EditorRules::isAllowedExternalUrl (link))
    {
        FUZZ_CHECK (link.length() <= EditorRules::maxExternalUrlLength && ! link.containsAnyOf ("\r\n\t\\\" <>"), link);
        FUZZ_CHECK (link.startsWith ("mailto:") || link.startsWith ("magnet:?xt=urn:") || link.startsWith ("https://"), link);

        if (link.startsWith ("https://"))
        {
            const auto parts = readWithCurl (link);

            if (parts.parsed)
            {
                FUZZ_CHECK (parts.host.isNotEmpty(), link);
                FUZZ_CHECK (parts.user.isEmpty() && parts.password.isEmpty(), link + " -> user " + parts.user);
            }
        }
    }

    return 0;
}

// The web view's request paths: the archive entry names and the page's local-data names.
// Property: nothing crashes; an entry name is "index.html" or a decoded path without "..", a
// backslash or a colon, and read below a folder it never leaves that folder; a local-data name
// holds no query; a cache key passes only with 1 to 64 characters of its
// alphabet; user data passes only as a JSON object or array within its size.
#include "FuzzSupport.h"
#include "editor/LocalData.h"
#include "editor/ResourcePath.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseJuceForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    FuzzInput input (data, size);
    const auto mode = input.byte();
    const auto path = (mode & 1) != 0 ? input.text (255) : input.restAsUtf8();

    const auto name = sanitiseResourcePath (path);

    if (name.isNotEmpty())
    {
        FUZZ_CHECK (! name.contains ("..") && ! name.containsChar ('\\') && ! name.containsChar (':'), name);

        // Joined as text: File::getChildFile would read a leading "~" as a home folder, but the
        // name is only ever looked up in the archive.
        const juce::File root ("/velmoranth-fuzz/root");
        const juce::File file (root.getFullPathName() + "/" + name);
        FUZZ_CHECK (file == root || file.isAChildOf (root), name + " -> " + file.getFullPathName());
    }

    const auto local = LocalData::nameForPath (path);
    FUZZ_CHECK (! local.containsChar ('?'), local);
    FUZZ_CHECK (local.isEmpty() || path.contains ("__vm/"), local);

    const auto key = local.startsWith ("cache/") ? juce::URL::removeEscapeChars (local.substring (6)) : local;

    if (LocalData::isValidCacheKey (key))
    {
        FUZZ_CHECK (key.length() >= 1 && key.length() <= 64, key);

        for (int i = 0; i < key.length(); ++i)
        {
            const auto c = key[i];
            FUZZ_CHECK ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' || c == '_' || c == '-', key);
        }
    }

    FUZZ_CHECK (! LocalData::isValidCacheKey (juce::var (key.length())), key);

    if (LocalData::isAcceptableUserData (path))
    {
        const auto parsed = juce::JSON::parse (path);
        FUZZ_CHECK (parsed.isObject() || parsed.isArray(), path);
        FUZZ_CHECK ((juce::int64) path.getNumBytesAsUTF8() <= LocalData::maxUserDataBytes, path);
    }

    return 0;
}

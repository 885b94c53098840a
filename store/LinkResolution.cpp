/*
 * Resolves a reference by splitting it and the base into scheme, authority, path and query, then
 * joining parts of both. resolveLink tests the reference from its scheme onwards: the parts in
 * front of the first one it has come from the base. Each part keeps its own separator, so joining
 * is plain concatenation.
 */
#include "store/LinkResolution.h"

namespace velmoranth
{

namespace
{
    struct LinkParts
    {
        juce::String scheme;    // with its ":", empty when there is none
        juce::String authority; // with its leading "//", empty when there is none
        bool hasAuthority = false;
        juce::String path;
        juce::String query;     // with its leading "?", empty when there is none
        bool hasQuery = false;
    };

    LinkParts split (const juce::String& link)
    {
        LinkParts parts;
        // The fragment goes first, since it may itself hold ":", "/" or "?" and mislead the
        // searches below.
        auto rest = link.upToFirstOccurrenceOf ("#", false, false);

        if (const auto colon = rest.indexOfChar (':'); colon > 0)
        {
            const auto name = rest.substring (0, colon);

            // In "img/a:b" the slash before the colon fails this test, so the text stays a path.
            if (juce::CharacterFunctions::isLetter (name[0])
                && name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-."))
            {
                parts.scheme = rest.substring (0, colon + 1);
                rest = rest.substring (colon + 1);
            }
        }

        if (rest.startsWith ("//"))
        {
            // The search starts behind the leading "//"; in "//host?q" the authority ends at the
            // "?" and the path is empty.
            const auto end = rest.indexOfAnyOf ("/?", 2);
            parts.hasAuthority = true;
            parts.authority = end < 0 ? rest : rest.substring (0, end);
            rest = end < 0 ? juce::String() : rest.substring (end);
        }

        if (const auto question = rest.indexOfChar ('?'); question >= 0)
        {
            parts.hasQuery = true;
            parts.query = rest.substring (question);
            rest = rest.substring (0, question);
        }

        parts.path = rest;
        return parts;
    }

    // "/a/b" becomes "/a" and "/a" becomes empty; empty stays empty, so surplus ".." segments
    // cannot climb above the root.
    juce::String removeLastSegment (const juce::String& output)
    {
        const auto slash = output.lastIndexOfChar ('/');
        return slash < 0 ? juce::String() : output.substring (0, slash);
    }

    // Removes "." and ".." segments the way links are read (RFC 3986, section 5.2.4).
    juce::String removeDotSegments (juce::String input)
    {
        juce::String output;

        // Each round shortens the input, so the loop ends. For "/a/b/../c", "/a" and "/b" move to
        // the output, "/../c" becomes "/c" and takes "/b" back, and the result is "/a/c".
        while (input.isNotEmpty())
        {
            if (input.startsWith ("../"))
                input = input.substring (3);
            else if (input.startsWith ("./"))
                input = input.substring (2);
            else if (input.startsWith ("/./"))
                input = input.substring (2);
            else if (input == "/.")
                input = "/";
            else if (input.startsWith ("/../"))
            {
                input = input.substring (3);
                output = removeLastSegment (output);
            }
            else if (input == "/..")
            {
                input = "/";
                output = removeLastSegment (output);
            }
            else if (input == "." || input == "..")
                input.clear();
            else
            {
                // Searching from index 1 keeps the leading slash with its segment.
                const auto end = input.indexOfChar (1, '/');
                output += end < 0 ? input : input.substring (0, end);
                input = end < 0 ? juce::String() : input.substring (end);
            }
        }

        return output;
    }
}

juce::String resolveLink (const juce::String& base, const juce::String& reference)
{
    const auto from = split (base);
    const auto ref = split (reference);

    if (ref.scheme.isNotEmpty())
        return ref.scheme + ref.authority + removeDotSegments (ref.path) + ref.query;

    if (ref.hasAuthority)
        return from.scheme + ref.authority + removeDotSegments (ref.path) + ref.query;

    // An empty reference keeps the base's query, while "?q" replaces it; the base's path is taken
    // over unchanged.
    if (ref.path.isEmpty())
        return from.scheme + from.authority + from.path + (ref.hasQuery ? ref.query : from.query);

    if (ref.path.startsWithChar ('/'))
        return from.scheme + from.authority + removeDotSegments (ref.path) + ref.query;

    const auto folder = from.hasAuthority && from.path.isEmpty()
                            ? juce::String ("/")
                            : from.path.substring (0, from.path.lastIndexOfChar ('/') + 1);
    return from.scheme + from.authority + removeDotSegments (folder + ref.path) + ref.query;
}

} // namespace velmoranth

/*
 * Filters links by length and characters first, then by scheme, and for https by host.
 */
#include "editor/ExternalLinkRule.h"

namespace EditorRules
{
bool isAllowedExternalUrl (const juce::String& link)
{
    if (link.length() > maxExternalUrlLength || link.containsAnyOf ("\r\n\t\\\" <>"))
        return false;

    if (link.startsWith ("mailto:") || link.startsWith ("magnet:?xt=urn:"))
        return true;

    if (! link.startsWith ("https://"))
        return false;

    // Skips the scheme's eight characters; with no slash, the whole remainder is tested.
    const auto host = link.substring (8).upToFirstOccurrenceOf ("/", false, false);
    return host.isNotEmpty() && ! host.containsChar ('@') && host.containsChar ('.');
}
} // namespace EditorRules

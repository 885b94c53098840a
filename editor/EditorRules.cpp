#include "editor/EditorRules.h"

namespace EditorRules
{
juce::Point<int> initialSize (int savedWidth, int savedHeight)
{
    if (savedWidth <= 0 || savedHeight <= 0)
        return { defaultWidth, defaultHeight };

    return { juce::jlimit (minWidth, maxWidth, savedWidth), juce::jlimit (minHeight, maxHeight, savedHeight) };
}

bool isStorableSize (int width, int height)
{
    return width >= 1 && width <= maxStoredSide && height >= 1 && height <= maxStoredSide;
}

juce::String previewSignature (const PreviewState& state, bool loading)
{
    return state.id
         + "|" + (state.playing ? "1" : "0") + (loading ? "L" : "")
         + "|" + juce::String (juce::roundToInt (state.positionSeconds * 100.0))
         + "|" + juce::String (juce::roundToInt (state.bpm * 10.0));
}

bool isAllowedNavigation (const juce::String& address, const juce::String& allowedOrigin)
{
    return (allowedOrigin.isNotEmpty() && address.startsWith (allowedOrigin)) || address == "about:blank";
}
bool isAllowedExternalUrl (const juce::String& link)
{
    if (link.length() > maxExternalUrlLength || link.containsAnyOf ("\r\n\t\\\" <>"))
        return false;

    if (link.startsWith ("mailto:") || link.startsWith ("magnet:?xt=urn:"))
        return true;

    if (! link.startsWith ("https://"))
        return false;

    const auto host = link.substring (8).upToFirstOccurrenceOf ("/", false, false);
    return host.isNotEmpty() && ! host.containsChar ('@') && host.containsChar ('.');
}
} // namespace EditorRules

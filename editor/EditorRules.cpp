/*
 * Pure decisions for the editor window: its opening size, which sizes are saved, when preview
 * state has changed and where the page may navigate.
 */
#include "editor/EditorRules.h"

namespace EditorRules
{
juce::Point<int> initialSize (int savedWidth, int savedHeight)
{
    // One unset side discards both.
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
    // Id "a", playing at 1.234 s and 120.04 bpm, gives "a|1|123|1200", so smaller changes cause no
    // resend.
    return state.id
         + "|" + (state.playing ? "1" : "0") + (loading ? "L" : "")
         + "|" + juce::String (juce::roundToInt (state.positionSeconds * 100.0))
         + "|" + juce::String (juce::roundToInt (state.bpm * 10.0));
}

bool isAllowedNavigation (const juce::String& address, const juce::String& allowedOrigin)
{
    // Every address starts with an empty text, hence the emptiness test.
    return (allowedOrigin.isNotEmpty() && address.startsWith (allowedOrigin)) || address == "about:blank";
}
} // namespace EditorRules

#pragma once

#include "core/PreviewState.h"
#include "editor/ExternalLinkRule.h"

#include <juce_graphics/juce_graphics.h>

// The editor's window rules and the preview state's change signature, kept apart from the
// component so that they can be checked without a window.
// Threading: any thread (no state).
namespace EditorRules
{
constexpr int minWidth = 860;
constexpr int minHeight = 560;
constexpr int maxWidth = 7680;
constexpr int maxHeight = 4320;
constexpr int defaultWidth = 1200;
constexpr int defaultHeight = 760;
constexpr int maxStoredSide = 8192;
constexpr int timerPeriodMs = 33;

// The size the editor opens at for the size the processor saved (0 when unset).
juce::Point<int> initialSize (int savedWidth, int savedHeight);

// Whether a size is written back to the processor: each side 1 to 8192.
bool isStorableSize (int width, int height);

// The text that changes exactly when the page's preview state should be sent again: id, playing
// (with "L" while loading), the position in hundredths of a second and the tempo in tenths.
juce::String previewSignature (const PreviewState& state, bool loading);

// The navigation guard: the resource root and what lies below it, and "about:blank".
bool isAllowedNavigation (const juce::String& address, const juce::String& allowedOrigin);
} // namespace EditorRules

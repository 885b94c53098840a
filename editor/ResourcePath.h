#pragma once

#include <juce_core/juce_core.h>

// How a request path of the web view names an entry of the front-end archive, apart from the
// archive so that it can be checked without a window.
// Threading: any thread (no state).

// The archive entry name for a request path ("index.html" for the root), or empty when the path
// is refused: after URL-decoding it holds "..", a backslash or ":".
juce::String sanitiseResourcePath (const juce::String& path);

// The MIME type for an entry name, by its extension in any letter case;
// "application/octet-stream" for an extension without a row.
juce::String mimeTypeForPath (const juce::String& name);

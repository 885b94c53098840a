#pragma once

#include <juce_core/juce_core.h>

namespace velmoranth
{

// The per-user data folder and the store's files in it, worked out anew on every call and never
// created by asking. Threading: any thread; nothing here keeps state.
juce::File appDataFolder();
juce::File accountFile();
juce::File downloadsFile();
juce::File previewCacheFolder();

// The text of a regular file of at most maxBytes, read to the end of the file opened; empty when
// there is none or it is larger.
juce::String readTextFile (const juce::File& file, juce::int64 maxBytes);

// The parsed JSON of a regular file of at most 64 MiB, or a void var.
juce::var readJsonFile (const juce::File& file);

// Writes the text as UTF-8 to a temporary sibling and moves that over the file. True when the file
// now holds exactly the text; otherwise the old file stays whole. The folder must exist; nothing
// is logged.
bool replaceThroughTemporary (const juce::File& file, const juce::String& text);

// True when the file now holds exactly the text; otherwise the old file stays whole and one log
// line says why.
bool writeFileAtomically (const juce::File& file, const juce::String& text);

// The store's absolute-path rule for paths read from its files: a leading slash or backslash, or a
// drive letter and a colon followed by nothing, a slash or a backslash.
bool isAbsolutePathText (const juce::String& path);

} // namespace velmoranth

#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace velmoranth
{

// Turns a name from server data into a file or folder name: no characters a file name cannot
// hold, no leading dots, no trailing dots or blanks, at most 120 characters and 240 bytes of UTF-8
// (cut between characters); the fallback when nothing is left. Threading: any thread.
juce::String safeFileName (const juce::String& text, const juce::String& fallback);

// The child of the folder with a name made by safeFileName. File::getChildFile reads a name that
// begins with "~" on Linux as a path from a home folder ("~" alone is the user's own); here it is
// always the folder's child.
juce::File childFile (const juce::File& folder, const juce::String& name);

// The first child of the folder, by childFile, that isTaken says is free: the name itself, then
// numbered as File::getNonexistentChildFile numbers with brackets (a stem that ends in a number in
// brackets counts on from it: "kick(2).wav" is followed by "kick(3).wav"). Unlike that function it
// never leaves the folder for a name that begins with "~".
juce::File freeChildFile (const juce::File& folder, const juce::String& name,
                          const std::function<bool (const juce::File&)>& isTaken);

// Where a download goes inside the library folder: the pack's folder (safe name, fallback
// "Unsorted"), then the first eight usable parts of the sub-folder path, split at slashes and
// backslashes and made safe; parts that come out empty, "." or ".." are skipped.
juce::File downloadFolder (const juce::File& library, const juce::String& pack, const juce::String& subFolder);

} // namespace velmoranth

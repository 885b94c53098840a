#pragma once

#include <juce_core/juce_core.h>

// The page's local data that the editor keeps outside the processor: userdata.json in the
// per-user data folder, the names under "__vm/" and the cache-key rule.
// Threading: message thread (the functions hold no state; the file is shared by every process of
// the user and replaced whole on each save).
namespace LocalData
{
// The one limit of the user data on both sides, in UTF-8 bytes: what is saved can always be read
// back.
constexpr juce::int64 maxUserDataBytes = 67108864;

// userdata.json in the per-user data folder.
juce::File userDataFile();

// The local-data name of a request path: the text after the first "__vm/", leading slashes and
// any query removed; empty when there is no "__vm/".
juce::String nameForPath (const juce::String& path);

// 1 to 64 characters from "abcdefghijklmnopqrstuvwxyz0123456789:_-", and nothing but a text.
bool isValidCacheKey (const juce::var& key);

// A text that "saveUserData" accepts: at most maxUserDataBytes of UTF-8 and JSON that parses as an
// object (JUCE's object test, which an array passes too).
bool isAcceptableUserData (const juce::String& text);

// Writes the text unchanged to the file through a temporary sibling that replaces it only when the
// write succeeded; logs and answers false when the folder or the file cannot be written.
bool writeUserData (const juce::File& file, const juce::String& text);

// The file's whole text when it is a regular file of at most maxUserDataBytes; otherwise empty.
juce::String readUserData (const juce::File& file);
} // namespace LocalData

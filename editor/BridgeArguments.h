#pragma once

#include <juce_core/juce_core.h>
#include <initializer_list>
#include <optional>
#include <utility>

// How every native-function handler reads its positional arguments and builds its object results.
// Threading: message thread (the functions hold no state).

// The argument at index when it is a text that passes the sound-id rule; otherwise empty. A number
// never counts and nothing is trimmed.
juce::String soundIdArgument (const juce::Array<juce::var>& args, int index);

// True for an int, a 64-bit int or a double; never for a boolean or a numeric text.
bool isNumber (const juce::var& value);

// The object's numeric property clamped to [minimum, maximum]; the default when the value is no
// object, the property is missing or not a number, or it is not finite.
double numberProperty (const juce::var& object, const juce::Identifier& name,
                       double defaultValue, double minimum, double maximum);

// The value as juce::var converts it to an integer (a fraction dropped towards zero, 3.9 gives 3 and
// -0.5 gives 0) when that integer lies in [minimum, maximum]; otherwise nothing. The range is
// tested on the value itself, so a huge number is refused instead of wrapping into the range.
std::optional<int> integerInRange (const juce::var& value, int minimum, int maximum);

// True only when the object's property holds the boolean true.
bool boolProperty (const juce::var& object, const juce::Identifier& name);

// A new object whose properties are set in the order given, which is also their order in the JSON
// that the page receives.
juce::var makeObject (std::initializer_list<std::pair<juce::Identifier, juce::var>> properties);

// The arguments as the page sent them. JUCE 9.0.4's Linux web view hands the page's call to the
// program as 8-bit text, so every character beyond ASCII arrives as its UTF-8 bytes, one
// character each; this undoes that in every text, array entry, property name and value.
// Elsewhere the arguments come back unchanged.
juce::Array<juce::var> argumentsAsSent (const juce::Array<juce::var>& args);

// One text whose characters are each a byte of UTF-8, decoded; any other text unchanged.
juce::String textFromUtf8Bytes (const juce::String& text);

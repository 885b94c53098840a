/*
 * Pins down how loosely typed values from a web view become sound ids, numbers, flags and readable
 * text, and how objects are built to go back as JSON. Nearly every test walks a table of rows with
 * EXPECT checks, so one failing row is reported and the rest still run. The helper objectWith
 * feeds the two property tests, and asByteCharacters makes the garbled input that the two
 * text-repair tests must turn back into the original.
 */
#include "editor/BridgeArguments.h"
#include "store/CloudStore.h"
#include "store/StoreFiles.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
juce::var objectWith (const juce::Identifier& name, const juce::var& value)
{
    return makeObject ({ { name, value } });
}
} // namespace

TEST (SoundIdRule, AcceptsDigitsWithOptionalM)
{
    // A valid id is 1 to 12 digits without a leading zero, optionally after one lowercase m.
    // Nothing is trimmed, so a space at either end fails, as does a thirteenth digit.
    const struct { const char* id; bool valid; } rows[] = {
        { "1", true },           { "1234", true },          { "999999999999", true },
        { "m1", true },          { "m5071", true },         { "", false },
        { "m", false },          { "M12", false },          { "0", false },
        { "0123", false },       { "m0123", false },        { "1234567890123", false },
        { " 1234", false },      { "1234 ", false },        { "12a4", false },
        { "mm12", false },       { "-12", false },          { "+12", false },
    };

    for (const auto& row : rows)
        EXPECT_EQ (velmoranth::CloudStore::isValidSoundId (row.id), row.valid) << row.id;
}

TEST (SoundIdArgument, OnlyTextsThatPassTheRule)
{
    // The number 1234 is refused although the text "1234" passes: the argument must already be a
    // text. Indices 8, -1 and 100 lie outside these eight entries and give the empty string, the
    // same result as a bad id.
    const juce::Array<juce::var> args { "1234", 1234, " 1234", "0123", "m", juce::var(), true, "m77" };
    const struct { int index; const char* expected; } rows[] = {
        { 0, "1234" }, { 1, "" }, { 2, "" }, { 3, "" }, { 4, "" }, { 5, "" }, { 6, "" }, { 7, "m77" },
        { 8, "" }, { -1, "" }, { 100, "" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (soundIdArgument (args, row.index), juce::String (row.expected)) << row.index;

    EXPECT_EQ (soundIdArgument ({}, 0), juce::String());
}

TEST (IsNumber, IntsInt64sAndDoublesOnly)
{
    // The shift by 40 makes a value too large for an int, so the 64-bit type is covered too.
    // Booleans and numeric texts don't count, although a var would convert both to numbers.
    const struct { juce::var value; bool number; } rows[] = {
        { 3, true }, { 3.5, true }, { (juce::int64) 1 << 40, true }, { 0, true }, { -2.0, true },
        { true, false }, { false, false }, { "3", false }, { juce::var(), false },
        { juce::var (juce::Array<juce::var> { 3 }), false }, { makeObject ({}), false },
    };

    for (const auto& row : rows)
        EXPECT_EQ (isNumber (row.value), row.number) << row.value.toString();
}

TEST (IntegerInRange, DropsTheFractionAndTestsTheValueItself)
{
    const auto infinity = std::numeric_limits<double>::infinity();
    // The fraction goes before the range test, so -0.99 becomes 0 and 15.99 becomes 15, while -1
    // and 16 are out. The range must be tested before narrowing to int: 2^32 + 3 cut to 32 bits
    // would pass as 3. Texts, booleans and void are converted here, unlike in numberProperty. The
    // marker -100 can't be mistaken for a result, as it lies outside 0 to 15.
    const struct { juce::var value; int expected; } rows[] = { // -100: nothing
        { 3, 3 }, { 3.9, 3 }, { -0.5, 0 }, { -0.99, 0 }, { -1, -100 }, { 15, 15 }, { 15.99, 15 }, { 16, -100 },
        { 1e300, -100 }, { -1e300, -100 }, { infinity, -100 }, { std::numeric_limits<double>::quiet_NaN(), -100 },
        { ((juce::int64) 1 << 32) + 3, -100 }, { "3", 3 }, { true, 1 }, { juce::var(), 0 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (integerInRange (row.value, 0, 15).value_or (-100), row.expected) << row.value.toString();
}

TEST (NumberProperty, ClampsNumbersAndFallsBackToTheDefault)
{
    const auto infinity = std::numeric_limits<double>::infinity();
    const auto notANumber = std::numeric_limits<double>::quiet_NaN();
    // Finite numbers outside 0 to 400 are clamped, so 500 gives 400 and -3 gives 0. Infinities and
    // NaN are not clamped but give the default of 120, as do a missing property, a value of
    // another type and a var that is no object.
    const struct { juce::var object; double expected; } rows[] = {
        { objectWith ("bpm", 500), 400.0 },
        { objectWith ("bpm", -3), 0.0 },
        { objectWith ("bpm", 150), 150.0 },
        { objectWith ("bpm", 99.5), 99.5 },
        { objectWith ("bpm", (juce::int64) 1 << 40), 400.0 },
        { objectWith ("bpm", "150"), 120.0 },
        { objectWith ("bpm", true), 120.0 },
        { objectWith ("bpm", infinity), 120.0 },
        { objectWith ("bpm", -infinity), 120.0 },
        { objectWith ("bpm", notANumber), 120.0 },
        { objectWith ("tempo", 150), 120.0 },
        { juce::var (150), 120.0 },
        { juce::var(), 120.0 },
        { juce::var (juce::Array<juce::var> { 150 }), 120.0 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (numberProperty (row.object, "bpm", 120.0, 0.0, 400.0), row.expected)
            << juce::JSON::toString (row.object, true);
}

TEST (BoolProperty, TrueOnlyForTheBooleanTrue)
{
    // The type must be boolean: 1 and "true" would both convert to true, yet they count as false.
    const struct { juce::var object; bool expected; } rows[] = {
        { objectWith ("loop", true), true },
        { objectWith ("loop", false), false },
        { objectWith ("loop", 1), false },
        { objectWith ("loop", "true"), false },
        { objectWith ("other", true), false },
        { juce::var (true), false },
        { juce::var(), false },
    };

    for (const auto& row : rows)
        EXPECT_EQ (boolProperty (row.object, "loop"), row.expected) << juce::JSON::toString (row.object, true);
}

TEST (MakeObject, KeepsTheOrderOfItsProperties)
{
    const auto object = makeObject ({ { "id", "5071" }, { "playing", true }, { "loading", false },
                                      { "position", 1.5 }, { "length", 3 }, { "bpm", 120.0 } });

    // Comparing the whole text pins the number formats as well as the order: the int 3 stays "3"
    // and the double 120 keeps its decimal as "120.0".
    EXPECT_EQ (juce::JSON::toString (object, true),
               juce::String (R"({"id": "5071", "playing": true, "loading": false, "position": 1.5, "length": 3, "bpm": 120.0})"));
    EXPECT_EQ (juce::JSON::toString (makeObject ({}), true), juce::String ("{}"));
}

namespace
{
// A text as the Linux web view hands it over: each UTF-8 byte of the original as one character.
juce::String asByteCharacters (const juce::String& original)
{
    juce::String text;

    // The cast through uint8 matters where char is signed: byte 0xc3 would otherwise turn negative
    // and no longer give character 0xc3.
    for (auto* p = original.toRawUTF8(); *p != 0; ++p)
        text += juce::String::charToString ((juce::juce_wchar) (juce::uint8) *p);

    return text;
}
} // namespace

TEST (TextFromUtf8Bytes, DecodesByteCharactersAndLeavesOtherTexts)
{
    // Holds sequences of two, three and four bytes, so each multi-byte length of UTF-8 is decoded
    // once.
    const auto accented = juce::String::fromUTF8 ("caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9d\x84\x9e");
    const struct { juce::String text; juce::String expected; } rows[] = {
        { "plain text", "plain text" },
        { "", "" },
        { asByteCharacters (accented), accented },
        { juce::String::charToString (0xe9), juce::String::charToString (0xe9) }, // not UTF-8: kept
        { juce::String::fromUTF8 ("\xe2\x9c\x93"), juce::String::fromUTF8 ("\xe2\x9c\x93") }, // beyond one byte: kept
    };

    for (const auto& row : rows)
        EXPECT_EQ (textFromUtf8Bytes (row.text), row.expected) << row.expected;
}

#if (JUCE_LINUX || JUCE_BSD)
TEST (ArgumentsAsSent, RepairsEveryTextOfTheCall)
{
    const auto accented = juce::String::fromUTF8 ("\xe2\x9c\x93 caf\xc3\xa9");
    const auto sent = asByteCharacters (accented);
    // Puts the garbled text at the top level, inside an array and as both name and value of a
    // property, so the repair has to reach nested values and property names.
    const juce::Array<juce::var> args { sent, 5, true, juce::Array<juce::var> { sent, 1.5 },
                                        makeObject ({ { juce::Identifier (sent), sent } }) };

    const auto repaired = argumentsAsSent (args);
    ASSERT_EQ (repaired.size(), 5);
    EXPECT_EQ (repaired[0].toString(), accented);
    // Values that aren't text must keep their type as well as their value, since isNumber and
    // boolProperty decide by type.
    EXPECT_TRUE (repaired[1].isInt() && (int) repaired[1] == 5);
    EXPECT_TRUE (repaired[2].isBool());
    EXPECT_EQ (repaired[3][0].toString(), accented);
    EXPECT_EQ ((double) repaired[3][1], 1.5);
    EXPECT_EQ (repaired[4].getProperty (juce::Identifier (accented), {}).toString(), accented);
}
#endif

// The native functions' argument helpers on argument arrays of any shape.
// Property: nothing crashes; a sound id comes back only when the argument is a text of the id
// form, unchanged; a number property is the default or a finite value within its range; a bool
// property is true only for the boolean true; makeObject keeps its properties in the order given;
// the arguments as sent keep their shape.
#include "FuzzSupport.h"
#include "editor/BridgeArguments.h"

#include <cmath>

namespace
{
// The id form checked apart from the store's rule: an optional "m", then 1 to 12 digits without
// a leading zero.
bool hasSoundIdForm (const juce::String& text)
{
    auto p = text.getCharPointer();

    if (*p == 'm')
        ++p;

    const juce::String digits (p);

    if (digits.isEmpty() || digits.length() > 12 || digits[0] == '0')
        return false;

    for (int i = 0; i < digits.length(); ++i)
        if (digits[i] < '0' || digits[i] > '9')
            return false;

    return true;
}

bool sameShape (const juce::var& a, const juce::var& b)
{
    if (a.isString() != b.isString() || a.isArray() != b.isArray() || a.isObject() != b.isObject())
        return false;

    if (auto* items = a.getArray())
    {
        if (items->size() != b.getArray()->size())
            return false;

        for (int i = 0; i < items->size(); ++i)
            if (! sameShape (items->getReference (i), b.getArray()->getReference (i)))
                return false;
    }

    if (a.isDouble())
        return b.isDouble() && ((double) a == (double) b || (std::isnan ((double) a) && std::isnan ((double) b)));

    return a.isString() || a.isArray() || a.isObject() || a.equalsWithSameType (b);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseJuceForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    FuzzInput input (data, size);
    juce::Array<juce::var> args;
    const auto count = input.byte() % 6;

    for (int i = 0; i < count; ++i)
        args.add (input.anyVar (6));

    for (int index = -1; index <= args.size(); ++index)
    {
        const auto id = soundIdArgument (args, index);

        if (id.isNotEmpty())
        {
            const auto& arg = args.getReference (index);
            FUZZ_CHECK (arg.isString() && arg.toString() == id && hasSoundIdForm (id), id);
        }
    }

    const juce::Identifier names[] = { "soundBpm", "targetBpm", "semitones", "loop", "followHost", "start", "end" };

    for (const auto& arg : args)
    {
        FUZZ_CHECK (! isNumber (arg) || ! (arg.isBool() || arg.isString() || arg.isObject() || arg.isArray()),
                    juce::JSON::toString (arg, true));

        for (const auto& name : names)
        {
            auto low = input.anyDouble();
            auto high = input.anyDouble();

            if (! std::isfinite (low))
                low = -1.0;

            if (! std::isfinite (high))
                high = 1.0;

            if (high < low)
                std::swap (low, high);

            const double fallback = 0.25;
            const auto number = numberProperty (arg, name, fallback, low, high);
            FUZZ_CHECK (number == fallback || (std::isfinite (number) && number >= low && number <= high),
                        juce::String (number) + " in " + juce::String (low) + ".." + juce::String (high));

            if (boolProperty (arg, name))
            {
                const auto value = arg.getProperty (name, {});
                FUZZ_CHECK (value.isBool() && (bool) value, juce::JSON::toString (value, true));
            }
        }
    }

    // Up to three pairs, as the handlers build their answers.
    const juce::Identifier first ("id"), second ("state"), third ("position");
    const auto a = input.anyVar (3), b = input.anyVar (3), c = input.anyVar (3);
    const auto object = makeObject ({ { first, a }, { second, b }, { third, c } });
    const auto& properties = object.getDynamicObject()->getProperties();
    FUZZ_CHECK (properties.size() == 3 && properties.getName (0) == first && properties.getName (1) == second
                    && properties.getName (2) == third,
                juce::JSON::toString (object, true));

    const auto sent = argumentsAsSent (args);
    FUZZ_CHECK (sent.size() == args.size(), juce::String (sent.size()));

    for (int i = 0; i < args.size(); ++i)
        FUZZ_CHECK (sameShape (args.getReference (i), sent.getReference (i)), juce::JSON::toString (args.getReference (i), true));

    const auto text = input.restAsUtf8();
    const auto decoded = textFromUtf8Bytes (text);
    FUZZ_CHECK (decoded.length() <= text.length(), text);

    if (text.containsOnly (juce::String (juce::CharPointer_UTF8 (" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"))))
        FUZZ_CHECK (decoded == text, text);

    return 0;
}

/*
 * Reads the values that a page call carries and builds the objects that go back. argumentsAsSent
 * undoes the web view's text damage through valueAsSent and textFromUtf8Bytes, so it has to run
 * before the readers see the arguments. The readers report unusable input as an empty text, a
 * default, false or no value instead of raising an error. Nothing is shared between calls.
 */
#include "editor/BridgeArguments.h"
#include "store/CloudStore.h"
#include "store/StoreFiles.h"

#include <cmath>

juce::String soundIdArgument (const juce::Array<juce::var>& args, int index)
{
    // The index is tested first because getReference does no range check of its own in a release
    // build.
    if (! juce::isPositiveAndBelow (index, args.size()) || ! args.getReference (index).isString())
        return {};

    const auto text = args.getReference (index).toString();
    return velmoranth::CloudStore::isValidSoundId (text) ? text : juce::String();
}

bool isNumber (const juce::var& value)
{
    return value.isInt() || value.isInt64() || value.isDouble();
}

double numberProperty (const juce::var& object, const juce::Identifier& name,
                       double defaultValue, double minimum, double maximum)
{
    auto* dynamicObject = object.getDynamicObject();

    if (dynamicObject == nullptr || ! dynamicObject->hasProperty (name))
        return defaultValue;

    const auto& property = dynamicObject->getProperty (name);

    if (! isNumber (property))
        return defaultValue;

    const auto number = static_cast<double> (property);

    if (! std::isfinite (number))
        return defaultValue;

    // With a range of 0 to 1, -2 gives 0 and 7 gives 1.
    return number < minimum ? minimum : juce::jmin (number, maximum);
}

std::optional<int> integerInRange (const juce::var& value, int minimum, int maximum)
{
    // Tested before the cast: casting a double outside int's range is undefined.
    const auto number = std::trunc (static_cast<double> (value));

    // Written as a negated test so that NaN, which fails every comparison, is refused too. The
    // type is not tested here: the text "5" converts to 5, so isNumber is the separate check for
    // that.
    if (! (number >= minimum && number <= maximum))
        return std::nullopt;

    return static_cast<int> (number);
}

bool boolProperty (const juce::var& object, const juce::Identifier& name)
{
    auto* dynamicObject = object.getDynamicObject();

    if (dynamicObject == nullptr)
        return false;

    const auto& property = dynamicObject->getProperty (name);
    // The type test comes first because a var holding 1 would also convert to true. A missing
    // property reads as a void var and gives false.
    return property.isBool() && static_cast<bool> (property);
}

juce::var makeObject (std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
{
    auto object = juce::DynamicObject::Ptr (new juce::DynamicObject());

    for (const auto& [name, value] : properties)
        object->setProperty (name, value);

    // The var takes its own reference, so the object outlives the local pointer.
    return juce::var (object.get());
}

juce::String textFromUtf8Bytes (const juce::String& text)
{
    juce::MemoryBlock bytes;
    // Large enough for the loop below, which writes one byte per character while UTF-8 needs at
    // least one for each.
    bytes.ensureSize (text.getNumBytesAsUTF8());
    size_t size = 0;
    bool beyondAscii = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        // Such a character cannot stand for a single byte, so the text is already decoded.
        if (c > 0xff)
            return text;

        beyondAscii = beyondAscii || c >= 0x80;
        bytes[size++] = (char) c;
    }

    // Pure ASCII reads the same either way, and bytes that are not valid UTF-8 were real
    // characters. For example, C3 A9 becomes one é, while a lone E9 stays as it is.
    if (! beyondAscii || ! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) size))
        return text;

    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) size);
}

namespace
{
// Recurses through arrays and objects into fresh copies, because a var shares its object by
// reference and an edit in place would show through the caller's arguments.
juce::var valueAsSent (const juce::var& value)
{
    if (value.isString())
        return textFromUtf8Bytes (value.toString());

    if (const auto* array = value.getArray())
    {
        juce::Array<juce::var> copy;
        copy.ensureStorageAllocated (array->size());

        for (const auto& item : *array)
            copy.add (valueAsSent (item));

        return copy;
    }

    if (auto* object = value.getDynamicObject())
    {
        auto copy = juce::DynamicObject::Ptr (new juce::DynamicObject());

        for (const auto& property : object->getProperties())
            copy->setProperty (textFromUtf8Bytes (property.name.toString()), valueAsSent (property.value));

        return juce::var (copy.get());
    }

    return value;
}
} // namespace

juce::Array<juce::var> argumentsAsSent (const juce::Array<juce::var>& args)
{
   #if (JUCE_LINUX || JUCE_BSD) && JUCE_MAJOR_VERSION == 9 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER <= 4
    juce::Array<juce::var> copy;
    copy.ensureStorageAllocated (args.size());

    for (const auto& arg : args)
        copy.add (valueAsSent (arg));

    return copy;
   #else
    return args;
   #endif
}

#include "editor/BridgeArguments.h"
#include "editor/StoreSeam.h"

#include <cmath>

juce::String soundIdArgument (const juce::Array<juce::var>& args, int index)
{
    if (! juce::isPositiveAndBelow (index, args.size()) || ! args.getReference (index).isString())
        return {};

    const auto text = args.getReference (index).toString();
    return velmoranth::storeSeam::isValidSoundId (text) ? text : juce::String();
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

    return number < minimum ? minimum : juce::jmin (number, maximum);
}

bool boolProperty (const juce::var& object, const juce::Identifier& name)
{
    auto* dynamicObject = object.getDynamicObject();

    if (dynamicObject == nullptr)
        return false;

    const auto& property = dynamicObject->getProperty (name);
    return property.isBool() && static_cast<bool> (property);
}

juce::var makeObject (std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
{
    auto object = juce::DynamicObject::Ptr (new juce::DynamicObject());

    for (const auto& [name, value] : properties)
        object->setProperty (name, value);

    return juce::var (object.get());
}

#include "store/SafeFileName.h"

namespace velmoranth
{

juce::String safeFileName (const juce::String& text, const juce::String& fallback)
{
    auto name = juce::File::createLegalFileName (text.trim()).trim();
    name = name.trimCharactersAtStart (".").trimCharactersAtEnd (". ");
    name = name.substring (0, 120).trim();
    return name.isEmpty() ? fallback : name;
}

} // namespace velmoranth

#include "store/SafeFileName.h"

namespace velmoranth
{

namespace
{
    constexpr int maxNameCharacters = 120;
    // Linux takes names of up to 255 bytes; this leaves room for ".part" and a "(n)" of up to
    // eight digits.
    constexpr size_t maxNameBytes = 240;

    // The longest start of the text that fits in the bytes as UTF-8, ending between characters.
    juce::String cutToUtf8Bytes (const juce::String& text, size_t maxBytes)
    {
        size_t bytes = 0;
        int characters = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            bytes += juce::CharPointer_UTF8::getBytesRequiredFor (*p);

            if (bytes > maxBytes)
                return text.substring (0, characters);

            ++characters;
        }

        return text;
    }
}

juce::String safeFileName (const juce::String& text, const juce::String& fallback)
{
    auto name = juce::File::createLegalFileName (text.trim()).trim();
    name = name.trimCharactersAtStart (".").trimCharactersAtEnd (". ");
    name = cutToUtf8Bytes (name.substring (0, maxNameCharacters), maxNameBytes).trim();
    return name.isEmpty() ? fallback : name;
}

} // namespace velmoranth

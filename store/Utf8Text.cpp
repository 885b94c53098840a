/*
 * Turns bytes into a juce::String in one or two passes. textFromUtf8 walks the bytes with
 * validCharacter, which measures and decodes one character at a time; if the walk reaches a zero
 * byte or the end, the whole run is converted at once. Otherwise a second walk from the start
 * builds the text character by character, replacing what fails.
 */
#include "store/Utf8Text.h"

namespace velmoranth
{

namespace
{
    // The length of the valid character at the start, or 0; the character goes to c.
    size_t validCharacter (const std::uint8_t* p, size_t available, juce::juce_wchar& c)
    {
        // Reads p[0] unchecked, so available must be at least 1; both loops below test that first.
        const auto lead = p[0];
        size_t length = 0;
        juce::juce_wchar minimum = 0;

        if (lead < 0x80)
        {
            c = lead;
            return 1;
        }

        if ((lead & 0xe0) == 0xc0)      { length = 2; minimum = 0x80;    c = lead & 0x1f; }
        else if ((lead & 0xf0) == 0xe0) { length = 3; minimum = 0x800;   c = lead & 0x0f; }
        else if ((lead & 0xf8) == 0xf0) { length = 4; minimum = 0x10000; c = lead & 0x07; }
        else                            return 0;

        if (available < length)
            return 0;

        for (size_t i = 1; i < length; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
                return 0;

            // Each continuation byte adds six bits: e2 82 ac gives 0x2, then 0x82, then 0x20ac.
            c = (c << 6) | (p[i] & 0x3f);
        }

        if (c < minimum || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return 0;

        return length;
    }
}

juce::String textFromUtf8 (const char* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*> (data);
    size_t end = 0;
    bool valid = true;
    juce::juce_wchar c = 0;

    // The common case, valid text, is checked first and then taken whole.
    while (end < size && bytes[end] != 0)
    {
        const auto length = validCharacter (bytes + end, size - end, c);

        if (length == 0)
        {
            valid = false;
            break;
        }

        end += length;
    }

    if (valid)
        return juce::String::fromUTF8 (data, (int) end);

    juce::String text;
    text.preallocateBytes (size);

    for (size_t i = 0; i < size && bytes[i] != 0;)
    {
        const auto length = validCharacter (bytes + i, size - i, c);
        text += length == 0 ? (juce::juce_wchar) 0xfffd : c;
        // A failure skips one byte only, so a valid character right after a broken lead byte is
        // kept.
        i += length == 0 ? 1 : length;
    }

    return text;
}

} // namespace velmoranth

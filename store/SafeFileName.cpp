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
    name = cutToUtf8Bytes (name.substring (0, maxNameCharacters), maxNameBytes);

    // The cut and the trims can each bring back what another removed: a dot at the cut, or dots
    // behind a blank that the last trim takes away (". .." and 117 blanks and "x" would leave
    // ".."). They repeat until the name stays the same.
    for (juce::String previous; name != previous;)
    {
        previous = name;
        name = name.trim().trimCharactersAtStart (".").trimCharactersAtEnd (". ");
    }

    return name.isEmpty() ? fallback : name;
}

juce::File childFile (const juce::File& folder, const juce::String& name)
{
    return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + name);
}

juce::File freeChildFile (const juce::File& folder, const juce::String& name,
                          const std::function<bool (const juce::File&)>& isTaken)
{
    const auto plain = childFile (folder, name);

    if (! isTaken (plain))
        return plain;

    const auto dot = name.lastIndexOfChar ('.');
    auto stem = dot < 0 ? name : name.substring (0, dot);
    const auto extension = dot < 0 ? juce::String() : name.substring (dot);
    int number = 1;

    if (stem.trim().endsWithChar (')'))
    {
        const auto open = stem.lastIndexOfChar ('(');
        const auto close = stem.lastIndexOfChar (')');
        const auto digits = stem.substring (open + 1, close);

        // More than nine digits would overflow the count; such a name gets "(2)" added instead.
        if (open > 0 && close > open && digits.containsOnly ("0123456789") && digits.length() <= 9)
        {
            number = digits.getIntValue();
            stem = stem.substring (0, open);
        }
    }

    for (;;)
    {
        const auto candidate = childFile (folder, stem + "(" + juce::String (++number) + ")" + extension);

        if (! isTaken (candidate))
            return candidate;
    }
}

juce::File downloadFolder (const juce::File& library, const juce::String& pack, const juce::String& subFolder)
{
    constexpr int maxSubFolders = 8;
    auto folder = childFile (library, safeFileName (pack, "Unsorted"));

    juce::StringArray parts;
    parts.addTokens (subFolder.replaceCharacter ('\\', '/'), "/", "");
    int descended = 0;

    for (const auto& part : parts)
    {
        if (descended == maxSubFolders)
            break;

        const auto clean = safeFileName (part, {});

        if (clean.isEmpty() || clean == "." || clean == "..")
            continue;

        folder = childFile (folder, clean);
        ++descended;
    }

    return folder;
}

} // namespace velmoranth

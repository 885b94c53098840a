#include "core/SavedStateReader.h"
#include "store/Utf8Text.h"

#include <cstring>
#include <vector>

namespace velmoranth
{

namespace
{
// The kinds of value in JUCE's var stream form.
enum Marker : std::uint8_t
{
    intMarker = 1,
    trueMarker = 2,
    falseMarker = 3,
    doubleMarker = 4,
    stringMarker = 5,
    int64Marker = 6,
    arrayMarker = 7,
    binaryMarker = 8
};

bool sameName (const char* text, size_t length, const juce::Identifier& id)
{
    const auto* name = id.getCharPointer().getAddress();
    return std::strlen (name) == length && std::memcmp (name, text, length) == 0;
}
} // namespace

SavedStateReader::SavedStateReader (const void* data, size_t numBytes) noexcept
    : bytes (static_cast<const std::uint8_t*> (data)),
      size (data != nullptr ? numBytes : 0)
{
}

// JUCE's compressed int: a byte holding the sign and the number of bytes that follow (at most
// four, little-endian). Counts and sizes are never negative.
bool SavedStateReader::readCompressedInt (size_t end, size_t& value)
{
    if (remaining (end) < 1)
        return false;

    const auto head = bytes[position++];
    const size_t numBytes = head & 0x7f;

    if ((head & 0x80) != 0 || numBytes > 4 || remaining (end) < numBytes)
        return false;

    value = 0;

    for (size_t i = 0; i < numBytes; ++i)
        value |= (size_t) bytes[position++] << (8 * i);

    return true;
}

// A text up to its terminator, which must lie in the block.
bool SavedStateReader::readText (Text& text)
{
    const auto* start = bytes + position;
    const auto* terminator = static_cast<const std::uint8_t*> (std::memchr (start, 0, remaining (size)));

    if (terminator == nullptr)
        return false;

    text = { reinterpret_cast<const char*> (start), (size_t) (terminator - start) };
    position += text.length + 1;
    return true;
}

juce::ValueTree SavedStateReader::read (const juce::Identifier& type, std::initializer_list<juce::Identifier> wanted)
{
    position = 0;
    itemsRead = 0;

    Text name;

    if (size == 0 || ! readText (name) || ! sameName (name.start, name.length, type))
        return {};

    ++itemsRead;
    juce::ValueTree tree (type);
    size_t numChildren = 0;

    if (! readProperties (wanted.begin(), wanted.size(), &tree)
        || ! readCompressedInt (size, numChildren) || numChildren > remaining (size)
        || ! skipChildren (numChildren))
        return {};

    return tree;
}

bool SavedStateReader::readProperties (const juce::Identifier* wanted, size_t numWanted, juce::ValueTree* tree)
{
    size_t count = 0;

    if (! readCompressedInt (size, count) || count > remaining (size))
        return false;

    for (size_t i = 0; i < count; ++i)
    {
        Text name;

        if (! readText (name) || name.length == 0)
            return false;

        ++itemsRead;
        const juce::Identifier* match = nullptr;

        for (size_t w = 0; w < numWanted && match == nullptr; ++w)
            if (sameName (name.start, name.length, wanted[w]))
                match = wanted + w;

        juce::var value;

        if (! readValue (size, 0, match != nullptr ? &value : nullptr))
            return false;

        // Removed first, so that a repeated name never compares the old value with the new one:
        // JUCE compares values of two kinds as texts, and its text of a NaN is undefined.
        if (match != nullptr)
        {
            tree->removeProperty (*match, nullptr);
            tree->setProperty (*match, value, nullptr);
        }
    }

    return true;
}

// One value: its size, then its kind and its content, which must fill that size exactly. With a
// null `value` it is only checked.
bool SavedStateReader::readValue (size_t end, int depth, juce::var* value)
{
    size_t numBytes = 0;

    if (! readCompressedInt (end, numBytes) || numBytes > remaining (end))
        return false;

    ++itemsRead;

    if (numBytes == 0)
    {
        if (value != nullptr)
            *value = juce::var();

        return true;
    }

    const auto valueEnd = position + numBytes;
    const auto marker = bytes[position++];
    const auto* content = bytes + position;
    const auto contentSize = numBytes - 1;

    switch (marker)
    {
        case intMarker:
            if (contentSize != 4)
                return false;

            if (value != nullptr)
                *value = (int) juce::ByteOrder::littleEndianInt (content);

            break;

        case int64Marker:
        case doubleMarker:
        {
            if (contentSize != 8)
                return false;

            const auto bits = juce::ByteOrder::littleEndianInt64 (content);

            if (value == nullptr)
                break;

            if (marker == int64Marker)
            {
                *value = (juce::int64) bits;
            }
            else
            {
                double d;
                std::memcpy (&d, &bits, sizeof (d));
                *value = d;
            }

            break;
        }

        case trueMarker:
        case falseMarker:
            if (contentSize != 0)
                return false;

            if (value != nullptr)
                *value = marker == trueMarker;

            break;

        case stringMarker:
        {
            // UTF-8 with its terminator, as JUCE writes it; the text ends at the first zero.
            if (contentSize == 0 || content[contentSize - 1] != 0)
                return false;

            if (value != nullptr)
            {
                // Checked, since a host's block may hold anything: invalid bytes become U+FFFD.
                *value = textFromUtf8 (reinterpret_cast<const char*> (content), contentSize - 1);
            }

            break;
        }

        case binaryMarker:
            if (value != nullptr)
                *value = juce::MemoryBlock (content, contentSize);

            break;

        case arrayMarker:
        {
            size_t count = 0;

            if (depth >= maxArrayDepth || ! readCompressedInt (valueEnd, count) || count > remaining (valueEnd))
                return false;

            juce::Array<juce::var> items;

            if (value != nullptr)
                items.ensureStorageAllocated ((int) count);

            for (size_t i = 0; i < count; ++i)
            {
                juce::var item;

                if (! readValue (valueEnd, depth + 1, value != nullptr ? &item : nullptr))
                    return false;

                if (value != nullptr)
                    items.add (std::move (item));
            }

            if (position != valueEnd)
                return false;

            if (value != nullptr)
                *value = std::move (items);

            return true;
        }

        default:
            // Any other kind, "undefined" too, is skipped and reads as nothing, as in JUCE.
            if (value != nullptr)
                *value = juce::var();

            break;
    }

    position = valueEnd;
    return true;
}

// The children are checked and dropped, one after the other without recursion, so that deep
// nesting costs heap in proportion to the block and no stack.
bool SavedStateReader::skipChildren (size_t count)
{
    if (count == 0)
        return true;

    std::vector<size_t> pending { count };

    while (! pending.empty())
    {
        if (pending.back() == 0)
        {
            pending.pop_back();
            continue;
        }

        --pending.back();
        Text type;

        if (! readText (type) || type.length == 0)
            return false;

        ++itemsRead;
        size_t numChildren = 0;

        if (! readProperties (nullptr, 0, nullptr)
            || ! readCompressedInt (size, numChildren) || numChildren > remaining (size))
            return false;

        if (numChildren > 0)
            pending.push_back (numChildren);
    }

    return true;
}

} // namespace velmoranth

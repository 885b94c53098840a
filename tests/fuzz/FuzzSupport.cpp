/*
 * Decodes a fuzzer's byte string into numbers, texts and var trees, and ends the run when a
 * property fails. Every reader draws on byte(), which moves one shared position forward, so the
 * order of calls decides which bytes make which value. Running out of input is no error: byte()
 * then gives 0, and the loops that build texts, arrays and objects stop early.
 */
#include "FuzzSupport.h"
#include "store/Utf8Text.h"

#include <juce_events/juce_events.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

void fuzzFailure (const char* property, const juce::String& detail)
{
    std::fprintf (stderr, "\nfuzz property failed: %s\n  with: %s\n", property, detail.toRawUTF8());
    // abort() need not flush open streams, so the message is pushed out before it.
    std::fflush (stderr);
    std::abort();
}

void initialiseJuceForFuzzing()
{
    juce::MessageManager::getInstance();
}

std::uint8_t FuzzInput::byte() noexcept
{
    return isEmpty() ? 0 : bytes[position++];
}

std::uint32_t FuzzInput::uint32() noexcept
{
    std::uint32_t value = 0;

    // The lowest byte comes first: 01 02 00 00 gives 0x201, which is 513.
    for (int i = 0; i < 4; ++i)
        value |= (std::uint32_t) byte() << (8 * i);

    return value;
}

std::uint64_t FuzzInput::uint64() noexcept
{
    return (std::uint64_t) uint32() | ((std::uint64_t) uint32() << 32);
}

double FuzzInput::anyDouble() noexcept
{
    // Half the time one of the values that rules about numbers tend to get wrong.
    static constexpr double special[] = {
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 0.0, -0.0, std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(), 0.5, -1.0, 1.0,
        1.0e-300, 2147483648.0, -2147483649.0, 9.0e18, 127.5
    };

    const auto choice = byte();

    // Bit 0 picks the branch and the other bits the entry: 8 is even and picks entry 4, -0.0. An
    // exhausted input gives choice 0, and so NaN.
    if ((choice & 1) == 0)
        return special[(choice >> 1) % (sizeof (special) / sizeof (special[0]))];

    const auto bits = uint64();
    double value;
    // Copying the bits keeps every pattern as it is, where a cast would convert the integer's
    // value.
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

juce::String FuzzInput::text (int maxCharacters)
{
    const int length = juce::jmin ((int) byte(), maxCharacters);
    juce::String result;
    result.preallocateBytes ((size_t) length * 4);

    for (int i = 0; i < length && ! isEmpty(); ++i)
    {
        const auto first = byte();
        juce::juce_wchar c = first;

        // Each remainder keeps c inside its range: 0x80 to 0x7ff, 0x800 to 0xffff, or 0x10000 to
        // 0x10ffff. For example, 0x81 then 0x05 gives 0x105, and with 0x80 added U+0185.
        if (first >= 0x80)
        {
            // 0x80..0xbf: two-byte range, 0xc0..0xef: three-byte range, 0xf0..0xff: the planes above.
            if (first < 0xc0)
                c = 0x80 + (((juce::juce_wchar) (first & 0x3f) << 8) | byte()) % 0x780;
            else if (first < 0xf0)
                c = 0x800 + (((juce::juce_wchar) (first & 0x3f) << 16) | ((juce::juce_wchar) byte() << 8) | byte()) % 0xf800;
            else
                c = 0x10000 + (uint32() % 0x100000);

            // The three-byte range spans the surrogates, which are not characters and have no
            // valid UTF-8 form.
            if (c >= 0xd800 && c <= 0xdfff)
                c = 0xfffd;
        }

        // A zero character would end the string early, so a space takes its place.
        if (c == 0)
            c = 0x20;

        result += c;
    }

    return result;
}

juce::String FuzzInput::restAsUtf8()
{
    const auto* start = reinterpret_cast<const char*> (bytes + position);
    const auto count = remaining();
    // Start and count are taken before this line, since remaining() is 0 once everything counts as
    // read.
    position = numBytes;
    // As the program makes texts from outside bytes: every text that reaches it is valid UTF-8.
    return velmoranth::textFromUtf8 (start, count);
}

juce::var FuzzInput::anyVar (int maxDepth)
{
    // At depth 0 only the kinds without children are left, which ends the recursion. Byte 21 gives
    // kind 9, an array, while depth remains, but kind 3, a 64-bit integer, at depth 0.
    const auto kind = byte() % (maxDepth > 0 ? 12 : 9);

    switch (kind)
    {
        case 0: return {};
        case 1: return juce::var::undefined();
        case 2: return (int) uint32();
        case 3: return (juce::int64) uint64();
        case 4: return anyDouble();
        case 5: return boolean();
        case 6:
        case 7: return text (64);
        case 8:
        {
            const auto size = (size_t) (byte() % 16);
            juce::MemoryBlock block (size, true);

            for (size_t i = 0; i < size; ++i)
                static_cast<std::uint8_t*> (block.getData())[i] = byte();

            return block;
        }
        case 9:
        case 10:
        {
            juce::Array<juce::var> items;
            const auto count = byte() % 8;

            // The test for the end keeps a large count from filling the array with void values
            // once the bytes run out.
            for (int i = 0; i < count && ! isEmpty(); ++i)
                items.add (anyVar (maxDepth - 1));

            return items;
        }
        default:
        {
            juce::DynamicObject::Ptr object (new juce::DynamicObject());
            const auto count = byte() % 8;

            for (int i = 0; i < count && ! isEmpty(); ++i)
            {
                // A few names that the handlers read, and any other.
                static const char* const known[] = { "soundBpm", "targetBpm", "semitones", "loop", "followHost", "start", "end" };
                // Half the picks take a known name, so that the handlers' property reads are
                // reached often: 9 gives index 2, semitones.
                const auto pick = byte();
                const juce::String name = pick < 128 ? juce::String (known[pick % 7]) : text (16);

                // A name is set once: JUCE compares a replaced value with the new one as text,
                // and its text of a NaN is undefined behaviour. The page's JSON cannot carry NaN.
                if (name.isNotEmpty() && ! object->hasProperty (name))
                    object->setProperty (name, anyVar (maxDepth - 1));
            }

            // The var takes its own reference, so the object outlives the local pointer.
            return juce::var (object.get());
        }
    }
}

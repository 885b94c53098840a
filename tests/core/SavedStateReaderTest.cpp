#include "core/SavedStateReader.h"

#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include <vector>

using velmoranth::SavedStateReader;

namespace
{
const juce::Identifier stateType ("VelmoranthState");

juce::MemoryBlock treeBlock (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    return block;
}

// The bytes of a value as JUCE writes it: equal bytes mean the same kind and the same value
// (var's own == converts between kinds).
juce::MemoryBlock valueBytes (const juce::var& v)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    v.writeToStream (out);
    return block;
}

// Builds blocks byte by byte, for the ones JUCE's writer would never make.
struct Bytes
{
    Bytes& text (const char* s)
    {
        bytes.insert (bytes.end(), s, s + std::strlen (s) + 1);
        return *this;
    }
    Bytes& raw (std::initializer_list<int> values)
    {
        for (auto v : values)
            bytes.push_back ((std::uint8_t) v);

        return *this;
    }
    // JUCE's compressed int, as OutputStream::writeCompressedInt writes it.
    Bytes& count (int n)
    {
        juce::MemoryOutputStream out;
        out.writeCompressedInt (n);
        const auto* p = static_cast<const std::uint8_t*> (out.getData());
        bytes.insert (bytes.end(), p, p + out.getDataSize());
        return *this;
    }
    juce::MemoryBlock block() const { return { bytes.data(), bytes.size() }; }

    std::vector<std::uint8_t> bytes;
};

juce::ValueTree readBlock (const juce::MemoryBlock& block, std::initializer_list<juce::Identifier> wanted,
                           size_t* items = nullptr)
{
    SavedStateReader reader (block.getData(), block.getSize());
    auto tree = reader.read (stateType, wanted);

    if (items != nullptr)
        *items = reader.getItemsRead();

    return tree;
}

// A random tree of every kind of value JUCE writes, with children down to a few levels.
juce::var randomValue (juce::Random& r, int depth)
{
    switch (r.nextInt (depth < 3 ? 11 : 10))
    {
        case 0: return r.nextInt();
        case 1: return (juce::int64) r.nextInt64();
        case 2: return r.nextDouble() * 1.0e6 - 5.0e5;
        case 3: return true;
        case 4: return false;
        case 5: return {};
        case 6: return juce::var::undefined();
        case 7: return juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 \xe9\x9f\xb3") + juce::String (r.nextInt (1000));
        case 8: return juce::String();
        case 9:
        {
            juce::MemoryBlock m ((size_t) r.nextInt (40));
            r.fillBitsRandomly (m.getData(), m.getSize());
            return m;
        }
        default:
        {
            juce::Array<juce::var> items;
            for (int i = r.nextInt (5); --i >= 0;)
                items.add (randomValue (r, depth + 1));
            return items;
        }
    }
}

juce::ValueTree randomTree (juce::Random& r, const juce::Identifier& type, int depth)
{
    juce::ValueTree tree (type);

    for (int i = r.nextInt (6); --i >= 0;)
        tree.setProperty ("p" + juce::String (r.nextInt (8)), randomValue (r, 0), nullptr);

    for (int i = depth < 3 ? r.nextInt (3) : 0; --i >= 0;)
        tree.appendChild (randomTree (r, "child" + juce::String (i), depth + 1), nullptr);

    return tree;
}

// A state whose "previewGain" is an array of one array of one ... of nothing, `depth` arrays deep.
juce::MemoryBlock nestedArrays (int depth)
{
    // Each level is a value: its size, the array marker, the count 1 and the next level.
    std::vector<int> sizes ((size_t) depth + 1, 0);

    for (int level = depth - 1; level >= 0; --level)
    {
        juce::MemoryOutputStream prefix;
        prefix.writeCompressedInt (sizes[(size_t) level + 1]);
        sizes[(size_t) level] = 3 + (int) prefix.getDataSize() + sizes[(size_t) level + 1];
    }

    auto b = Bytes().text ("VelmoranthState").count (1).text ("previewGain");

    for (int level = 0; level < depth; ++level)
        b.count (sizes[(size_t) level]).raw ({ 7, 1, 1 });

    return b.count (0).count (0).block(); // the innermost value (nothing), then no children
}

const std::initializer_list<juce::Identifier> allNames { "p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7" };
} // namespace

// Whatever JUCE's writer makes, this reader reads as JUCE's reader does.
TEST (SavedStateReader, ReadsWhatJuceWritesAsJuceReadsIt)
{
    juce::Random r (12);

    for (int n = 0; n < 300; ++n)
    {
        const auto written = randomTree (r, stateType, 0);
        const auto block = treeBlock (written);
        const auto juceTree = juce::ValueTree::readFromData (block.getData(), block.getSize());
        size_t items = 0;
        const auto ours = readBlock (block, allNames, &items);

        ASSERT_TRUE (ours.isValid()) << n;
        EXPECT_EQ (ours.getType(), stateType);
        EXPECT_EQ (ours.getNumChildren(), 0); // dropped after being checked
        ASSERT_EQ (ours.getNumProperties(), juceTree.getNumProperties()) << n;
        EXPECT_LE (items, block.getSize());

        for (int i = 0; i < juceTree.getNumProperties(); ++i)
        {
            const auto name = juceTree.getPropertyName (i);
            EXPECT_EQ (valueBytes (ours[name]), valueBytes (juceTree[name])) << n << " " << name.toString();
        }
    }

    // Only the wanted properties are kept; a name given twice counts by its last value.
    juce::ValueTree t (stateType);
    t.setProperty ("a", 1, nullptr);
    t.setProperty ("b", "two", nullptr);
    auto twice = Bytes().text ("VelmoranthState").count (3)
                     .text ("b").count (5).raw ({ 1, 1, 0, 0, 0 })
                     .text ("c").count (0)
                     .text ("b").count (5).raw ({ 1, 2, 0, 0, 0 })
                     .count (0).block();
    const auto kept = readBlock (twice, { "b" });
    ASSERT_EQ (kept.getNumProperties(), 1);
    EXPECT_EQ (valueBytes (kept["b"]), valueBytes (2));
    EXPECT_EQ (readBlock (treeBlock (t), { "b" }).getNumProperties(), 1);

    // Another type, or bytes after the tree.
    EXPECT_FALSE (readBlock (treeBlock (juce::ValueTree ("Other")), allNames).isValid());
    auto padded = treeBlock (t);
    padded.append ("\x01\x02junk", 6);
    EXPECT_EQ ((int) readBlock (padded, { "a" })["a"], 1);
}

// Blocks that claim more than they hold are refused at once, having touched no more items than
// they have bytes; none of them reaches the value or the children it claims.
TEST (SavedStateReader, RefusesCountsBeyondTheEnd)
{
    const int huge = 0x7fffffff;
    const auto name = Bytes().text ("VelmoranthState");
    const auto gain = Bytes (name).count (1).text ("previewGain");
    const auto twoProperties = Bytes (name).count (2).text ("previewGain");

    struct Case { const char* what; juce::MemoryBlock block; };
    std::vector<Case> cases {
        { "a property count of 2^31 - 1 and nothing else", Bytes (name).count (huge).block() },
        { "the same padded to 30 bytes", Bytes (name).count (huge).raw ({ 0, 0, 0, 0, 0, 0, 0, 0, 0 }).block() },
        { "a property count one too many", Bytes (twoProperties).count (5).raw ({ 1, 0, 0, 0, 0 }).count (0).block() },
        { "a value claiming an array of 2^31 - 1 items", Bytes (gain).count (6).raw ({ 7 }).count (huge).count (0).block() },
        { "an array one item short", Bytes (gain).count (4).raw ({ 7 }).count (3).count (0).count (0).count (0).block() },
        { "a binary value of 2 GiB", Bytes (gain).count (huge).raw ({ 8, 1, 2, 3 }).block() },
        { "a text value of 2 GiB", Bytes (gain).count (huge).raw ({ 5, 'a', 0 }).block() },
        { "a text value without its terminator", Bytes (gain).count (3).raw ({ 5, 'a', 'b' }).count (0).block() },
        { "an int value of the wrong size", Bytes (gain).count (3).raw ({ 1, 1, 0 }).count (0).block() },
        { "a name without its terminator", Bytes (name).count (1).raw ({ 'p', 'r' }).block() },
        { "an empty name", Bytes (name).count (1).raw ({ 0 }).count (0).count (0).block() },
        { "a negative count", Bytes (name).count (-1).count (0).block() },
        { "a compressed int of five bytes", Bytes (name).raw ({ 5, 1, 0, 0, 0, 0 }).count (0).block() },
        { "no child count", Bytes (name).count (0).block() },
        { "2^31 - 1 children", Bytes (name).count (0).count (huge).block() },
        { "a child of 2^31 - 1 children", Bytes (name).count (0).count (1).text ("c").count (0).count (huge).block() },
        { "a child with a property count of 2^31 - 1", Bytes (name).count (0).count (1).text ("c").count (huge).block() },
        { "a child with an empty type", Bytes (name).count (0).count (1).raw ({ 0 }).count (0).count (0).block() },
        { "only a type", Bytes (name).block() },
        { "a type without its terminator", Bytes().raw ({ 'V', 'e', 'l' }).block() },
    };

    // Arrays in arrays deeper than the reader recurses.
    cases.push_back ({ "arrays nested too deep", nestedArrays (SavedStateReader::maxArrayDepth + 1) });
    EXPECT_TRUE (readBlock (nestedArrays (SavedStateReader::maxArrayDepth), { "previewGain" }).isValid());

    for (const auto& c : cases)
    {
        size_t items = 0;
        EXPECT_FALSE (readBlock (c.block, { "previewGain" }, &items).isValid()) << c.what;
        EXPECT_LE (items, c.block.getSize()) << c.what;
    }

    SavedStateReader none (nullptr, 10);
    EXPECT_FALSE (none.read (stateType, {}).isValid());
}

// Children nested a hundred thousand deep (JUCE's reader recurses once per level and runs out of
// stack) and a hundred thousand properties (JUCE's reader pools every name and looks each one up
// in all before it) cost time in proportion to their bytes.
TEST (SavedStateReader, DeepAndWideBlocksAreReadInOnePass)
{
    const int n = 100000;
    auto deep = Bytes().text ("VelmoranthState").count (1).text ("previewGain").count (9).raw ({ 4 });
    deep.raw ({ 0, 0, 0, 0, 0, 0, 0xe0, 0x3f }); // 0.5
    deep.count (1);

    for (int i = 0; i < n; ++i)
        deep.text ("c").count (0).count (i + 1 < n ? 1 : 0);

    const auto deepBlock = deep.block();
    size_t items = 0;
    const auto tree = readBlock (deepBlock, { "previewGain" }, &items);
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (valueBytes (tree["previewGain"]), valueBytes (0.5));
    EXPECT_LE (items, deepBlock.getSize());
    EXPECT_GE (items, (size_t) n);

    auto wide = Bytes().text ("VelmoranthState").count (n + 1);

    for (int i = 0; i < n; ++i)
        wide.text (("p" + juce::String (i)).toRawUTF8()).count (0);

    wide.text ("uiState").count (4).raw ({ 5, 'o', 'k', 0 }).count (0);
    const auto wideBlock = wide.block();
    const auto wideTree = readBlock (wideBlock, { "uiState" }, &items);
    ASSERT_TRUE (wideTree.isValid());
    EXPECT_EQ (wideTree.getNumProperties(), 1);
    EXPECT_EQ (wideTree["uiState"].toString(), "ok");
    EXPECT_LE (items, wideBlock.getSize());

    // The same with the children cut short at any depth is refused.
    for (auto cut : { (size_t) 40, deepBlock.getSize() / 2, deepBlock.getSize() - 1 })
        EXPECT_FALSE (readBlock (juce::MemoryBlock (deepBlock.getData(), cut), { "previewGain" }).isValid()) << cut;
}

// Random bytes behind the state's name: one block in a few hundred used to keep JUCE's reader
// busy for most of a minute.
TEST (SavedStateReader, RandomBlocksCostTheirLength)
{
    juce::Random r (43);

    for (int i = 0; i < 2000; ++i)
    {
        auto block = Bytes().text ("VelmoranthState").block();
        juce::MemoryBlock junk ((size_t) r.nextInt ({ 1, 300 }));
        r.fillBitsRandomly (junk.getData(), junk.getSize());
        block.append (junk.getData(), junk.getSize());

        size_t items = 0;
        (void) readBlock (block, { "previewGain", "uiState" }, &items);
        EXPECT_LE (items, block.getSize());
    }
}

TEST (SavedStateReader, RepeatedPropertyHoldingNaNGivesTheLastValue)
{
    // "uiState" twice: first an array holding NaN, then an array holding a text. Setting the
    // second over the first once compared the two as texts, which for NaN is undefined behaviour
    // (the sanitizer build reports it).
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::uint8_t nanBytes[8];
    std::memcpy (nanBytes, &nan, 8);

    Bytes b;
    b.text ("VelmoranthState").count (2);
    // Each value: its size, the array marker, one item (its size, its marker, its content).
    b.text ("uiState").count (14).raw ({ 7 }).count (1).count (9).raw ({ 4 });
    b.bytes.insert (b.bytes.end(), nanBytes, nanBytes + 8);
    b.text ("uiState").count (8).raw ({ 7 }).count (1).count (3).raw ({ 5, 'x', 0 });
    b.count (0);

    const auto tree = readBlock (b.block(), { juce::Identifier ("uiState") });
    ASSERT_TRUE (tree.isValid());
    const auto value = tree.getProperty ("uiState");
    ASSERT_TRUE (value.isArray());
    ASSERT_EQ (value.size(), 1);
    EXPECT_EQ (value[0].toString(), "x");
}

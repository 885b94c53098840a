/*
 * Checks what a VelmoranthProcessor writes as its saved state, what it accepts back, and the size
 * limits of its UI text and cache. Most tests make a block of bytes, pass it to
 * setStateInformation and read the getters: the block comes from a real save, from a hand-made
 * ValueTree or from raw bytes. Two rules run through them: a well-formed tree may have single
 * properties ignored, while a damaged block must change nothing. The damage tests edit a real save
 * at byte offsets, so they depend on the property order and types that the first test fixes.
 */
#include "core/VelmoranthProcessor.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace
{
juce::MemoryBlock save (VelmoranthProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Builds states that the processor would not save itself, with properties of a wrong type or
// missing.
juce::MemoryBlock treeBlock (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    return block;
}

void restore (VelmoranthProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// "x" takes one byte in UTF-8, so n characters are exactly n bytes and the limits can be hit to
// the byte.
juce::String textOfBytes (size_t n) { return juce::String::repeatedString ("x", (int) n); }
} // namespace

TEST (ProcessorState, FreshStateHasExactTypesAndValues)
{
    VelmoranthProcessor p;
    const auto block = save (p);
    const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());

    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getType().toString(), "VelmoranthState");
    ASSERT_EQ (tree.getNumProperties(), 4);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "previewGain");
    EXPECT_EQ (tree.getPropertyName (1).toString(), "uiState");
    EXPECT_EQ (tree.getPropertyName (2).toString(), "editorWidth");
    EXPECT_EQ (tree.getPropertyName (3).toString(), "editorHeight");

    EXPECT_TRUE (tree["previewGain"].isDouble());
    // The gain is a float widened to double, about 0.80000001, so comparing with the double 0.8
    // would fail.
    EXPECT_EQ ((double) tree["previewGain"], (double) 0.8f);
    EXPECT_TRUE (tree["uiState"].isString());
    EXPECT_EQ (tree["uiState"].toString(), "");
    EXPECT_TRUE (tree["editorWidth"].isInt());
    EXPECT_EQ ((int) tree["editorWidth"], 0);
    EXPECT_TRUE (tree["editorHeight"].isInt());

    // Restoring it leaves the (unset) editor size alone; a saved size survives a round trip.
    p.setEditorSize (900, 600);
    restore (p, block);
    EXPECT_EQ (p.getEditorSize(), std::make_pair (900, 600));

    VelmoranthProcessor q;
    p.storeUiState ("{\"tab\":2}");
    p.setPreviewGain (0.25f);
    restore (q, save (p));
    EXPECT_EQ (q.getPreviewGain(), 0.25f);
    EXPECT_EQ (q.loadUiState(), "{\"tab\":2}");
    EXPECT_EQ (q.getEditorSize(), std::make_pair (900, 600));
}

TEST (ProcessorState, PropertiesOfTheWrongTypeOrRangeAreIgnoredAlone)
{
    struct Case { juce::var gain; float expected; };

    // Numbers outside 0 to 1 are limited, so 2.5 gives 1 and -3 gives 0, and a plain int is
    // accepted like a double. Text, bool and int64 are ignored and leave the default 0.8. The
    // uiState of 42 in the same tree is ignored too, which must not stop a valid gain from being
    // taken.
    for (const auto& c : { Case { 2.5, 1.0f }, Case { 0, 0.0f }, Case { "0.5", 0.8f }, Case { true, 0.8f },
                           Case { (juce::int64) 1, 0.8f }, Case { -3.0, 0.0f } })
    {
        VelmoranthProcessor p;
        juce::ValueTree t ("VelmoranthState");
        t.setProperty ("previewGain", c.gain, nullptr);
        t.setProperty ("uiState", 42, nullptr);
        restore (p, treeBlock (t));
        EXPECT_EQ (p.getPreviewGain(), c.expected) << c.gain.toString();
        EXPECT_EQ (p.loadUiState(), "");
    }

    struct Size { juce::var w, h; std::pair<int, int> expected; };

    // Width and height are taken together or not at all: 900 x 9000 leaves both at 0. The limits
    // are inclusive, as 8192 x 1 passes. Unlike the gain, a size must be an int, so 900.0 is
    // refused.
    for (const auto& c : { Size { 900, 9000, { 0, 0 } }, Size { 900, 700, { 900, 700 } }, Size { 0, 700, { 0, 0 } },
                           Size { 900.0, 700, { 0, 0 } }, Size { 8192, 1, { 8192, 1 } } })
    {
        VelmoranthProcessor p;
        juce::ValueTree t ("VelmoranthState");
        t.setProperty ("editorWidth", c.w, nullptr);
        t.setProperty ("editorHeight", c.h, nullptr);
        restore (p, treeBlock (t));
        EXPECT_EQ (p.getEditorSize(), c.expected) << c.w.toString() << "x" << c.h.toString();
    }
}

TEST (ProcessorState, BadBlocksChangeNothing)
{
    VelmoranthProcessor p;
    p.setPreviewGain (0.3f);
    p.storeUiState ("kept");

    // A readable tree with a valid gain, but of another type: the type name alone must rule it
    // out.
    juce::ValueTree other ("SomethingElse");
    other.setProperty ("previewGain", 1.0, nullptr);
    restore (p, treeBlock (other));

    // The fixed seed gives the same 50 blocks in each run, of 1 to 299 bytes, so a failure can be
    // repeated.
    juce::Random random (99);
    for (int i = 0; i < 50; ++i)
    {
        juce::MemoryBlock junk ((size_t) random.nextInt ({ 1, 300 }));
        random.fillBitsRandomly (junk.getData(), junk.getSize());
        restore (p, junk);
    }

    // Null data with a size, and data with size 0, are each refused without reading a byte.
    p.setStateInformation (nullptr, 10);
    p.setStateInformation ("x", 0);

    EXPECT_EQ (p.getPreviewGain(), 0.3f);
    EXPECT_EQ (p.loadUiState(), "kept");
}

TEST (ProcessorState, UiStateOfInvalidUtf8IsRestoredAsValidText)
{
    // A block by hand: the tree, one property "uiState", a text value whose bytes are not UTF-8,
    // no children. Such a text once came back from a save as other bytes than it went in.
    const char text[] = "a\xff" "b\xc3" "c\xe0\x80\x80" "d";
    juce::MemoryOutputStream out;
    out.write ("VelmoranthState", 16);
    out.writeCompressedInt (1);
    out.write ("uiState", 8);
    // A value's size counts its type byte as well as the text with its closing zero: 1 + 10 = 11.
    // The names above are likewise written with their zero, 15 + 1 and 7 + 1 bytes.
    out.writeCompressedInt ((int) sizeof (text) + 1);
    out.writeByte (5);
    out.write (text, sizeof (text));
    out.writeCompressedInt (0);

    VelmoranthProcessor p;
    restore (p, out.getMemoryBlock());

    const auto restored = p.loadUiState();
    // Each byte that starts or belongs to no valid sequence becomes one U+FFFD: one for ff, one
    // for c3 cut short by the "c", and three for e0 80 80, an overlong form.
    EXPECT_EQ (restored, juce::String (juce::CharPointer_UTF8 ("a\xef\xbf\xbd" "b\xef\xbf\xbd" "c\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" "d")));
    EXPECT_EQ (restored.getNumBytesAsUTF8(), std::strlen (restored.toRawUTF8()));

    // The repaired text must be stable: a second save and restore gives the same text.
    VelmoranthProcessor q;
    restore (q, save (p));
    EXPECT_EQ (q.loadUiState(), restored);
}

TEST (ProcessorState, UiStateLimitIsOneMebibyte)
{
    VelmoranthProcessor p;
    EXPECT_TRUE (p.storeUiState (textOfBytes (1048576)));
    EXPECT_EQ (p.loadUiState().getNumBytesAsUTF8(), 1048576u);
    // A refused text leaves the stored one in place, which the next line checks by its length.
    EXPECT_FALSE (p.storeUiState (textOfBytes (1048577)));
    EXPECT_EQ (p.loadUiState().getNumBytesAsUTF8(), 1048576u);

    // Counted in UTF-8 bytes, not characters: 524,289 two-byte characters are too many.
    EXPECT_FALSE (p.storeUiState (juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 524289)));
}

TEST (ProcessorState, CacheEvictsInTheOrderOfStoring)
{
    VelmoranthProcessor p;
    // Each entry is 20 MiB and one letter. Two fit together, a third pushes one out, and the last
    // letter tells which value came back.
    const auto twenty = textOfBytes (20 * 1024 * 1024);

    EXPECT_TRUE (p.storeCacheEntry ("A", twenty + "a"));
    EXPECT_TRUE (p.storeCacheEntry ("B", twenty + "b"));

    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE (p.findCacheEntry ("A").endsWith ("a")); // reading does not protect A

    EXPECT_TRUE (p.storeCacheEntry ("C", twenty + "c"));
    EXPECT_EQ (p.findCacheEntry ("A"), "");
    EXPECT_TRUE (p.findCacheEntry ("B").endsWith ("b"));
    EXPECT_TRUE (p.findCacheEntry ("C").endsWith ("c"));

    // Storing B again makes it the newest: C goes first now.
    EXPECT_TRUE (p.storeCacheEntry ("B", twenty + "B"));
    EXPECT_TRUE (p.storeCacheEntry ("D", twenty + "d"));
    EXPECT_EQ (p.findCacheEntry ("C"), "");
    EXPECT_TRUE (p.findCacheEntry ("B").endsWith ("B"));

    // Too large for one entry: refused, nothing evicted.
    EXPECT_FALSE (p.storeCacheEntry ("E", textOfBytes (25165825)));
    EXPECT_TRUE (p.findCacheEntry ("D").endsWith ("d"));
    EXPECT_TRUE (p.storeCacheEntry ("F", textOfBytes (25165824)));
    // An empty value can be stored, but it reads back the same as a missing key, so a caller can't
    // tell the two apart.
    EXPECT_TRUE (p.storeCacheEntry ("G", ""));
    EXPECT_EQ (p.findCacheEntry ("G"), "");
    EXPECT_EQ (p.findCacheEntry ("missing"), "");
}

TEST (ProcessorState, CacheIsNotSaved)
{
    // Both processors are alive at the same time, so this also shows that one does not see the
    // other's entries.
    VelmoranthProcessor p, q;
    p.storeCacheEntry ("k", "v");
    restore (q, save (p));
    EXPECT_EQ (q.findCacheEntry ("k"), "");
}

namespace
{
// A processor whose state differs in every part from the real state below.
struct Settled
{
    Settled()
    {
        p.setPreviewGain (0.3f);
        p.storeUiState ("kept");
        p.setEditorSize (640, 480);
    }

    void expectUnchanged (const juce::String& what) const
    {
        EXPECT_EQ (p.getPreviewGain(), 0.3f) << what;
        EXPECT_EQ (p.loadUiState(), "kept") << what;
        EXPECT_EQ (p.getEditorSize(), std::make_pair (640, 480)) << what;
    }

    VelmoranthProcessor p;
};

juce::MemoryBlock realState()
{
    VelmoranthProcessor source;
    source.setPreviewGain (0.25f);
    // The text is 24 bytes long because the last letter of the name takes two. With its closing
    // zero and type byte the saved size is 26.
    source.storeUiState (juce::String::fromUTF8 ("{\"tab\":2,\"name\":\"caf\xc3\xa9\"}"));
    source.setEditorSize (900, 600);
    return save (source);
}

// The block with `length` bytes at `offset` replaced by `bytes`.
juce::MemoryBlock splice (const juce::MemoryBlock& block, size_t offset, size_t length, const std::vector<int>& bytes)
{
    juce::MemoryBlock out (block.getData(), offset);

    for (auto b : bytes)
    {
        const auto byte = (juce::uint8) b;
        out.append (&byte, 1);
    }

    out.append (static_cast<const char*> (block.getData()) + offset + length, block.getSize() - offset - length);
    return out;
}

// Where the value after a property's name starts.
size_t after (const juce::MemoryBlock& block, const char* name)
{
    const auto* data = static_cast<const char*> (block.getData());

    // The closing zero is compared too, so a longer name that begins the same does not match. The
    // loop condition keeps those strlen + 1 bytes inside the block.
    for (size_t i = 0; i + std::strlen (name) < block.getSize(); ++i)
        if (std::memcmp (data + i, name, std::strlen (name) + 1) == 0)
            return i + std::strlen (name) + 1;

    // ASSERT_ macros need a function that returns void, so a missing name is reported this way and
    // the caller goes on with offset 0.
    ADD_FAILURE() << name;
    return 0;
}
} // namespace

// A damaged real state is refused whole, at once: cut anywhere, or with any count or size made
// larger than what follows it. Bytes after a whole state change nothing of it.
TEST (ProcessorState, TruncatedAndInflatedStatesAreRefusedWhole)
{
    VelmoranthProcessor keepsTheStore; // one store for all the processors below
    const auto block = realState();

    {
        // The undamaged block must be accepted first, or the refusals below would prove nothing.
        Settled s;
        restore (s.p, block);
        EXPECT_EQ (s.p.getPreviewGain(), 0.25f);
        EXPECT_EQ (s.p.getEditorSize(), std::make_pair (900, 600));

        Settled padded;
        auto longer = block;
        longer.append ("\x04\xff\xff\xff\x7f", 5);
        restore (padded.p, longer);
        EXPECT_EQ (padded.p.getPreviewGain(), 0.25f);
    }

    // The last cut removes only the final byte, the count of children. All four properties are
    // still there, and the state must be refused even so.
    for (size_t cut = 1; cut < block.getSize(); ++cut)
    {
        Settled s;
        restore (s.p, juce::MemoryBlock (block.getData(), cut));
        s.expectUnchanged ("cut to " + juce::String ((int) cut));
    }

    // A compressed int is a byte telling how many bytes follow, then those bytes with the lowest
    // first: 04 ff ff ff 7f is 0x7fffffff, or 2^31 - 1. Small values such as 5 take two bytes, 01
    // 05, and zero is the single byte 00.
    const std::vector<int> huge { 0x04, 0xff, 0xff, 0xff, 0x7f };
    const auto uiSize = after (block, "uiState");
    struct Case { const char* what; size_t offset, length; std::vector<int> bytes; };
    // Offset 16 is the count of properties, right behind the type name and its zero. A size that
    // is one too large, such as 10 for the gain's 1 + 8 bytes, still fits in the block but takes
    // in the first byte of the next name, so everything after it is read one byte late. The count
    // of children is the block's last byte.
    const Case cases[] = {
        { "five properties", 16, 2, { 0x01, 0x05 } },
        { "2^31 - 1 properties", 16, 2, huge },
        { "the gain's size one more", after (block, "previewGain"), 2, { 0x01, 0x0a } },
        { "the gain's size 2^31 - 1", after (block, "previewGain"), 2, huge },
        { "the text's size one more", uiSize, 2, { 0x01, (int) static_cast<const juce::uint8*> (block.getData())[uiSize + 1] + 1 } },
        { "the text's size 2^31 - 1", uiSize, 2, huge },
        { "the width's size one more", after (block, "editorWidth"), 2, { 0x01, 0x06 } },
        { "the height's size 2^31 - 1", after (block, "editorHeight"), 2, huge },
        { "one child", block.getSize() - 1, 1, { 0x01, 0x01 } },
        { "2^31 - 1 children", block.getSize() - 1, 1, huge },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case, so a state wrongly accepted in one can't affect the next.
        Settled s;
        restore (s.p, splice (block, c.offset, c.length, c.bytes));
        s.expectUnchanged (c.what);
    }
}

// Blocks that used to keep the host's thread busy for minutes, run it out of memory or out of
// stack are refused (or, when whole, read) at once.
TEST (ProcessorState, CraftedBlocksReturnAtOnce)
{
    VelmoranthProcessor keepsTheStore;
    auto named = [] (std::initializer_list<int> rest)
    {
        juce::MemoryBlock b ("VelmoranthState", 16);
        for (auto v : rest)
        {
            const auto byte = (juce::uint8) v;
            b.append (&byte, 1);
        }
        return b;
    };

    // The huge number sits in a different place each time: the count of properties, a count inside
    // a value whose own size of 6 is right, the size of a value, the root's count of children, and
    // the count of children of a child.
    const juce::MemoryBlock blocks[] = {
        named ({ 0x04, 0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), // 30 bytes, 2^31 - 1 properties
        named ({ 0x01, 0x01, 'u', 'i', 'S', 't', 'a', 't', 'e', 0, 0x01, 0x06, 0x07, 0x04, 0xff, 0xff, 0xff, 0x7f }),
        named ({ 0x01, 0x01, 'u', 'i', 'S', 't', 'a', 't', 'e', 0, 0x04, 0xff, 0xff, 0xff, 0x7f, 0x08, 1, 2 }),
        named ({ 0x00, 0x04, 0xff, 0xff, 0xff, 0x7f }),
        named ({ 0x00, 0x01, 0x01, 'c', 0, 0x00, 0x04, 0xff, 0xff, 0xff, 0x7f }),
    };

    for (const auto& b : blocks)
    {
        Settled s;
        restore (s.p, b);
        s.expectUnchanged (juce::String::toHexString (b.getData(), (int) b.getSize()));
    }

    // A whole state whose children nest 200,000 deep.
    const auto state = realState();
    juce::MemoryOutputStream out;
    out.write (state.getData(), state.getSize() - 1); // all but its count of children
    out.write ("\x01\x01", 2);

    // Each level is a name "c", no properties and one child, 5 bytes; the innermost has no child
    // and takes 4. That makes just under 1 MB. The lengths are given because the literals contain
    // zeros.
    for (int i = 0; i < 200000; ++i)
        out.write (i + 1 < 200000 ? "c\0\0\x01\x01" : "c\0\0\0", i + 1 < 200000 ? 5 : 4);

    const auto deep = out.getMemoryBlock();

    Settled s;
    // This block is whole, so it must be accepted and the root's values taken. Code that calls
    // itself once per level would need 200,000 stack frames here.
    restore (s.p, deep);
    EXPECT_EQ (s.p.getPreviewGain(), 0.25f);
    EXPECT_EQ (s.p.getEditorSize(), std::make_pair (900, 600));
}

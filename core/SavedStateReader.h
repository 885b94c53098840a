#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <cstdint>
#include <initializer_list>

namespace velmoranth
{

// Reads a saved state: one value tree in JUCE's binary stream form (ValueTree::writeToStream).
// JUCE's own reader trusts the counts it finds and goes on reading (and allocating) after the data
// has ended, so a damaged block can keep a host busy for minutes. This one checks every count,
// length and size against the bytes that are left before acting on it: a block of n bytes costs
// time and memory in proportion to n, whatever it claims. A block that ends before its tree does,
// or whose parts disagree with their sizes, gives no tree at all; bytes after the tree are
// ignored, as JUCE ignores them.
// Threading: any thread; one reader per block.
class SavedStateReader final
{
public:
    SavedStateReader (const void* data, size_t size) noexcept;

    // The tree, when it is whole and of this type, with those of its properties that are named in
    // `wanted` (its children and its other properties are checked, then dropped); otherwise an
    // invalid tree. Of a property that appears more than once the last one counts, as in JUCE.
    juce::ValueTree read (const juce::Identifier& type, std::initializer_list<juce::Identifier> wanted);

    // Trees, properties and values met so far. Each takes at least one byte of the block.
    size_t getItemsRead() const noexcept { return itemsRead; }

    // Arrays inside arrays deeper than this are refused: values are read recursively.
    static constexpr int maxArrayDepth = 32;

private:
    struct Text
    {
        const char* start = nullptr;
        size_t length = 0;
    };

    size_t remaining (size_t end) const noexcept { return end - position; }
    bool readCompressedInt (size_t end, size_t& value);
    bool readText (Text& text);
    bool readProperties (const juce::Identifier* wanted, size_t numWanted, juce::ValueTree* tree);
    bool readValue (size_t end, int depth, juce::var* value);
    bool skipChildren (size_t count);

    const std::uint8_t* bytes;
    size_t size;
    size_t position = 0;
    size_t itemsRead = 0;

    JUCE_DECLARE_NON_COPYABLE (SavedStateReader)
};

} // namespace velmoranth

// The host's saved-state blocks restored into a real processor.
// Property: nothing crashes or hangs; after any block the gain is finite and within 0..1, the UI
// state is valid UTF-8 of at most 1 MiB, and the editor size is unset or both sides are within 1..8192; a block
// that the reader refuses changes nothing, and one that it takes changes exactly what its
// properties allow; a block that the reader takes reads the same with JUCE's own reader (unless
// it has children or a property repeats, where JUCE's reader is undefined for NaN); the
// state the processor then saves restores to itself.
#include "FuzzSupport.h"
#include "core/SavedStateReader.h"
#include "core/VelmoranthProcessor.h"
#include "store/Utf8Text.h"

#include <cmath>
#include <cstring>
#include <set>

namespace
{
VelmoranthProcessor* processor = nullptr;

struct Snapshot
{
    float gain;
    juce::String uiState;
    std::pair<int, int> size;

    bool operator== (const Snapshot& other) const
    {
        return gain == other.gain && uiState == other.uiState && size == other.size;
    }
};

Snapshot snapshot()
{
    return { processor->getPreviewGain(), processor->loadUiState(), processor->getEditorSize() };
}

juce::String describe (const Snapshot& s)
{
    return "gain " + juce::String (s.gain, 9) + ", ui state of " + juce::String (s.uiState.getNumBytesAsUTF8())
           + " bytes, size " + juce::String (s.size.first) + "x" + juce::String (s.size.second);
}

bool sameValue (const juce::var& a, const juce::var& b)
{
    if (a.isDouble() && b.isDouble() && std::isnan ((double) a) && std::isnan ((double) b))
        return true;

    // JUCE keeps invalid UTF-8 as it stands; the reader makes it valid.
    if (a.isString() && b.isString())
    {
        const auto* raw = a.toString().toRawUTF8();
        return velmoranth::textFromUtf8 (raw, std::strlen (raw)) == b.toString();
    }

    if (a.isArray() && b.isArray())
    {
        if (a.size() != b.size())
            return false;

        for (int i = 0; i < a.size(); ++i)
            if (! sameValue (a[i], b[i]))
                return false;

        return true;
    }

    return a.equalsWithSameType (b);
}

// The text's bytes are valid UTF-8 and as many as JUCE counts, so that copies by that count stay
// inside it.
bool isValidText (const juce::String& text)
{
    const auto* raw = text.toRawUTF8();
    const auto length = std::strlen (raw);
    return length == text.getNumBytesAsUTF8() && juce::CharPointer_UTF8::isValidString (raw, (int) length);
}

// Whether a property name appears twice in the top tree, or the tree has children (whose
// properties may repeat). JUCE's reader compares repeated values, which is undefined behaviour in
// JUCE for a NaN, so it is not asked about such blocks. Only called on blocks that the reader
// took whole.
bool mayRepeatProperties (const std::uint8_t* data, size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    juce::ignoreUnused (in.readString());
    const auto count = in.readCompressedInt();
    std::set<juce::String> names;

    for (int i = 0; i < count; ++i)
    {
        if (! names.insert (in.readString()).second)
            return true;

        const auto valueSize = in.readCompressedInt();
        in.skipNextBytes (valueSize);
    }

    return in.readCompressedInt() != 0;
}

const juce::Identifier type ("VelmoranthState"), gainId ("previewGain"), uiId ("uiState"),
    widthId ("editorWidth"), heightId ("editorHeight");
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseJuceForFuzzing();
    processor = new VelmoranthProcessor(); // lives for the whole run, as in a host
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const auto before = snapshot();
    processor->setStateInformation (data, (int) size);
    const auto after = snapshot();

    FUZZ_CHECK (std::isfinite (after.gain) && after.gain >= 0.0f && after.gain <= 1.0f, describe (after));
    FUZZ_CHECK (after.uiState.getNumBytesAsUTF8() <= VelmoranthProcessor::maxUiStateBytes, describe (after));
    FUZZ_CHECK (isValidText (after.uiState), describe (after));
    FUZZ_CHECK (after.size == std::make_pair (0, 0)
                    || (after.size.first >= 1 && after.size.first <= 8192 && after.size.second >= 1 && after.size.second <= 8192),
                describe (after));

    velmoranth::SavedStateReader reader (data, size);
    const auto tree = reader.read (type, { gainId, uiId, widthId, heightId });
    FUZZ_CHECK (reader.getItemsRead() <= size, juce::String (reader.getItemsRead()));

    if (! tree.isValid())
    {
        FUZZ_CHECK (after == before, describe (before) + " became " + describe (after));
        return 0;
    }

    // What the restore must have done, worked out from the tree.
    auto expected = before;
    const auto gain = tree.getProperty (gainId);

    if (gain.isInt() || gain.isDouble())
    {
        const auto value = (float) (double) gain;
        expected.gain = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
    }

    const auto text = tree.getProperty (uiId);

    if (text.isString() && text.toString().getNumBytesAsUTF8() <= VelmoranthProcessor::maxUiStateBytes)
        expected.uiState = text.toString();

    const auto width = tree.getProperty (widthId), height = tree.getProperty (heightId);

    if (width.isInt() && height.isInt() && (int) width >= 1 && (int) width <= 8192 && (int) height >= 1 && (int) height <= 8192)
        expected.size = { (int) width, (int) height };

    FUZZ_CHECK (after == expected, "expected " + describe (expected) + ", got " + describe (after));

    // A block that this reader takes is whole, so JUCE's reader finishes on it too and must agree.
    if (! mayRepeatProperties (data, size))
    {
        const auto juceTree = juce::ValueTree::readFromData (data, size);
        FUZZ_CHECK (juceTree.hasType (type), juceTree.getType().toString());

        for (const auto& id : { gainId, uiId, widthId, heightId })
            FUZZ_CHECK (juceTree.hasProperty (id) == tree.hasProperty (id) && sameValue (juceTree.getProperty (id), tree.getProperty (id)),
                        id.toString() + ": " + juceTree.getProperty (id).toString() + " / " + tree.getProperty (id).toString());
    }

    // What the processor saves now restores to the same state.
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    FUZZ_CHECK (snapshot() == after, describe (after) + " came back as " + describe (snapshot()));

    return 0;
}

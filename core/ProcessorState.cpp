/*
 * Saves and restores the processor's state as one JUCE value tree and keeps the page's data, a UI
 * text and a size-limited cache. Restoring goes through storeUiState and setEditorSize, so a text
 * or size outside their limits leaves the current one in place. The UI text and the cache share
 * stateLock; the gain and the editor's sides are loaded and stored without it.
 */
#include "core/VelmoranthProcessor.h"
#include "core/SavedStateReader.h"

// The saved state and the page's data kept by the processor.

namespace
{
// These texts are part of the saved format: reading compares them byte for byte, so a changed type
// makes existing blocks unreadable and a changed property name loses its value.
const juce::Identifier stateTypeId ("VelmoranthState");
const juce::Identifier previewGainId ("previewGain");
const juce::Identifier uiStateId ("uiState");
const juce::Identifier editorWidthId ("editorWidth");
const juce::Identifier editorHeightId ("editorHeight");

size_t utf8Bytes (const juce::String& s) { return s.getNumBytesAsUTF8(); }

bool validSide (int side) { return side >= 1 && side <= VelmoranthProcessor::maxEditorSide; }
} // namespace

void VelmoranthProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state (stateTypeId);
    state.setProperty (previewGainId, (double) previewGain.load(), nullptr);
    state.setProperty (uiStateId, loadUiState(), nullptr);
    state.setProperty (editorWidthId, editorWidth.load(), nullptr);
    state.setProperty (editorHeightId, editorHeight.load(), nullptr);

    destData.reset();
    juce::MemoryOutputStream out (destData, false);
    state.writeToStream (out);
}

void VelmoranthProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // Not JUCE's reader: it trusts the block's counts (see SavedStateReader).
    velmoranth::SavedStateReader reader (data, (size_t) sizeInBytes);
    const auto state = reader.read (stateTypeId, { previewGainId, uiStateId, editorWidthId, editorHeightId });

    if (! state.isValid())
        return;

    const auto gain = state.getProperty (previewGainId);

    // A property absent from the block reads as a void var and fails this test, so the current
    // gain stays.
    if (gain.isInt() || gain.isDouble())
        setPreviewGain ((float) (double) gain);

    const auto text = state.getProperty (uiStateId);

    if (text.isString())
        storeUiState (text.toString());

    const auto width = state.getProperty (editorWidthId);
    const auto height = state.getProperty (editorHeightId);

    if (width.isInt() && height.isInt())
        setEditorSize ((int) width, (int) height);
}

bool VelmoranthProcessor::storeUiState (const juce::String& text)
{
    if (utf8Bytes (text) > maxUiStateBytes)
        return false;

    const juce::ScopedLock sl (stateLock);
    uiState = text;
    return true;
}

juce::String VelmoranthProcessor::loadUiState() const
{
    const juce::ScopedLock sl (stateLock);
    return uiState;
}

bool VelmoranthProcessor::storeCacheEntry (const juce::String& key, const juce::String& value)
{
    const auto n = (juce::int64) utf8Bytes (value);

    if (n > (juce::int64) maxCacheValueBytes)
        return false;

    const juce::ScopedLock sl (stateLock);

    // The entry being replaced goes first, so that its bytes don't count against the new value.
    // With a limit of 100 and entries of 60 and 30, replacing the 30 with 40 first lowers the
    // total to 60, and nothing is evicted.
    if (const auto it = cacheEntries.find (key); it != cacheEntries.end())
    {
        cacheBytes -= (juce::int64) utf8Bytes (it->second.value);
        cacheEntries.erase (it);
    }

    // Evict in the order of storing, oldest first.
    while (! cacheEntries.empty() && cacheBytes + n > (juce::int64) maxCacheBytes)
    {
        auto oldest = cacheEntries.begin();

        for (auto it = cacheEntries.begin(); it != cacheEntries.end(); ++it)
            if (it->second.stamp < oldest->second.stamp)
                oldest = it;

        cacheBytes -= (juce::int64) utf8Bytes (oldest->second.value);
        cacheEntries.erase (oldest);
    }

    cacheEntries[key] = { value, ++cacheStampCounter };
    cacheBytes += n;
    return true;
}

// A lookup leaves the stamp alone, so reading an entry doesn't delay its eviction. An unknown key
// and a stored empty text both give an empty string.
juce::String VelmoranthProcessor::findCacheEntry (const juce::String& key) const
{
    const juce::ScopedLock sl (stateLock);
    const auto it = cacheEntries.find (key);
    return it != cacheEntries.end() ? it->second.value : juce::String();
}

void VelmoranthProcessor::setEditorSize (int width, int height)
{
    // Both sides are checked before either is stored: 0 by 600 changes nothing.
    if (! validSide (width) || ! validSide (height))
        return;

    editorWidth.store (width);
    editorHeight.store (height);
}

std::pair<int, int> VelmoranthProcessor::getEditorSize() const
{
    return { editorWidth.load(), editorHeight.load() };
}

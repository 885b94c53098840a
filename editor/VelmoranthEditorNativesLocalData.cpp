#include "editor/LocalData.h"
#include "editor/VelmoranthEditor.h"

// The page's local data: written through three native functions, read back through requests
// under "__vm/". The program keeps the texts without reading them.

std::optional<juce::WebBrowserComponent::Resource> VelmoranthEditor::serveLocalData (const juce::String& path)
{
    const auto name = LocalData::nameForPath (path);
    juce::String text;

    if (name == "user-data")
    {
        text = LocalData::readUserData (LocalData::userDataFile());
    }
    else if (name == "ui-state")
    {
        text = processorRef.loadUiState();
    }
    else if (name.startsWith ("cache/"))
    {
        const auto key = juce::URL::removeEscapeChars (name.substring (6));

        if (LocalData::isValidCacheKey (key))
            text = processorRef.findCacheEntry (key);
    }

    // A stored empty text and absent data look the same to the page.
    if (text.isEmpty())
        return std::nullopt;

    const auto* begin = reinterpret_cast<const std::byte*> (text.toRawUTF8());
    return juce::WebBrowserComponent::Resource { std::vector<std::byte> (begin, begin + text.getNumBytesAsUTF8()),
                                                 "application/json" };
}

void VelmoranthEditor::saveUserData (const Args& args, Completion completion)
{
    if (args.isEmpty() || ! args.getReference (0).isString())
    {
        completion (false);
        return;
    }

    // The page's own text goes to the file, never a re-serialisation of what it parses to.
    const auto text = args.getReference (0).toString();
    completion (LocalData::isAcceptableUserData (text) && LocalData::writeUserData (LocalData::userDataFile(), text));
}

void VelmoranthEditor::setUiState (const Args& args, Completion completion)
{
    completion (! args.isEmpty() && args.getReference (0).isString()
                && processorRef.storeUiState (args.getReference (0).toString()));
}

void VelmoranthEditor::cachePut (const Args& args, Completion completion)
{
    // The key is kept as sent, not URL-decoded.
    completion (args.size() >= 2 && LocalData::isValidCacheKey (args.getReference (0)) && args.getReference (1).isString()
                && processorRef.storeCacheEntry (args.getReference (0).toString(), args.getReference (1).toString()));
}

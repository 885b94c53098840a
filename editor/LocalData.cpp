/*
 * Turns request paths into local-data names, checks what the page wants stored, and moves the user
 * data to and from disk. Saving does not check the text, so isAcceptableUserData has to pass
 * first. A text over the limit would otherwise be written and then refused by readUserData.
 */
#include "editor/LocalData.h"
#include "store/StoreFiles.h"

namespace LocalData
{
juce::File userDataFile()
{
    return velmoranth::appDataFolder().getChildFile ("userdata.json");
}

juce::String nameForPath (const juce::String& path)
{
    // The query is cut first, so a "__vm/" inside it never counts: "/__vm/a/b?x=1" gives "a/b".
    const auto trimmed = path.upToFirstOccurrenceOf ("?", false, false).trimCharactersAtStart ("/");
    const auto prefix = trimmed.indexOf ("__vm/");
    return prefix < 0 ? juce::String() : trimmed.substring (prefix + 5);
}

bool isValidCacheKey (const juce::var& key)
{
    // Without this test the number 12 would become the text "12" and pass.
    if (! key.isString())
        return false;

    const auto text = key.toString();
    // containsOnly accepts an empty text, hence the lower bound.
    return text.length() >= 1 && text.length() <= 64 && text.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789:_-");
}

bool isAcceptableUserData (const juce::String& text)
{
    if ((juce::int64) text.getNumBytesAsUTF8() > maxUserDataBytes)
        return false;

    return juce::JSON::parse (text).isObject();
}

bool writeUserData (const juce::File& file, const juce::String& text)
{
    const auto folder = file.getParentDirectory();

    if (! folder.isDirectory() && folder.createDirectory().failed())
    {
        juce::Logger::writeToLog ("Velmoranth: cannot create " + folder.getFullPathName());
        return false;
    }

    if (! velmoranth::replaceThroughTemporary (file, text))
    {
        juce::Logger::writeToLog ("Velmoranth: failed to save " + file.getFullPathName());
        return false;
    }

    return true;
}

juce::String readUserData (const juce::File& file)
{
    return velmoranth::readTextFile (file, maxUserDataBytes);
}
} // namespace LocalData

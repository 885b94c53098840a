#include "store/StoreFiles.h"
#include "store/Utf8Text.h"

namespace velmoranth
{

namespace
{
    constexpr juce::int64 maxJsonFileBytes = 67108864;
}

juce::File appDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Velmoranth");
}

juce::File accountFile()
{
    return appDataFolder().getChildFile ("account.json");
}

juce::File downloadsFile()
{
    return appDataFolder().getChildFile ("downloads.json");
}

juce::File previewCacheFolder()
{
    return appDataFolder().getChildFile ("PreviewCache");
}

juce::String readTextFile (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return {};

    // Read to the end of the one opened file. loadFileAsString stops at the size that the path
    // has by then, which cuts the text short when another process has just replaced the file
    // with a shorter one.
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    juce::MemoryBlock bytes;
    char buffer[65536];

    for (;;)
    {
        const auto count = in.read (buffer, sizeof (buffer));

        if (count <= 0)
            break;

        if (static_cast<juce::int64> (bytes.getSize()) + count > maxBytes)
            return {};

        bytes.append (buffer, static_cast<size_t> (count));
    }

    const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
    const auto size = bytes.getSize();

    // Text with a UTF-16 byte-order mark is JUCE's to convert; everything else is read as UTF-8,
    // a byte-order mark skipped.
    if (size >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff)))
        return juce::String::createStringFromData (data, static_cast<int> (size));

    const size_t skip = size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf ? 3 : 0;
    return textFromUtf8 (reinterpret_cast<const char*> (data) + skip, size - skip);
}

juce::var readJsonFile (const juce::File& file)
{
    return juce::JSON::parse (readTextFile (file, maxJsonFileBytes));
}

bool replaceThroughTemporary (const juce::File& file, const juce::String& text)
{
    const juce::TemporaryFile temporary (file);
    bool written = false;

    {
        // Written through a stream whose status is checked: File::replaceWithText ignores write
        // errors, so on a full disk it would pass a cut-off file on as the new one.
        juce::FileOutputStream out (temporary.getFile());

        if (out.openedOk())
        {
            written = out.writeText (text, false, false, nullptr);
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    return written && temporary.overwriteTargetFileWithTemporary();
}

bool writeFileAtomically (const juce::File& file, const juce::String& text)
{
    const auto folder = file.getParentDirectory();

    if (const auto created = folder.createDirectory(); created.failed())
    {
        juce::Logger::writeToLog ("Velmoranth: cannot create " + folder.getFullPathName() + ": "
                                  + created.getErrorMessage());
        return false;
    }

    if (! replaceThroughTemporary (file, text))
    {
        juce::Logger::writeToLog ("Velmoranth: failed to write " + file.getFullPathName());
        return false;
    }

    return true;
}

bool isAbsolutePathText (const juce::String& path)
{
    const auto length = path.length();

    if (length == 0)
        return false;

    const auto first = path[0];

    if (first == '\\' || first == '/')
        return true;

    const bool driveLetter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');

    if (! driveLetter || length < 2 || path[1] != ':')
        return false;

    return length == 2 || path[2] == '\\' || path[2] == '/';
}

} // namespace velmoranth

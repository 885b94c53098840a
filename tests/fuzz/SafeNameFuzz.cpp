// Names from server data made into file and folder names, and the folder a download goes to.
// Property: nothing crashes; a safe name is the fallback or a name that is not empty, ".", "..",
// that holds no path separator or other character a file name cannot hold, no leading dot, no
// trailing dot or blank, at most 120 characters and 240 bytes; the download folder lies inside
// the library folder, at most nine levels below it, and every level is a safe name.
#include "FuzzSupport.h"
#include "store/SafeFileName.h"

namespace
{
void checkSafeName (const juce::String& name, const juce::String& from)
{
    FUZZ_CHECK (name.isNotEmpty() && name != "." && name != "..", from);
    FUZZ_CHECK (! name.containsAnyOf ("/\\\"#@,;:<>*^|?"), name);
    FUZZ_CHECK (! name.startsWithChar ('.') && ! name.endsWithChar ('.') && ! name.endsWithChar (' '), name);
    FUZZ_CHECK (name.length() <= 120 && name.getNumBytesAsUTF8() <= 240, name);
    FUZZ_CHECK (name == name.trim(), name);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseJuceForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    FuzzInput input (data, size);
    const auto pack = input.text (200);
    const auto fileName = input.text (200);
    const auto subFolder = input.restAsUtf8();

    const juce::String fallback ("123.wav");

    for (const auto& text : { pack, fileName, subFolder })
    {
        const auto name = velmoranth::safeFileName (text, fallback);

        if (name != fallback)
            checkSafeName (name, text);

        const auto bare = velmoranth::safeFileName (text, {});

        if (bare.isNotEmpty())
            checkSafeName (bare, text);
    }

    const juce::File library ("/velmoranth-fuzz/Library");
    const auto folder = velmoranth::downloadFolder (library, pack, subFolder);
    FUZZ_CHECK (folder.isAChildOf (library), folder.getFullPathName());

    const auto relative = folder.getRelativePathFrom (library);
    juce::StringArray levels;
    levels.addTokens (relative, "/", "");
    FUZZ_CHECK (levels.size() >= 1 && levels.size() <= 9, relative);

    for (const auto& level : levels)
        if (level != "Unsorted")
            checkSafeName (level, relative);

    return 0;
}

/*
 * Checks how text from outside becomes file and folder names. safeFileName cleans a single name,
 * shortens it to 120 characters and 240 bytes and gives the fallback when nothing is left.
 * downloadFolder builds the pack and subfolder path from such names, while childFile and
 * freeChildFile add a file name to a folder. The rule behind the path tests is that no name, not
 * even one with dots or a tilde, may lead out of the folder it is added to.
 */
#include "store/SafeFileName.h"

#include <gtest/gtest.h>

namespace
{
juce::String x (int n)
{
    return juce::String::repeatedString ("x", n);
}
} // namespace

TEST (SafeFileName, Table)
{
    // The cut looks at characters and not at the extension: 117 x and .wav are 121 characters, so
    // one is lost and .wa remains. Trimming follows the cut: 119 x, a blank and .wav end in the
    // blank after 120 characters, and it is then removed.
    const struct { juce::String text; juce::String expected; } cases[] = {
        { "kick.wav", "kick.wav" },
        { "  kick 01.wav \t", "kick 01.wav" },
        { "", "FALLBACK" },
        { "   ", "FALLBACK" },
        { ". . ..", "FALLBACK" },
        { "...", "FALLBACK" },
        { "..hidden.name", "hidden.name" },
        { "my.kick.v2.wav", "my.kick.v2.wav" },
        { "a/b\\c:d?e", "abcde" },
        { "\"#@,;:<>*^|?\\/", "FALLBACK" },
        { "Drums: \"Best\" <of> 2024?", "Drums Best of 2024" },
        { "name.", "name" },
        { "name. . ", "name" },
        { "name .", "name" },
        { ".  inner", "inner" },
        { "./..", "FALLBACK" },
        { x (120), x (120) },
        { x (130), x (120) },
        // JUCE shortens to 128 keeping an extension of up to 11 characters; the cut to 120
        // characters then takes the extension away again.
        { x (200) + ".wav", x (120) },
        { x (116) + ".wav", x (116) + ".wav" },
        { x (117) + ".wav", x (117) + ".wa" },
        { x (118) + ".wav", x (118) + ".w" },
        { x (130) + ".abcdefghijk", x (120) },
        { x (119) + " .wav", x (119) },
        // What the cut to 120 characters and the last trim bring back is removed as well.
        { ". .." + juce::String::repeatedString (" ", 117) + "x", "FALLBACK" },
        { ". .hidden", "hidden" },
        { ". . .x", "x" },
        { x (119) + ".wav", x (119) },
        { x (118) + " .wav", x (118) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (velmoranth::safeFileName (c.text, "FALLBACK"), c.expected) << "[" << c.text << "]";
}

TEST (SafeFileName, NamesAreCutTo240BytesBetweenCharacters)
{
    // Three bytes each in UTF-8, and four.
    const auto cjk = [] (int n) { return juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe9\x9f\xb3"), n); };
    const auto drum = [] (int n) { return juce::String::repeatedString (juce::CharPointer_UTF8 ("\xf0\x9f\xa5\x81"), n); };

    // A character that does not fit goes as a whole. One letter and 80 characters of three bytes
    // make 241 bytes, so 79 of them stay and the name has 238. Two letters and 59 characters of
    // four bytes also make 238, since a sixtieth would reach 242.
    const struct { juce::String text; juce::String expected; } cases[] = {
        { cjk (80), cjk (80) },
        { cjk (81), cjk (80) },
        { cjk (200), cjk (80) },
        { "a" + cjk (80), "a" + cjk (79) },
        { "ab" + cjk (80), "ab" + cjk (79) },
        { "abc" + cjk (80), "abc" + cjk (79) },
        { cjk (78) + ".wav", cjk (78) + ".wav" },
        { cjk (79) + ".wav", cjk (79) + ".wa" },
        { drum (60), drum (60) },
        { drum (100), drum (60) },
        { "ab" + drum (70), "ab" + drum (59) },
        { drum (50) + ".wav", drum (50) + ".wav" },
        { cjk (79) + " " + drum (1), cjk (79) }, // the blank before the cut is trimmed
        { x (120), x (120) },
    };

    for (const auto& c : cases)
    {
        const auto name = velmoranth::safeFileName (c.text, "FALLBACK");
        EXPECT_EQ (name, c.expected) << "[" << c.text << "]";
        EXPECT_LE (name.getNumBytesAsUTF8(), 240u);
    }
}

TEST (SafeFileName, JuceShorteningKeepsTheExtensionWithin128Characters)
{
    // The step that the cut to 120 characters follows, shown on its own.
    const auto name = juce::String::repeatedString ("y", 200) + ".aiff";
    const auto legal = juce::File::createLegalFileName (name);
    // 205 characters become 123 y and the five of .aiff. The cut to 120 then falls within the y,
    // which is why the extension is missing from the result below.
    EXPECT_EQ (legal.length(), 128);
    EXPECT_TRUE (legal.endsWith (".aiff"));
    EXPECT_EQ (velmoranth::safeFileName (name, "f"), juce::String::repeatedString ("y", 120));
}

TEST (SafeFileName, FallbackIsReturnedUnchanged)
{
    // The fallback is not cleaned or checked, and an empty one comes back empty, so the caller has
    // to pass a name that is usable as it is.
    EXPECT_EQ (velmoranth::safeFileName ("..", "Unsorted"), "Unsorted");
    EXPECT_EQ (velmoranth::safeFileName ("..", ""), "");
    EXPECT_EQ (velmoranth::safeFileName ("  ", "123.wav"), "123.wav");
}

TEST (SafeFileName, DownloadFoldersStayInsideTheLibrary)
{
    const juce::File library ("/srv/velmoranth/Library");
    const auto blanks = juce::String::repeatedString (" ", 117);

    // Slash and backslash both separate subfolders. A part with nothing left after cleaning is
    // dropped, so the second row keeps a, b and c, and at most eight parts are used. An empty pack
    // name becomes Unsorted instead, so there is always one folder below the library.
    const struct { juce::String pack; juce::String subFolder; juce::String expected; } cases[] = {
        { "Drums", "", "Drums" },
        { "", "a\\..\\b/c", "Unsorted/a/b/c" },
        { "Drums", "/./../.. /x/", "Drums/x" },
        { "Drums", "1/2/3/4/5/6/7/8/9/10", "Drums/1/2/3/4/5/6/7/8" },
        // A pack name that once came out as "..", which named the library's parent.
        { ". .." + blanks + "x", "", "Unsorted" },
        { "Drums", ". .." + blanks + "x/y", "Drums/y" },
        // "~" names, which File::getChildFile reads as home folders on Linux.
        { "~", "", "~" },
        { "~root", "~/~nobody", "~root/~/~nobody" },
    };

    for (const auto& c : cases)
    {
        const auto folder = velmoranth::downloadFolder (library, c.pack, c.subFolder);
        EXPECT_EQ (folder.getRelativePathFrom (library), c.expected) << "[" << c.pack << "] [" << c.subFolder << "]";
        // Checked apart from the relative path, since a result equal to the library or above it
        // would let files land outside their pack folder.
        EXPECT_TRUE (folder.isAChildOf (library)) << folder.getFullPathName();
    }
}

TEST (SafeFileName, ChildFilesOfTildeNamesStayInTheFolder)
{
    const juce::File folder ("/srv/velmoranth/Library/Drums");

    for (const auto* name : { "~", "~root", "~.wav", "kick.wav" })
    {
        const auto child = velmoranth::childFile (folder, name);
        // If a tilde name were expanded to a home folder, the parent would be a different one.
        EXPECT_EQ (child.getParentDirectory(), folder) << name;
        EXPECT_EQ (child.getFileName(), juce::String (name));
    }
}

TEST (SafeFileName, FreeChildFilesAreNumberedInsideTheFolder)
{
    const juce::File folder ("/srv/velmoranth/Library/Edited");

    // taken lists the names that count as existing, so the test needs no files on disk.
    struct Row
    {
        const char* name;
        juce::StringArray taken;
        const char* expected;
    };

    // A number in brackets at the end of the name is counted on, so kick(2).wav leads to
    // kick(3).wav. Other text in brackets, such as (rev), is part of the name and gets a (2) after
    // it. The number goes before the extension, or at the end when there is none.
    const Row rows[] = {
        { "kick.wav", {}, "kick.wav" },
        { "kick.wav", { "kick.wav" }, "kick(2).wav" },
        { "kick.wav", { "kick.wav", "kick(2).wav" }, "kick(3).wav" },
        { "kick(2).wav", { "kick(2).wav" }, "kick(3).wav" },
        { "Kick 01 (rev).wav", { "Kick 01 (rev).wav" }, "Kick 01 (rev)(2).wav" },
        { "~kick (rev).wav", {}, "~kick (rev).wav" },
        { "~kick (rev).wav", { "~kick (rev).wav" }, "~kick (rev)(2).wav" },
        { "~", { "~" }, "~(2)" },
    };

    for (const auto& row : rows)
    {
        // The parent is compared too, so a candidate outside the folder counts as free, is
        // returned and then fails the first check below.
        const auto chosen = velmoranth::freeChildFile (folder, row.name, [&] (const juce::File& f)
                                                       { return f.getParentDirectory() == folder && row.taken.contains (f.getFileName()); });
        EXPECT_EQ (chosen.getParentDirectory(), folder) << row.name;
        EXPECT_EQ (chosen.getFileName(), juce::String (row.expected)) << row.name;
    }
}

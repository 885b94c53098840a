#include "core/EditRender.h"
#include "core/SoundLoader.h"
#include "core/WavWriter.h"
#include "TestAudio.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>

#if JUCE_LINUX
 #include <sys/mount.h>
#endif

namespace
{
// A fresh folder under the system's temporary folder, removed with everything in it. Named by a
// random id: test processes run side by side and must not pick the same name.
struct Folder
{
    Folder() : dir (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmoranth-wav-" + juce::Uuid().toString()))
    {
        dir.createDirectory();
    }

    ~Folder() { dir.deleteRecursively(); }

    juce::File dir;
};

// A small tmpfs mounted on a folder for as long as this lives, so that a disk can be full or
// read-only although the tests run as root, which permission bits do not stop.
struct SmallDisk
{
    SmallDisk (const juce::File& where, bool readOnly) : dir (where)
    {
        dir.createDirectory();
       #if JUCE_LINUX
        mounted = ::mount ("tmpfs", dir.getFullPathName().toRawUTF8(), "tmpfs", readOnly ? MS_RDONLY : 0, "size=64k") == 0;
        error = mounted ? juce::String() : juce::String (std::strerror (errno));
       #else
        juce::ignoreUnused (readOnly);
        error = "no tmpfs on this system";
       #endif
    }

    ~SmallDisk()
    {
       #if JUCE_LINUX
        if (mounted)
            ::umount2 (dir.getFullPathName().toRawUTF8(), MNT_DETACH);
       #endif
    }

    juce::File dir;
    bool mounted = false;
    juce::String error;
};

juce::StringArray namesIn (const juce::File& dir)
{
    juce::StringArray names;

    for (const auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (f.getFileName());

    names.sort (false);
    return names;
}

// Two tones rising to nearly full scale, so that the level, both channels and the ends show.
juce::AudioBuffer<float> testSignal (int channels, int samples, double rate)
{
    return testaudio::makeBuffer (channels, samples, [=] (int c, int i)
                                  {
                                      const float ramp = (float) i / (float) samples;
                                      return 0.98f * ramp * testaudio::sine (c == 0 ? 440.0 : 550.0, rate, i) + (c == 0 ? 0.0f : -0.01f);
                                  });
}

// Reads a WAV file back and checks its shape and that every sample matches to 24 bits.
void expectWavHolds (const juce::File& file, const juce::AudioBuffer<float>& expected, double rate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr) << file.getFullPathName();

    EXPECT_EQ ((int) reader->numChannels, expected.getNumChannels());
    EXPECT_EQ (reader->sampleRate, rate);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_FALSE (reader->usesFloatingPointData);
    ASSERT_EQ (reader->lengthInSamples, (juce::int64) expected.getNumSamples());

    juce::AudioBuffer<float> back (expected.getNumChannels(), expected.getNumSamples());
    ASSERT_TRUE (reader->read (&back, 0, back.getNumSamples(), 0, true, true));

    float worst = 0.0f;

    for (int c = 0; c < back.getNumChannels(); ++c)
        for (int i = 0; i < back.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (back.getSample (c, i) - expected.getSample (c, i)));

    EXPECT_LT (worst, 2.5e-7f); // about two steps of 24 bits
}
} // namespace

TEST (WavWriter, WritesTwentyFourBitPcmAtTheSourceRate)
{
    struct Case { int channels; double rate; int samples; const char* path; };

    for (auto c : { Case { 2, 44100.0, 44100, "out.wav" },
                    Case { 1, 48000.0, 48000, "mono.wav" },
                    Case { 1, 96000.0, 4097, "odd/length.wav" },       // an odd number of data bytes
                    Case { 2, 22050.0, 300000, "new/nested/folder/long.wav" } })
    {
        Folder folder;
        const auto target = folder.dir.getChildFile (c.path);
        const auto signal = testSignal (c.channels, c.samples, c.rate);

        SCOPED_TRACE (c.path);
        ASSERT_TRUE (writeWavFile (target, signal, c.rate));
        expectWavHolds (target, signal, c.rate);
        EXPECT_EQ (namesIn (target.getParentDirectory()), juce::StringArray (target.getFileName()))
            << "nothing but the file is left";
    }
}

TEST (WavWriter, ReplacesAFileStandingUnderTheTargetName)
{
    Folder folder;
    const auto target = folder.dir.getChildFile ("taken.wav");
    ASSERT_TRUE (target.replaceWithText ("not a wave file"));

    const auto signal = testSignal (2, 1000, 44100.0);
    ASSERT_TRUE (writeWavFile (target, signal, 44100.0));
    expectWavHolds (target, signal, 44100.0);
    EXPECT_EQ (namesIn (folder.dir), juce::StringArray ("taken.wav"));
}

TEST (WavWriter, FailuresLeaveNothingBehind)
{
    // Each case names the target under a fresh folder, in which a file "blocker" and a folder
    // "existing" with a file in it stand.
    struct Case { const char* what; const char* path; int channels, samples; };

    for (auto c : { Case { "an empty edit", "out.wav", 2, 0 },
                    Case { "no channels", "out.wav", 0, 100 },
                    Case { "a file where the folder must be", "blocker/out.wav", 2, 1000 },
                    Case { "a file where a parent folder must be", "blocker/sub/out.wav", 1, 1000 },
                    Case { "a folder with a file in it standing under the target name", "existing", 2, 1000 } })
    {
        Folder folder;
        ASSERT_TRUE (folder.dir.getChildFile ("blocker").replaceWithText ("in the way"));
        ASSERT_TRUE (folder.dir.getChildFile ("existing/inside.txt").create());
        const auto before = namesIn (folder.dir);
        const auto target = folder.dir.getChildFile (c.path);

        SCOPED_TRACE (c.what);
        EXPECT_FALSE (writeWavFile (target, testSignal (c.channels, c.samples, 44100.0), 44100.0));
        EXPECT_EQ (namesIn (folder.dir), before);
        EXPECT_EQ (folder.dir.getChildFile ("blocker").loadFileAsString(), "in the way");
        EXPECT_TRUE (folder.dir.getChildFile ("existing").isDirectory());
        EXPECT_EQ (namesIn (folder.dir.getChildFile ("existing")), juce::StringArray ("inside.txt"));
    }
}

TEST (WavWriter, FullOrReadOnlyDiskLeavesNothingBehind)
{
    // A 64 KiB disk. The header is under 100 bytes and 3 bytes go to a mono sample, so 20000
    // samples fit; 22600 fill the disk only when the last buffered bytes go out as the file is
    // closed, and a second of stereo fills it while the samples are written.
    struct Case { const char* what; bool readOnly; int channels, samples; bool fits; };

    for (auto c : { Case { "a file that fits", false, 1, 20000, true },
                    Case { "full on closing", false, 1, 22600, false },
                    Case { "full while writing", false, 2, 44100, false },
                    Case { "read-only", true, 1, 1000, false } })
    {
        Folder folder;
        SmallDisk disk (folder.dir.getChildFile ("disk"), c.readOnly);

        if (! disk.mounted)
            GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.error;

        const auto target = disk.dir.getChildFile ("edit.wav");
        const auto signal = testSignal (c.channels, c.samples, 44100.0);

        SCOPED_TRACE (c.what);
        EXPECT_EQ (writeWavFile (target, signal, 44100.0), c.fits);

        if (c.fits)
        {
            expectWavHolds (target, signal, 44100.0);
            EXPECT_EQ (namesIn (disk.dir), juce::StringArray ("edit.wav"));
        }
        else
        {
            EXPECT_EQ (namesIn (disk.dir).size(), 0) << namesIn (disk.dir).joinIntoString (", ");
        }
    }
}

TEST (WavWriter, EditOfADecodedFileRoundTrips)
{
    // The render job's road: a WAV file on disk decoded, edited, written and read back.
    Folder folder;
    const double rate = 48000.0;
    const auto source = folder.dir.getChildFile ("source.wav");
    const auto wavData = testaudio::wavFile (testSignal (2, 2 * (int) rate, rate), rate, 16);
    ASSERT_TRUE (source.replaceWithData (wavData.getData(), wavData.getSize()));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto sound = velmoranth::loadSound (formats, source.createInputStream(), 1800.0);
    ASSERT_NE (sound, nullptr);

    RenderOptions options;
    options.start = 0.5;
    options.end = 1.5;
    options.reverse = true;
    options.fadeOut = 0.25;
    options.normalize = true;
    const auto edit = renderEdit (*sound, options);
    ASSERT_EQ (edit.getNumSamples(), (int) rate);

    const auto target = folder.dir.getChildFile ("edits/source edit.wav");
    ASSERT_TRUE (writeWavFile (target, edit, sound->sampleRate));
    expectWavHolds (target, edit, rate);
}

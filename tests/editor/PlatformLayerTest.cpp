/*
 * Checks the names that PlatformLayer gives for the computer and the system, and how
 * openWithDesktop starts a program found through PATH. One opener test puts a folder with a
 * recording shell script in front of PATH, the other leaves just an empty folder there. Both
 * change the environment of the whole process, so both put the old value back.
 */
#include "editor/PlatformLayer.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <unistd.h>

namespace
{
// An opener of the test's own, first on PATH, that writes each argument it gets on a line.
struct RecordingOpener
{
    RecordingOpener()
    {
        folder.createDirectory();
        const auto script = folder.getChildFile ("xdg-open");
        // The redirection appends, so the runs for several texts collect in one log. A text that
        // was split into two arguments would show up as an extra line.
        script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" + log.getFullPathName() + "\"; done\n", false, false, "\n");
        script.setExecutePermission (true);
        setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    ~RecordingOpener()
    {
        setenv ("PATH", oldPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    // The opener runs detached: wait until it has written the lines expected.
    juce::StringArray lines (int expected) const
    {
        // Gives up after 500 waits of 10 ms, about 5 seconds, and then returns what the log holds,
        // so the caller has to check the count.
        for (int i = 0; i < 500 && juce::StringArray::fromLines (log.loadFileAsString().trimEnd()).size() < expected; ++i)
            juce::Thread::sleep (10);

        return juce::StringArray::fromLines (log.loadFileAsString().trimEnd());
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("velmoranth-opener-" + juce::Uuid().toDashedString());
    juce::File log = folder.getChildFile ("opened.txt");
    // Members are initialised in this order before the constructor's body runs: log needs folder,
    // and PATH is read here before it is changed.
    juce::String oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
};
} // namespace

TEST (PlatformLayer, NamesTheComputerAndTheSystemWithinTheirLimits)
{
    char host[256] = {};
    ASSERT_EQ (gethostname (host, sizeof (host) - 1), 0);

    // Linux keeps host names to 64 characters, so the cut to 80 never shortens one here.
    EXPECT_EQ (PlatformLayer::deviceName(), juce::String (host).substring (0, PlatformLayer::deviceNameLimit));
    EXPECT_EQ (PlatformLayer::operatingSystemName(), "Linux");
    EXPECT_LE (PlatformLayer::operatingSystemName().length(), PlatformLayer::systemNameLimit);
}

TEST (PlatformLayer, HandsTheTextToTheOpenerAsOneArgumentAndRunsNothingInIt)
{
    RecordingOpener opener;
    // Two of the texts would create this file if a shell ever evaluated them.
    const auto marker = opener.folder.getChildFile ("ran");
    const juce::String texts[] = {
        "https://example.com/a?b=1&c=2",
        "/tmp/Pack $(touch " + marker.getFullPathName() + ")",
        "/tmp/`touch " + marker.getFullPathName() + "`; touch " + marker.getFullPathName(),
    };

    for (const auto& text : texts)
        EXPECT_TRUE (PlatformLayer::openWithDesktop (text)) << text;

    const auto lines = opener.lines (3);
    ASSERT_EQ (lines.size(), 3) << lines.joinIntoString ("|");

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (lines[i], texts[i]);

    EXPECT_FALSE (marker.exists());
}

TEST (PlatformLayer, AnswersFalseWhenNoOpenerCanStart)
{
    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    const auto empty = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmoranth-no-opener-" + juce::Uuid().toDashedString());
    empty.createDirectory();
    setenv ("PATH", empty.getFullPathName().toRawUTF8(), 1);
    const bool opened = PlatformLayer::openWithDesktop ("https://example.com/");
    // PATH is restored before the expectation, so a failure leaves nothing behind for other tests.
    setenv ("PATH", oldPath.toRawUTF8(), 1);
    empty.deleteRecursively();
    EXPECT_FALSE (opened);
}

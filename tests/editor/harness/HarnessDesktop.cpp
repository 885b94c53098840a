/*
 * Works the desktop from inside the test process: starts outside programs, polls for their results
 * and moves the pointer while the JUCE message loop keeps going. The waits rest on waitFor, which
 * tests a condition and dispatches messages in slices of 20 ms through pump until it holds or the
 * time is up. Reading the clipboard and dragging are command lines handed to run, so they return
 * after the program has ended, failed to start or been killed.
 */
#include "HarnessDesktop.h"

#include <cstdlib>

namespace HarnessDesktop
{
juce::File installRecordingOpener (const juce::File& home)
{
    const auto bin = home.getChildFile ("bin");
    const auto log = home.getChildFile ("opened.txt");
    bin.createDirectory();
    const auto script = bin.getChildFile ("xdg-open");
    script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log.getFullPathName() + "'; done\n", false, false, "\n");
    script.setExecutePermission (true);
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
    setenv ("PATH", (bin.getFullPathName() + ":" + path).toRawUTF8(), 1);
    return log;
}

juce::StringArray openedLines (const juce::File& log, int atLeast)
{
    const auto read = [&log] { return juce::StringArray::fromLines (log.loadFileAsString().trimEnd()); };
    // With atLeast 0 this still waits for the log to exist, so a call before anything was opened
    // takes the full 5 s and then answers with an empty array.
    waitFor ([&] { return log.existsAsFile() && read().size() >= atLeast; }, 5000);
    return log.existsAsFile() ? read() : juce::StringArray();
}

juce::String run (const juce::StringArray& command, int timeoutMs, int* exitCode)
{
    juce::ChildProcess child;

    if (! child.start (command))
        return {};

    // The program may need this one's message loop (xclip asks it for the clipboard), so the
    // loop runs until it ends; what it prints here is small enough for the pipe.
    waitFor ([&child] { return ! child.isRunning(); }, timeoutMs);
    const auto output = child.isRunning() ? juce::String() : child.readAllProcessOutput();

    if (child.isRunning())
        child.kill();

    if (exitCode != nullptr)
        *exitCode = (int) child.getExitCode();

    return output;
}

juce::String clipboardText()
{
    return run ({ "xclip", "-o", "-selection", "clipboard" }, 10000);
}

bool waitFor (std::function<bool()> condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // The condition is tested ahead of the deadline, so it is tried at least once even with a
    // timeout of 0.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        pump (20);
    }

    return true;
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
void dragWithPointer (juce::Point<int> from, juce::Point<int> to)
{
    const auto x = from.x, y = from.y, tx = to.x, ty = to.y;
    juce::StringArray command { "xdotool", "mousemove", juce::String (x), juce::String (y), "sleep", "0.3", "mousedown", "1", "sleep", "0.2" };

    for (int step = 1; step <= 3; ++step)
        command.addArray ({ "mousemove", juce::String (x + 4 * step), juce::String (y + 2 * step), "sleep", "0.2" });

    command.addArray ({ "sleep", "0.5" });

    // Multiplying before dividing makes the last step land exactly on the target: with 355 px to
    // go, step 1 moves 35 and step 10 the full 355.
    for (int step = 1; step <= 10; ++step)
        command.addArray ({ "mousemove", juce::String (x + (tx - x) * step / 10), juce::String (y + (ty - y) * step / 10), "sleep", "0.1" });

    command.addArray ({ "sleep", "0.5", "mouseup", "1" });
    run (command, 30000);
}

} // namespace HarnessDesktop

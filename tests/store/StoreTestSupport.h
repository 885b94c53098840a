#pragma once

#include "CloudStoreTestAccess.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace storetest
{

// A fresh HOME for one test (and so a fresh ~/.config and ~/Documents, which is all that JUCE's
// special folders follow on Linux), inside the private folder of tests/with-secret-service.sh.
// Threading: test thread.
class PrivateHome final
{
public:
    PrivateHome();
    ~PrivateHome();

    juce::File getFolder() const { return folder; }

private:
    juce::File folder;
    juce::String previousHome;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrivateHome)
};

// Collects JUCE's log lines while it lives. Threading: any thread.
class LogCapture final : public juce::Logger
{
public:
    LogCapture();
    ~LogCapture() override;

    juce::StringArray getLines() const;
    bool contains (const juce::String& text) const;

private:
    void logMessage (const juce::String& message) override;

    juce::Logger* previous = nullptr;
    juce::CriticalSection lock;
    juce::StringArray lines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogCapture)
};

// A 64 KiB tmpfs mounted on a folder for as long as the object lives. Threading: test thread.
class TinyDisk final
{
public:
    explicit TinyDisk (const juce::File& mountPoint);
    ~TinyDisk();

    bool isMounted() const { return mounted; }
    // Fills the disk, so that the next write of any size fails.
    void fill() const;

private:
    juce::File folder;
    bool mounted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TinyDisk)
};

// Makes an existing folder immutable (chattr +i) while it lives: nothing in it can be created,
// renamed or deleted, root or not. Threading: test thread.
class ImmutableFolder final
{
public:
    explicit ImmutableFolder (const juce::File& folder);
    ~ImmutableFolder();

    bool isImmutable() const { return immutable; }

private:
    bool setFlag (bool on) const;

    juce::File folder;
    bool immutable = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImmutableFolder)
};

// Records what happens to the names in one folder (Linux inotify). Threading: test thread.
class FolderWatch final
{
public:
    explicit FolderWatch (const juce::File& folder);
    ~FolderWatch();

    struct Event
    {
        juce::String name;
        bool created = false; // created, or moved in under this name
        bool deleted = false; // deleted, or moved away from this name
    };

    // The events since the last call.
    std::vector<Event> takeEvents();
    // How many times a file appeared under the name since the watch began.
    int countArrivals (const juce::String& name);

private:
    int descriptor = -1;
    std::vector<Event> seen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderWatch)
};

// Runs the message loop until the condition holds; false if it still does not after the limit,
// which guards against a hang and measures nothing.
bool runMessageLoopUntil (const std::function<bool()>& condition, int limitMs = 30000);

// The bytes of a file, or of a text as UTF-8.
juce::MemoryBlock bytesOf (const juce::File& file);
juce::MemoryBlock bytesOf (const juce::String& text);

// Makes a file with the text, and its parent folders.
juce::File makeFile (const juce::File& file, const juce::String& text = "data");

// Every file under a folder, recursively, by full path.
juce::StringArray listFiles (const juce::File& folder);

// Base of the store tests: a private HOME, no sign-in credential, the log captured.
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    juce::File homeFolder() const { return home->getFolder(); }

    std::unique_ptr<PrivateHome> home;
    std::unique_ptr<LogCapture> log;
};

} // namespace storetest

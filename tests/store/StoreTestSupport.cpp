/*
 * Sets up surroundings for the store tests and undoes them again: an object changes HOME, the
 * logger, a mount or a folder flag in its constructor and puts it back in its destructor. Such
 * objects have to end in the reverse order of their making, with mounts and flags gone before the
 * home folder around them is deleted. StoreTest holds the home and the log for each test; the free
 * functions make, read and list files or run the message loop.
 */
#include "StoreTestSupport.h"
#include "store/CredentialStore.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace storetest
{

//==============================================================================
PrivateHome::PrivateHome()
{
    const char* root = std::getenv ("VELMORANTH_TEST_ROOT");
    // TestMain refuses to run without it; checked again so that no test can reach the real HOME.
    if (root == nullptr)
        std::abort();

    folder = juce::File (juce::CharPointer_UTF8 (root)).getChildFile ("homes").getNonexistentChildFile ("home", {}, false);
    folder.createDirectory();
    // Copied before setenv, which may make the pointer from getenv invalid.
    previousHome = juce::CharPointer_UTF8 (std::getenv ("HOME"));
    ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
}

PrivateHome::~PrivateHome()
{
    ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    folder.deleteRecursively();
}

//==============================================================================
LogCapture::LogCapture() : previous (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

LogCapture::~LogCapture()
{
    // The base class destructor expects that the logger being destroyed is no longer the current
    // one.
    juce::Logger::setCurrentLogger (previous);
}

void LogCapture::logMessage (const juce::String& message)
{
    const juce::ScopedLock sl (lock);
    lines.add (message);
}

juce::StringArray LogCapture::getLines() const
{
    const juce::ScopedLock sl (lock);
    return lines;
}

bool LogCapture::contains (const juce::String& text) const
{
    for (const auto& line : getLines())
        if (line.contains (text))
            return true;

    return false;
}

//==============================================================================
TinyDisk::TinyDisk (const juce::File& mountPoint) : folder (mountPoint)
{
    folder.createDirectory();
    // Mounting needs privileges. A refusal is kept in mounted, and the destructor then leaves the
    // folder alone.
    mounted = ::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64k") == 0;
}

TinyDisk::~TinyDisk()
{
    if (mounted)
        ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
}

void TinyDisk::fill() const
{
    juce::FileOutputStream out (folder.getChildFile ("filler"));
    juce::HeapBlock<char> block (4096, true);

    // At most 64 blocks of 4096 bytes, 262144 in all against a disk of 65536, so a failed write
    // ends the loop. The flush after each block brings the failure into the status at once.
    for (int i = 0; i < 64 && out.getStatus().wasOk(); ++i)
    {
        out.write (block, 4096);
        out.flush();
    }
}

//==============================================================================
ImmutableFolder::ImmutableFolder (const juce::File& f) : folder (f)
{
    immutable = setFlag (true);
}

ImmutableFolder::~ImmutableFolder()
{
    if (immutable)
        setFlag (false);
}

bool ImmutableFolder::setFlag (bool on) const
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);

    if (fd < 0)
        return false;

    // The flags are read first so that the folder's other flags are kept and just the immutable
    // bit changes. A failure of either ioctl gives false.
    int flags = 0;
    bool done = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;

    if (done)
    {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
    }

    ::close (fd);
    return done;
}

//==============================================================================
FolderWatch::FolderWatch (const juce::File& folder)
{
    // Non-blocking, so that takeEvents() ends when the queue is empty instead of waiting for the
    // next event.
    descriptor = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);

    if (descriptor >= 0)
        ::inotify_add_watch (descriptor, folder.getFullPathName().toRawUTF8(),
                             IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM);
}

FolderWatch::~FolderWatch()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

std::vector<FolderWatch::Event> FolderWatch::takeEvents()
{
    std::vector<Event> events;
    alignas (inotify_event) char buffer[8192];

    for (;;)
    {
        // One read can return several events. An empty queue or a descriptor of -1 gives -1, which
        // ends the loop.
        const auto count = ::read (descriptor, buffer, sizeof (buffer));

        if (count <= 0)
            break;

        for (ssize_t offset = 0; offset < count;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
            Event e;
            e.name = event->len > 0 ? juce::String (juce::CharPointer_UTF8 (event->name)) : juce::String();
            e.created = (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0;
            e.deleted = (event->mask & (IN_DELETE | IN_MOVED_FROM)) != 0;
            events.push_back (e);
            // len includes the zero bytes that pad the name: with a len of 16 the next event
            // starts 32 bytes on.
            offset += static_cast<ssize_t> (sizeof (inotify_event) + event->len);
        }
    }

    // Kept for countArrivals(), which counts over the whole watch. That method also drains the
    // queue, so a later takeEvents() does not return what it took.
    seen.insert (seen.end(), events.begin(), events.end());
    return events;
}

int FolderWatch::countArrivals (const juce::String& name)
{
    takeEvents();
    int count = 0;

    for (const auto& e : seen)
        if (e.created && e.name == name)
            ++count;

    return count;
}

//==============================================================================
bool runMessageLoopUntil (const std::function<bool()>& condition, int limitMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + limitMs;

    while (! condition())
    {
        // Tested after the condition, so a condition that came true during the last slice still
        // counts, even past the limit.
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

juce::MemoryBlock bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

juce::File makeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text, false, false, nullptr);
    return file;
}

juce::StringArray listFiles (const juce::File& folder)
{
    juce::StringArray paths;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        paths.add (entry.getFile().getFullPathName());

    // Directory order is not fixed; sorting lets two lists be compared.
    paths.sort (false);
    return paths;
}

//==============================================================================
void StoreTest::SetUp()
{
    home = std::make_unique<PrivateHome>();
    // Installed before the credential is removed, so that lines logged by the removal land in the
    // capture.
    log = std::make_unique<LogCapture>();
    // The keyring belongs to the whole test program: each test starts signed out.
    velmoranth::CredentialStore::createForPlatform()->remove();
}

void StoreTest::TearDown()
{
    log.reset();
    home.reset();
}

} // namespace storetest

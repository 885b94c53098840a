#include "editor/PlatformLayer.h"

#if JUCE_LINUX
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace PlatformLayer
{
juce::String deviceName()
{
    return juce::SystemStats::getComputerName().substring (0, deviceNameLimit);
}

juce::String operatingSystemName()
{
    return juce::SystemStats::getOperatingSystemName().substring (0, systemNameLimit);
}

bool openWithDesktop (const juce::String& target)
{
   #if JUCE_LINUX
    // JUCE's own opener passes the text to /bin/sh inside double quotes, where "$(...)" and
    // backquotes still run: a pack folder or a link holding them would run a command. Here the
    // opener is run directly, detached (a second fork, so that no zombie stays), and a pipe that
    // closes on exec tells whether it started.
    int pipeEnds[2];

    if (pipe2 (pipeEnds, O_CLOEXEC) != 0)
        return false;

    const char* const opener = "xdg-open";
    const auto argument = target.toStdString();

    const auto child = fork();

    if (child < 0)
    {
        close (pipeEnds[0]);
        close (pipeEnds[1]);
        return false;
    }

    if (child == 0)
    {
        close (pipeEnds[0]);
        setsid();

        if (fork() == 0)
        {
            const char* const argv[] = { opener, argument.c_str(), nullptr };
            execvp (opener, const_cast<char* const*> (argv));
            const int error = errno;
            [[maybe_unused]] const auto written = write (pipeEnds[1], &error, sizeof (error));
        }

        _exit (0);
    }

    close (pipeEnds[1]);
    int status = 0;
    waitpid (child, &status, 0);

    int error = 0;
    ssize_t got = 0;

    do
        got = read (pipeEnds[0], &error, sizeof (error));
    while (got < 0 && errno == EINTR);

    close (pipeEnds[0]);
    return got == 0;
   #else
    return juce::Process::openDocument (target, {});
   #endif
}
bool openFolder (const juce::File& folder)
{
   #if JUCE_LINUX
    return openWithDesktop (folder.getFullPathName());
   #else
    return folder.startAsProcess();
   #endif
}

void revealFile (const juce::File& file)
{
   #if JUCE_LINUX
    // As JUCE does here: the file browser shows the file's folder.
    if (file.isDirectory())
        openWithDesktop (file.getFullPathName());
    else if (file.getParentDirectory().exists())
        openWithDesktop (file.getParentDirectory().getFullPathName());
   #else
    file.revealToUser();
   #endif
}

bool openLink (const juce::String& link)
{
   #if JUCE_LINUX
    return openWithDesktop (link);
   #else
    return juce::URL::createWithoutParsing (link).launchInDefaultBrowser();
   #endif
}
} // namespace PlatformLayer

// Speed of the store's transfers and of the preview scrambler, each read against a reference
// measured in the same run: a download of a large file over loopback HTTPS beside Debian's curl
// fetching the same file from the same server, and the scrambler beside memcpy of one buffer.
// Needs the test server (tools/https-test-server.sh); scripts/bench.sh starts it, and runs this
// with a private HOME, since the store reads and writes the user's files.
#include "store/CloudStore.h"
#include "store/PreviewScrambler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using velmoranth::CloudStore;

namespace
{
// Downloads per side; the scrambler test runs twice as many rounds.
constexpr int repetitions = 5;

// Sorts its own copy. An even count gives the upper of the two middle values: index 5 of 10. No
// values give 0.
double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Seconds for one call.
template <typename Function>
double timed (Function&& function)
{
    // The counter is in milliseconds with a fraction, hence the division by 1000 below.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    function();
    return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
}

void scramblerSpeed()
{
    constexpr size_t bytes = 64 * 1024 * 1024;
    // Filling both buffers writes to all of their memory before the timing, so the first copy does
    // not also pay for mapping the pages.
    std::vector<juce::uint8> source (bytes, 1), target (bytes, 0);
    std::vector<double> scrambleTimes, copyTimes;

    for (int i = 0; i < repetitions * 2; ++i)
    {
        // Copy and scramble take turns, so a slow spell of the machine is likely to touch both.
        // Each copy also puts the plain source back into target before it is scrambled in place.
        copyTimes.push_back (timed ([&] { std::memcpy (target.data(), source.data(), bytes); }));
        scrambleTimes.push_back (timed ([&] { velmoranth::PreviewScrambler (42).apply (target.data(), bytes); }));
    }

    // Decimal gigabytes: the 64 MiB buffer is about 0.067 GB, so a median of 0.0336 s reads as 2
    // GB/s.
    const auto gb = static_cast<double> (bytes) / 1.0e9;
    std::printf ("scrambler: %.2f GB/s, memcpy of the same buffer: %.2f GB/s (goal: at least 2 GB/s)\n",
                 gb / median (scrambleTimes), gb / median (copyTimes));
}

// Runs one download to its end and returns whether it succeeded, with the elapsed time in seconds.
// It needs the message manager and has to run on the message thread, since it waits by dispatching
// messages.
bool downloadOnce (CloudStore& store, const juce::String& id, const juce::String& link, double& seconds)
{
    struct Waiter final : CloudStore::Listener
    {
        void previewReady (const juce::String&, bool) override {}
        void downloadChanged (const velmoranth::DownloadEvent& event) override
        {
            // Whatever status is neither "progress" nor "done" ends the wait as a failure.
            if (event.status != "progress")
                ended = event.status == "done" ? 1 : -1;
        }

        int ended = 0;
    } waiter;

    // Registered before the download starts, so that an early event is not missed.
    store.addListener (&waiter);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    store.download (id, link, "Bench", id + ".bin", "");

    while (waiter.ended == 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    // Read before the clean-up, so that deleting the file is not part of the time.
    seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    // The waiter lives on this stack frame while the store lives on, so it has to be unregistered
    // before returning.
    store.removeListener (&waiter);
    store.getDownloadedFile (id).deleteFile();
    return waiter.ended == 1;
}

bool downloadSpeed()
{
    // The size appears three times and has to agree: in this route, in the check of curl's file,
    // and as the 200 MB used for the rates.
    const juce::String route ("bytes/200000000");
    const auto link = "https://objects.localhost/" + route;
    CloudStore::setObjectStorageSuffix (".localhost");
    auto store = CloudStore::getShared();
    const auto curlTarget = juce::File::createTempFile (".bench");
    std::vector<double> storeTimes, curlTimes;

    for (int i = 0; i < repetitions; ++i)
    {
        juce::ChildProcess curl;
        // Includes starting the curl process, not just the transfer.
        const auto curlSeconds = timed ([&]
        {
            curl.start (juce::StringArray { "curl", "-sf", "-o", curlTarget.getFullPathName(), link });
            curl.waitForProcessToFinish (120000);
        });

        // The -f option turns an HTTP error into a non-zero exit code; the size check also catches
        // a file that is cut short.
        if (curl.getExitCode() != 0 || curlTarget.getSize() != 200000000)
        {
            std::fprintf (stderr, "curl could not fetch %s (is the test server running?)\n", link.toRawUTF8());
            return false;
        }

        curlTimes.push_back (curlSeconds);
        double storeSeconds = 0;

        // Each round uses its own id, 1000 to 1004, and so its own file name.
        if (! downloadOnce (*store, juce::String (1000 + i), link, storeSeconds))
        {
            std::fprintf (stderr, "the store's download of %s failed\n", link.toRawUTF8());
            return false;
        }

        storeTimes.push_back (storeSeconds);
    }

    curlTarget.deleteFile();
    const auto mb = 200.0;
    // With medians of 0.5 s for the store and 0.4 s for curl, the rates are 400 and 500 MB/s and
    // the ratio is 0.80.
    const auto storeRate = mb / median (storeTimes), curlRate = mb / median (curlTimes);
    std::printf ("download of 200 MB over loopback HTTPS: %.0f MB/s, curl: %.0f MB/s, ratio %.2f (goal: at least 0.8)\n",
                 storeRate, curlRate, storeRate / curlRate);
    // The goals are printed, not enforced: the exit code tells only whether the downloads worked.
    return true;
}
} // namespace

int main()
{
    // Checked before anything touches the store. Exit code 2 means a wrong start, 1 a failed
    // download.
    if (std::getenv ("VELMORANTH_BENCH_HOME") == nullptr)
    {
        std::fprintf (stderr, "run through scripts/bench.sh, which gives the store a private HOME\n");
        return 2;
    }

    // Has to exist before downloadOnce dispatches messages; it is deleted last, after the objects
    // that JUCE deletes at shutdown.
    juce::MessageManager::getInstance();
    scramblerSpeed();
    const bool ok = downloadSpeed();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return ok ? 0 : 1;
}

#include "store/CloudStoreFetchJob.h"
#include "store/LinkResolution.h"
#include "store/PreviewScrambler.h"

namespace velmoranth
{

namespace
{
    constexpr int connectionTimeoutMs = 20000;
    // Redirects are followed here, not by libcurl, so that each target is held to the link rule.
    constexpr int maxRedirects = 3;
    constexpr int readChunkBytes = 65536;
    constexpr size_t writeBufferBytes = 16384;
    constexpr juce::uint32 progressIntervalMs = 150;

    const char* const connectText = "Could not connect. Check your internet connection.";
    const char* const cancelledText = "Cancelled";
    const char* const interruptedText = "The connection was interrupted. Please try again.";
    const char* const incompleteText = "The download was incomplete. Please try again.";

    // Jobs that run together may create the same folders at once: createDirectory then fails in
    // the job that loses the race for any level, so it tries again, each time from a deeper level.
    bool createFolder (const juce::File& folder)
    {
        for (int attempt = 0; attempt < 64; ++attempt)
            if (folder.createDirectory().wasOk() || folder.isDirectory())
                return true;

        return false;
    }

    bool isRedirect (int status)
    {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    // Opens one link without following a redirect; the status and headers are filled in.
    std::unique_ptr<juce::InputStream> open (const juce::String& link, int& status, juce::StringPairArray& headers)
    {
        status = 0;
        // Requested exactly as given: the query is neither decoded nor re-encoded.
        return juce::URL::createWithoutParsing (link).createInputStream (
            juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                .withConnectionTimeoutMs (connectionTimeoutMs)
                .withNumRedirectsToFollow (0)
                .withStatusCode (&status)
                .withResponseHeaders (&headers));
    }
}

CloudStore::FetchJob::FetchJob (CloudStore* owner, int jobKind, juce::String soundId, juce::String link,
                                juce::File targetFile, juce::uint64 scramblerSeed)
    : juce::ThreadPoolJob ("Velmoranth fetch " + soundId),
      store (owner),
      kind (jobKind),
      id (std::move (soundId)),
      url (std::move (link)),
      target (std::move (targetFile)),
      seed (scramblerSeed)
{
}

CloudStore::FetchJob::~FetchJob() = default;

juce::File CloudStore::FetchJob::partFile() const
{
    return target.getSiblingFile (target.getFileName() + ".part");
}

juce::String CloudStore::FetchJob::httpErrorText (int status)
{
    if (status == 403)
        return "The download link expired. Please try again.";

    return "The server returned an error (HTTP " + juce::String (status) + ").";
}

juce::ThreadPoolJob::JobStatus CloudStore::FetchJob::runJob()
{
    juce::String error;
    std::unique_ptr<juce::InputStream> input;
    const auto folder = target.getParentDirectory();

    if (! createFolder (folder))
    {
        error = "Cannot create the folder " + folder.getFullPathName();
    }
    else if (! isAllowedDownloadUrl (url))
    {
        // The callers hold links to the rule already; nothing else is ever opened.
        error = connectText;
    }
    else
    {
        auto link = url;
        int status = 0;

        for (int followed = 0;; ++followed)
        {
            juce::StringPairArray headers;
            input = open (link, status, headers);

            if (! isRedirect (status) || followed == maxRedirects)
                break;

            // Only a target inside the storage domain over https is followed; any other ends
            // the job with the redirect's status.
            const auto location = headers["Location"].trim();
            const auto next = location.isEmpty() ? juce::String() : resolveLink (link, location);

            if (! isAllowedDownloadUrl (next))
                break;

            input.reset();
            link = next;
        }

        if (status >= 300)
            error = httpErrorText (status);
        else if (input == nullptr)
            error = connectText;
        else if (status < 200)
            error = httpErrorText (status);
        else
            error = transfer (*input);
    }

    if (error.isNotEmpty())
        partFile().deleteFile();

    post (error);
    input.reset();
    return jobHasFinished;
}

juce::String CloudStore::FetchJob::transfer (juce::InputStream& input)
{
    const auto totalLength = input.getTotalLength();
    const auto part = partFile();
    const auto partPath = part.getFullPathName();

    // Never appended to: a part file left by an earlier run starts again from nothing.
    part.deleteFile();
    auto out = std::make_unique<juce::FileOutputStream> (part, writeBufferBytes);

    if (! out->openedOk())
        return "Cannot write to " + partPath;

    juce::HeapBlock<char> buffer (readChunkBytes);
    auto lastReport = juce::Time::getMillisecondCounter();
    std::optional<PreviewScrambler> scrambler;

    if (kind == preview)
        scrambler.emplace (seed);

    if (shouldExit())
        return cancelledText;

    juce::int64 received = 0;

    for (;;)
    {
        const auto count = input.read (buffer.get(), readChunkBytes);

        if (count < 0)
            return interruptedText;

        if (count == 0)
            break;

        if (scrambler.has_value())
            scrambler->apply (buffer.get(), static_cast<size_t> (count));

        if (! out->write (buffer.get(), static_cast<size_t> (count)))
            return "Cannot write to " + partPath + ". Is the disk full?";

        received += count;

        if (kind == download)
        {
            const auto now = juce::Time::getMillisecondCounter();

            if (now - lastReport >= progressIntervalMs)
            {
                lastReport = now;
                postProgress (totalLength > 0 ? static_cast<double> (received) / static_cast<double> (totalLength) : -1.0);
            }
        }

        if (shouldExit())
            return cancelledText;
    }

    out->flush();

    if (out->getStatus().failed())
        return "Cannot write to " + partPath + ": " + out->getStatus().getErrorMessage();

    buffer.free();
    out.reset();

    if (received == 0 || (totalLength > 0 && totalLength != received))
        return incompleteText;

    // JUCE's HTTP stream reads a transfer that broke off as a short end of data; without an
    // announced length only the stream's error state tells it from a complete one.
    if (auto* web = dynamic_cast<juce::WebInputStream*> (&input); web != nullptr && web->isError())
        return interruptedText;

    // One rename over the old target, so that a failure leaves the older file whole.
    const bool existed = target.exists();

    if (! part.replaceFileIn (target))
        return (existed ? "Cannot replace " : "Cannot save ") + target.getFullPathName();

    return {};
}

void CloudStore::FetchJob::postProgress (double fraction) const
{
    juce::MessageManager::callAsync ([weak = store, soundId = id, fraction]
    {
        if (auto* owner = weak.get())
            owner->downloadProgressed (soundId, fraction);
    });
}

void CloudStore::FetchJob::post (const juce::String& error) const
{
    juce::MessageManager::callAsync ([weak = store, jobKind = kind, soundId = id, file = target, error]
    {
        auto* owner = weak.get();

        if (owner == nullptr)
            return;

        if (jobKind == download)
            owner->downloadFinished (soundId, file.getFullPathName(), error);
        else
            owner->previewFinished (soundId, error.isEmpty());
    });
}

} // namespace velmoranth

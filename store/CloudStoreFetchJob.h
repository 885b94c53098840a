#pragma once

#include "store/CloudStore.h"

namespace velmoranth
{

// One transfer: a download into the library folder or a preview fetch into the cache, written to
// a ".part" sibling and moved onto the target when complete.
// Threading: constructed on the message thread; runJob on a pool thread, reporting only through
// messages posted to the message thread.
class CloudStore::FetchJob final : public juce::ThreadPoolJob
{
public:
    enum Kind
    {
        preview = 0,
        download = 1
    };

    FetchJob (CloudStore* owner, int jobKind, juce::String soundId, juce::String link, juce::File targetFile,
              juce::uint64 scramblerSeed);
    ~FetchJob() override;

    JobStatus runJob() override;

    const juce::String& getId() const { return id; }
    juce::File partFile() const;
    static juce::String httpErrorText (int status);

private:
    juce::String transfer (juce::InputStream& input);
    void postProgress (double fraction) const;
    void post (const juce::String& error) const;

    juce::WeakReference<CloudStore> store;
    int kind;
    juce::String id;
    juce::String url;
    juce::File target;
    juce::uint64 seed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FetchJob)
};

} // namespace velmoranth

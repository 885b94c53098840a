#pragma once

#include "store/CloudStore.h"

namespace velmoranth
{

// The start-up trim of the preview cache: stale part files and ".wav" files go, and above the
// high mark the least recently played files go down to the low mark.
// Threading: runJob on a downloads-pool thread; it takes no lock and reports to no one.
class CloudStore::PruneJob final : public juce::ThreadPoolJob
{
public:
    PruneJob();
    ~PruneJob() override;

    JobStatus runJob() override;

    static constexpr juce::int64 highMarkBytes = 1073741824;
    static constexpr juce::int64 lowMarkBytes = 805306368;
    static constexpr juce::int64 partFileMaxAgeMs = 3600000;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PruneJob)
};

} // namespace velmoranth

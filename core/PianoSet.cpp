/*
 * Decodes embedded samples into piano zones sorted by root note, and finds the zone closest to a
 * given note.
 */
#include "core/PianoSet.h"
#include "core/SoundLoader.h"

#include <algorithm>
#include <cstdlib>

namespace velmoranth
{

const PianoSet::Zone* PianoSet::findNearestZone (int note) const
{
    const Zone* best = nullptr;

    // Only a strictly nearer root replaces the best, so with roots 60 and 66 note 63 gets 60; this
    // relies on the ascending order.
    for (const auto& zone : zones)
        if (best == nullptr || std::abs (zone.rootNote - note) < std::abs (best->rootNote - note))
            best = &zone;

    return best;
}

std::shared_ptr<PianoSet> buildPianoSet (juce::AudioFormatManager& formats, const std::vector<EmbeddedSample>& samples)
{
    auto set = std::make_shared<PianoSet>();

    for (const auto& s : samples)
    {
        if (s.data == nullptr || s.size <= 0)
            continue;

        // The stream reads the caller's memory without copying it, so the data must stay valid
        // while decoding.
        auto sound = loadSound (formats, std::make_unique<juce::MemoryInputStream> (s.data, (size_t) s.size, false), 10.0);

        if (sound != nullptr && sound->buffer.getNumSamples() > 0)
            set->zones.push_back ({ s.note, std::move (sound) });
    }

    if (set->zones.empty())
        return {};

    std::stable_sort (set->zones.begin(), set->zones.end(),
                      [] (const auto& a, const auto& b) { return a.rootNote < b.rootNote; });
    return set;
}

} // namespace velmoranth

#include "core/VelmoranthProcessor.h"

#include <PianoSamples.h>
#include <mutex>

// The compiled-in piano samples, named by their root note ("021.ogg" …), as one set shared by
// every processor of the process while any of them holds it.
std::shared_ptr<velmoranth::PianoSet> VelmoranthProcessor::getDefaultPianoSet (juce::AudioFormatManager& formats)
{
    static std::mutex mutex;
    static std::weak_ptr<velmoranth::PianoSet> shared;

    const std::lock_guard<std::mutex> guard (mutex);

    if (auto set = shared.lock())
        return set;

    std::vector<velmoranth::EmbeddedSample> samples;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const char* name = BinaryData::namedResourceList[i];
        const juce::String file (BinaryData::getNamedResourceOriginalFilename (name));
        const auto stem = file.upToFirstOccurrenceOf (".", false, false);
        const int note = stem.getIntValue();
        int size = 0;
        const char* data = BinaryData::getNamedResource (name, size);

        if (data != nullptr && size > 0 && stem.containsOnly ("0123456789") && stem.isNotEmpty() && note >= 0 && note <= 127)
            samples.push_back ({ note, data, size });
    }

    auto set = velmoranth::buildPianoSet (formats, samples);
    shared = set;
    return set;
}

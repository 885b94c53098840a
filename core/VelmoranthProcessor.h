#pragma once

#include "core/HostTransport.h"
#include "core/MidiClipPlayer.h"
#include "core/PlayOptions.h"
#include "core/PreviewPlayer.h"
#include "core/PreviewState.h"
#include "core/Sampler.h"
#include "core/Sound.h"
#include "store/CloudStore.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors_headless/juce_audio_processors_headless.h>
#include <juce_data_structures/juce_data_structures.h>
#include <atomic>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The plug-in's audio processor: one stereo output, the sound engines, the queue of the page's
// keyboard notes and the release pool that keeps the audio thread from freeing a Sound.
// Threading: processBlock on the audio thread; the control operations and the timer on the message
// thread; prepareToPlay and the state calls on whatever thread the host picks.
class VelmoranthProcessor final : public juce::AudioProcessor,
                                  private juce::Timer
{
public:
    VelmoranthProcessor();
    ~VelmoranthProcessor() override;

    const juce::String getName() const override { return "Velmoranth"; }
    void prepareToPlay (double rate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override; // audio thread
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    HostTransport getHostTransport() const; // any thread; the position is not kept
    velmoranth::CloudStore& getCloudStore() const noexcept { return *cloudStore; }
    std::shared_ptr<velmoranth::Sound> retainUntilIdle (std::shared_ptr<velmoranth::Sound> sound);

    // Preview control, message thread.
    bool startPreview (const juce::String& id, std::unique_ptr<juce::InputStream> stream, bool markAudibly);
    bool seekPreview (const juce::String& id, double fraction);
    void stopPreview();
    void applyPlayOptions (const PlayOptions& options);
    PreviewState getPreviewState() const;

    void setPreviewGain (float gain); // any thread
    float getPreviewGain() const;

    // Pads and keyboard, message thread.
    bool loadPad (int pad, std::unique_ptr<juce::InputStream> stream);
    void clearPad (int pad);
    bool loadKeyboardSound (std::unique_ptr<juce::InputStream> stream);
    void changeSamplerMode (int mode);
    using SamplerState = Sampler::State;
    SamplerState getSamplerState() const;
    void playKeyboardNote (int note, float velocity, bool noteOn);

    // MIDI clips, message thread.
    bool startMidiClip (std::shared_ptr<velmoranth::MidiSequence> sequence, double bpm, bool followHost, bool loop);
    void stopMidiClip();
    MidiClipState getMidiClipState() const;
    static std::shared_ptr<velmoranth::PianoSet> getDefaultPianoSet (juce::AudioFormatManager& formats);

    void setWatermarkEnabled (bool enabled) { watermarkEnabled = enabled; }
    bool isWatermarkEnabled() const { return watermarkEnabled; }

    // Page data; any thread.
    bool storeUiState (const juce::String& text);
    juce::String loadUiState() const;
    bool storeCacheEntry (const juce::String& key, const juce::String& value);
    juce::String findCacheEntry (const juce::String& key) const;
    void setEditorSize (int width, int height);
    std::pair<int, int> getEditorSize() const;

    static constexpr size_t maxUiStateBytes = 1048576;
    static constexpr size_t maxCacheValueBytes = 25165824;
    static constexpr size_t maxCacheBytes = 50331648;
    static constexpr int maxEditorSide = 8192;

    bool isPrepared() const noexcept { return prepared.load(); }
    size_t getReleasePoolSize() const noexcept { return releasePool.size(); }
    int getWorkBufferSize() const noexcept { return workBuffer.getNumSamples(); }

    static constexpr double previewLimitSeconds = 600.0;
    static constexpr double padLimitSeconds = 60.0;

private:
    void timerCallback() override;

    struct CacheEntry
    {
        juce::String value;
        juce::int64 stamp = 0;
    };

    // First, so that it goes last: this instance's share of the process-wide store.
    std::shared_ptr<velmoranth::CloudStore> cloudStore;
    juce::AudioFormatManager formatManager;
    PreviewPlayer previewPlayer;
    Sampler sampler;
    MidiClipPlayer midiClipPlayer;
    juce::MidiMessageCollector keyboardNotes;
    juce::String currentPreviewId;
    PlayOptions playOptions;
    std::vector<std::shared_ptr<velmoranth::Sound>> releasePool;
    std::atomic<float> previewGain { 0.8f };
    juce::LinearSmoothedValue<float> smoothedGain { 0.0f };
    juce::AudioBuffer<float> workBuffer;
    std::atomic<bool> hostHasTempo { false };
    std::atomic<bool> hostIsPlaying { false };
    std::atomic<bool> prepared { false };
    std::atomic<double> hostBpm { 0.0 };
    bool watermarkEnabled = true;
    juce::CriticalSection stateLock;
    juce::String uiState;
    std::map<juce::String, CacheEntry> cacheEntries;
    juce::int64 cacheBytes = 0;
    juce::int64 cacheStampCounter = 0;
    std::atomic<int> editorWidth { 0 };
    std::atomic<int> editorHeight { 0 };
    double sampleRate = 44100.0;

    // The editor's harness reads the play options that the page set.
    friend struct VelmoranthProcessorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoranthProcessor)
};

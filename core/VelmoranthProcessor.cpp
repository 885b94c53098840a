/*
 * Renders the plugin's audio by mixing a preview player, a sampler and a MIDI clip player into one
 * work buffer, applying a smoothed gain and copying the result to the host's buffer. Control calls
 * decode sounds first and then hand them to the players, while processBlock publishes the host's
 * transport through atomics for getHostTransport. Each loaded sound also goes into releasePool,
 * which the timer clears of sounds that nothing else holds. Keyboard notes are accepted only once
 * prepareToPlay has run.
 */
#include "core/VelmoranthProcessor.h"
#include "core/SoundLoader.h"

#ifndef VELMORANTH_HEADLESS
 #define VELMORANTH_HEADLESS 0
#endif

#if ! VELMORANTH_HEADLESS
 #include "editor/VelmoranthEditor.h"
#endif

#include <cmath>

VelmoranthProcessor::VelmoranthProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      cloudStore (velmoranth::CloudStore::getShared())
{
    formatManager.registerBasicFormats();
    startTimer (2000);
}

VelmoranthProcessor::~VelmoranthProcessor()
{
    // The timer stops first, so that no callback reaches releasePool while the object is being
    // torn down.
    stopTimer();
    previewPlayer.stop();
    midiClipPlayer.stop();
}

bool VelmoranthProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();

    if (! input.isDisabled() && input.size() > 0)
        return false;

    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

// The headless build that the engine's tests link has no GUI modules, so no editor.
juce::AudioProcessorEditor* VelmoranthProcessor::createEditor()
{
   #if VELMORANTH_HEADLESS
    return nullptr;
   #else
    return new VelmoranthEditor (*this);
   #endif
}

bool VelmoranthProcessor::hasEditor() const
{
    return ! VELMORANTH_HEADLESS;
}

//==============================================================================
void VelmoranthProcessor::prepareToPlay (double rate, int samplesPerBlock)
{
    sampleRate = std::isfinite (rate) && rate > 0.0 ? rate : 44100.0;

    previewPlayer.prepare (sampleRate, samplesPerBlock);
    sampler.prepare (sampleRate);
    midiClipPlayer.prepare (sampleRate);
    keyboardNotes.reset (sampleRate);

    const int size = juce::jmax (samplesPerBlock, 1);

    // Allocates only when the block size has changed, so a host that prepares again with the same
    // size keeps its buffer.
    if (workBuffer.getNumChannels() != 2 || workBuffer.getNumSamples() != size)
    {
        workBuffer.setSize (2, size, false, false, true);
        workBuffer.clear();
    }

    smoothedGain.reset (sampleRate, 0.02);
    // Jumps straight to the stored gain; otherwise the first block would ramp from the old value
    // over the 20 ms set above.
    smoothedGain.setCurrentAndTargetValue (previewGain.load());
    // Set last, because playKeyboardNote tests it and the note queue needs its sample rate before
    // it takes messages.
    prepared = true;
}

void VelmoranthProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    const int n = buffer.getNumSamples();

    if (n == 0)
        return;

    HostTransport host;

    // The play head may only be asked for its position during this callback, so other callers get
    // the copies stored below. Fields the host leaves out keep their HostTransport defaults.
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            host.isPlaying = position->getIsPlaying();

            if (const auto bpm = position->getBpm())
            {
                host.bpm = *bpm;
                host.hasTempo = true;
            }

            if (const auto ppq = position->getPpqPosition())
                host.ppqPosition = *ppq;
        }
    }

    hostHasTempo.store (host.hasTempo, std::memory_order_relaxed);
    hostIsPlaying.store (host.isPlaying, std::memory_order_relaxed);
    hostBpm.store (host.bpm, std::memory_order_relaxed);

    // Merges the queued keyboard notes into the host's own, so it has to come before the sampler
    // reads midi.
    keyboardNotes.removeNextBlockOfMessages (midi, n);

    // A block longer than the prepared size grows the buffer; shorter ones reuse it as it is.
    if (workBuffer.getNumSamples() < n)
        workBuffer.setSize (2, n, false, true, true);

    const int channels = juce::jlimit (1, 2, buffer.getNumChannels());
    // A view onto workBuffer's memory, not a copy. With a mono output it has one channel, and the
    // sources render straight to mono.
    juce::AudioBuffer<float> mix (workBuffer.getArrayOfWritePointers(), channels, n);
    mix.clear();

    // Offline, blocks come faster than real time: the preview is primed and rendered in them.
    previewPlayer.primeInsideRender (isNonRealtime());
    previewPlayer.render (mix, n, host);
    sampler.renderBlock (mix, midi, n);
    midiClipPlayer.render (mix, n, host);

    smoothedGain.setTargetValue (previewGain.load (std::memory_order_relaxed));
    smoothedGain.applyGain (mix, n);

    for (int c = 0; c < juce::jmin (buffer.getNumChannels(), channels); ++c)
        buffer.copyFrom (c, 0, mix, c, 0, n);

    // The notes have been used up by now; left in place, they would go back to the host as MIDI
    // output.
    midi.clear();
}

HostTransport VelmoranthProcessor::getHostTransport() const
{
    HostTransport t;
    t.hasTempo = hostHasTempo.load (std::memory_order_relaxed);
    t.isPlaying = hostIsPlaying.load (std::memory_order_relaxed);
    t.bpm = hostBpm.load (std::memory_order_relaxed);
    return t;
}

//==============================================================================
std::shared_ptr<velmoranth::Sound> VelmoranthProcessor::retainUntilIdle (std::shared_ptr<velmoranth::Sound> sound)
{
    // The pool keeps a reference of its own, so a player that lets go of a sound during rendering
    // never drops the last one and never runs its destructor there.
    if (sound != nullptr)
        releasePool.push_back (sound);

    return sound;
}

void VelmoranthProcessor::timerCallback()
{
    // Sounds nobody else holds any more are freed here, never on the audio thread.
    std::erase_if (releasePool, [] (const auto& s) { return s.use_count() == 1; });
}

//==============================================================================
bool VelmoranthProcessor::startPreview (const juce::String& id, std::unique_ptr<juce::InputStream> stream,
                                        bool markAudibly)
{
    if (id.isEmpty() || stream == nullptr)
        return false;

    // Decoding comes before anything is stopped, so a stream that fails to load leaves the current
    // preview and its id as they were.
    auto sound = velmoranth::loadSound (formatManager, std::move (stream), previewLimitSeconds);

    if (sound == nullptr)
        return false;

    midiClipPlayer.stop();
    previewPlayer.start (retainUntilIdle (std::move (sound)), playOptions, markAudibly);
    currentPreviewId = id;
    return true;
}

bool VelmoranthProcessor::seekPreview (const juce::String& id, double fraction)
{
    // A seek that names an earlier sound is refused, so a late request can't move the preview that
    // replaced it.
    if (! std::isfinite (fraction) || id != currentPreviewId || ! previewPlayer.hasSound())
        return false;

    previewPlayer.seek (fraction);
    return true;
}

void VelmoranthProcessor::stopPreview()
{
    previewPlayer.stop();
    currentPreviewId = {};
}

void VelmoranthProcessor::applyPlayOptions (const PlayOptions& options)
{
    // Kept as well as passed on, because the next startPreview starts its sound with these
    // options.
    playOptions = options;
    previewPlayer.setOptions (options);
}

PreviewState VelmoranthProcessor::getPreviewState() const
{
    auto state = previewPlayer.getState();
    state.id = currentPreviewId;
    return state;
}

void VelmoranthProcessor::setPreviewGain (float gain)
{
    // NaN and infinity become silence, and 1.5 becomes 1. processBlock picks the value up as the
    // target of its ramp, so a change doesn't click.
    previewGain.store (std::isfinite (gain) ? juce::jlimit (0.0f, 1.0f, gain) : 0.0f);
}

float VelmoranthProcessor::getPreviewGain() const
{
    return previewGain.load();
}

//==============================================================================
bool VelmoranthProcessor::loadPad (int pad, std::unique_ptr<juce::InputStream> stream)
{
    auto sound = velmoranth::loadSound (formatManager, std::move (stream), padLimitSeconds);

    if (sound == nullptr)
        return false;

    sampler.setPad (pad, retainUntilIdle (std::move (sound)));
    return true;
}

void VelmoranthProcessor::clearPad (int pad)
{
    // The sampler gives up its sound, but the memory stays until a later timer pass finds the pool
    // as its only holder.
    if (pad >= 0 && pad < Sampler::numPads)
        sampler.setPad (pad, nullptr);
}

bool VelmoranthProcessor::loadKeyboardSound (std::unique_ptr<juce::InputStream> stream)
{
    auto sound = velmoranth::loadSound (formatManager, std::move (stream), padLimitSeconds);

    if (sound == nullptr)
        return false;

    sampler.setKeyboardSound (retainUntilIdle (std::move (sound)));
    return true;
}

void VelmoranthProcessor::changeSamplerMode (int mode)
{
    sampler.setMode (mode);
}

VelmoranthProcessor::SamplerState VelmoranthProcessor::getSamplerState() const
{
    return sampler.getState();
}

void VelmoranthProcessor::playKeyboardNote (int note, float velocity, bool noteOn)
{
    if (note < 0 || note > 127 || ! prepared.load())
        return;

    // The velocity floor of 0.05 gives 6 (127 * 0.05 = 6.35, rounded), so a note-on never carries
    // velocity 0, which MIDI reads as a note-off.
    auto message = noteOn ? juce::MidiMessage (0x90, note, juce::roundToInt (127.0f * juce::jlimit (0.05f, 1.0f, velocity)))
                          : juce::MidiMessage (0x80, note, 0);
    // The collector places each message within a block by this time, which must be in seconds on
    // the same millisecond counter it reads itself.
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() / 1000.0);
    keyboardNotes.addMessageToQueue (message);
}

//==============================================================================
bool VelmoranthProcessor::startMidiClip (std::shared_ptr<velmoranth::MidiSequence> sequence, double bpm,
                                         bool followHost, bool loop)
{
    // The piano set is fetched on the first clip and kept for later ones. If that fails, the
    // function returns before stopPreview, so a running preview plays on.
    if (! midiClipPlayer.hasPianoSet())
    {
        auto set = getDefaultPianoSet (formatManager);

        if (set == nullptr)
            return false;

        midiClipPlayer.setPianoSet (std::move (set));
    }

    // Clip and preview exclude each other: startPreview stops the clip in the same way. This also
    // clears the preview's id, so later seeks for it are refused.
    stopPreview();
    midiClipPlayer.start (std::move (sequence), bpm, followHost, loop);
    return true;
}

void VelmoranthProcessor::stopMidiClip()
{
    midiClipPlayer.stop();
}

MidiClipState VelmoranthProcessor::getMidiClipState() const
{
    return midiClipPlayer.getState();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmoranthProcessor();
}

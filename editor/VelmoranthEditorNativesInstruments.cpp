/*
 * Passes the page's instrument and clip requests to the processor after checking their arguments.
 * Keyboard and pad sounds share one loading path, which opens the sound in the store, applies the
 * watermark rule and hands the stream to the loader the caller supplied. Clips arrive as text, are
 * parsed here and then started as a shared sequence. Starting a clip also discards the editor's
 * pending preview, the one piece of editor state changed here.
 */
#include "editor/BridgeArguments.h"
#include "editor/MidiClipText.h"
#include "editor/VelmoranthEditor.h"

// Pads, keyboard notes and MIDI clips: the processor's sampler and clip player driven from the
// page. Everything they change lives in the processor and outlives the window.

namespace
{
// The position in this table is the mode number given to the processor: "off" is 0, "keys" 1 and
// "kit" 2. The order must therefore agree with the sampler's own numbering. getSamplerState does
// not use the table, so a new mode has to be added there as well.
const char* const modeWords[] = { "off", "keys", "kit" };
} // namespace

// The loader receives ownership of the stream and is called only when the sound may be used. The
// answer tells the page what to do next: "missing" when no copy could be opened, "needs_download"
// when only a marked preview is at hand, and "error" when the loader itself failed.
juce::String VelmoranthEditor::loadInstrumentSound (const juce::String& id, const std::function<bool (std::unique_ptr<juce::InputStream>)>& load)
{
    auto source = processorRef.getCloudStore().openSoundSource (id);

    if (source.stream == nullptr)
        return "missing";

    // A cached preview carries the audible mark; it serves as an instrument only when allowed.
    if (! source.isDownloaded && processorRef.isWatermarkEnabled())
        return "needs_download";

    return load (std::move (source.stream)) ? "ok" : "error";
}

void VelmoranthEditor::setKeyboardSound (const Args& args, Completion completion)
{
    const auto id = soundIdArgument (args, 0);

    if (id.isEmpty())
    {
        completion ("missing");
        return;
    }

    completion (loadInstrumentSound (id, [this] (auto stream) { return processorRef.loadKeyboardSound (std::move (stream)); }));
}

void VelmoranthEditor::setPad (const Args& args, Completion completion)
{
    // Pads count from 0, so the highest number accepted is numPads - 1. The number is checked
    // before the id, so a bad pad number never clears or loads anything.
    const auto pad = args.isEmpty() || ! isNumber (args.getReference (0)) ? std::nullopt
                                                                          : integerInRange (args.getReference (0), 0, Sampler::numPads - 1);

    if (! pad.has_value())
    {
        completion ("error");
        return;
    }

    const auto id = soundIdArgument (args, 1);

    // An id that comes back empty clears the pad and counts as success, whereas setKeyboardSound
    // answers "missing" and leaves its sound in place.
    if (id.isEmpty())
    {
        processorRef.clearPad (*pad);
        completion ("ok");
        return;
    }

    completion (loadInstrumentSound (id, [this, pad] (auto stream) { return processorRef.loadPad (*pad, std::move (stream)); }));
}

void VelmoranthEditor::setSamplerMode (const Args& args, Completion completion)
{
    const auto word = ! args.isEmpty() && args.getReference (0).isString() ? args.getReference (0).toString() : juce::String();

    for (int mode = 0; mode < (int) std::size (modeWords); ++mode)
    {
        // The comparison is exact and minds letter case, so "Kit" matches nothing and ends in
        // false with the mode unchanged.
        if (word == modeWords[mode])
        {
            processorRef.changeSamplerMode (mode);
            completion (true);
            return;
        }
    }

    completion (false);
}

void VelmoranthEditor::getSamplerState (const Args&, Completion completion)
{
    const auto state = processorRef.getSamplerState();
    juce::Array<juce::var> pads;

    for (const auto assigned : state.pads)
        pads.add (assigned);

    // Any mode other than off and kit is reported as "keys".
    const auto* mode = state.mode == Sampler::off ? "off" : state.mode == Sampler::kit ? "kit" : "keys";
    completion (makeObject ({ { "mode", mode }, { "keys", state.keyboardSound }, { "pads", pads } }));
}

void VelmoranthEditor::playNote (const Args& args, Completion completion)
{
    if (args.size() < 3 || ! isNumber (args.getReference (0)) || ! isNumber (args.getReference (1))
        || ! args.getReference (2).isBool())
    {
        completion (false);
        return;
    }

    // A note outside 0..127 sends nothing, and is still answered true.
    const auto note = integerInRange (args.getReference (0), 0, 127).value_or (-1);
    processorRef.playKeyboardNote (note, static_cast<float> (args.getReference (1)), static_cast<bool> (args.getReference (2)));
    completion (true);
}

void VelmoranthEditor::playMidi (const Args& args, Completion completion)
{
    // The text's length is tested inside the parser, before anything is parsed.
    if (args.size() < 3 || ! args.getReference (0).isString() || ! isNumber (args.getReference (1))
        || ! args.getReference (2).isBool())
    {
        completion (false);
        return;
    }

    // Parsed before anything is changed, so text that is refused leaves the current preview and a
    // pending fetch as they were.
    auto sequence = parseMidiClipText (args.getReference (0).toString());

    if (! sequence.has_value())
    {
        completion (false);
        return;
    }

    // An extreme tempo is brought into range rather than refused: 10 becomes 20 and 1000 becomes
    // 400.
    const auto bpm = juce::jlimit (20.0, 400.0, static_cast<double> (args.getReference (1)));
    // The fourth argument is optional; when it is absent or not a boolean the clip does not follow
    // the host, and the call still goes ahead.
    const auto followHost = args.size() > 3 && args.getReference (3).isBool() && static_cast<bool> (args.getReference (3));
    const auto loop = static_cast<bool> (args.getReference (2));

    // A preview still being fetched for this editor must not start over the clip.
    pendingPreview.reset();
    // The parsed sequence is moved into shared ownership, so the processor can keep it after this
    // call returns without the notes being copied.
    completion (processorRef.startMidiClip (std::make_shared<velmoranth::MidiSequence> (std::move (*sequence)),
                                            bpm, followHost, loop));
    timerCallback();
}

void VelmoranthEditor::stopMidi (const Args&, Completion completion)
{
    // Only the clip is stopped; a pending preview fetch is left alone, unlike in stop.
    processorRef.stopMidiClip();
    completion (true);
}

void VelmoranthEditor::getMidiState (const Args&, Completion completion)
{
    // All four values come from one reading, so the beat and the length belong to the same state.
    const auto state = processorRef.getMidiClipState();
    completion (makeObject ({ { "playing", state.playing },
                              { "beat", state.beat },
                              { "lengthBeats", state.lengthBeats },
                              { "bpm", state.bpm } }));
}

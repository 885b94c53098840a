#pragma once

#include "core/VelmoranthProcessor.h"

// The tests' way to the engines of a processor and to the spin lock of each, so that a test can
// hold a lock from a thread of its own as the message thread holds it during a change, and read
// back the play options that the page set.
struct ProcessorTestAccess
{
    static juce::SpinLock& previewLock (VelmoranthProcessor& p) { return p.previewPlayer.lock; }
    static juce::SpinLock& samplerLock (VelmoranthProcessor& p) { return p.sampler.lock; }
    static juce::SpinLock& clipLock (VelmoranthProcessor& p) { return p.midiClipPlayer.lock; }

    static const Sampler& sampler (const VelmoranthProcessor& p) { return p.sampler; }
    static PlayOptions playOptions (const VelmoranthProcessor& p) { return p.playOptions; }

    static std::shared_ptr<velmoranth::Sound> pad (VelmoranthProcessor& p, int index)
    {
        const juce::SpinLock::ScopedLockType lock (p.sampler.lock);
        return p.sampler.pads[(size_t) index];
    }

    static std::shared_ptr<velmoranth::Sound> keyboardSound (VelmoranthProcessor& p)
    {
        const juce::SpinLock::ScopedLockType lock (p.sampler.lock);
        return p.sampler.keyboardSound;
    }

    // The clip the MIDI player holds (null when none was started).
    static std::shared_ptr<velmoranth::MidiSequence> midiSequence (VelmoranthProcessor& p)
    {
        const juce::SpinLock::ScopedLockType lock (p.midiClipPlayer.lock);
        return p.midiClipPlayer.sequence;
    }

    // The page's notes queued since the last block, as the next block of that size takes them.
    static juce::MidiBuffer takeKeyboardNotes (VelmoranthProcessor& p, int numSamples)
    {
        juce::MidiBuffer notes;
        p.keyboardNotes.removeNextBlockOfMessages (notes, numSamples);
        return notes;
    }
};

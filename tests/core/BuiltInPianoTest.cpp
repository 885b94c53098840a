/*
 * Checks the piano set that the processor supplies by default. One test goes through its zones for
 * pitch, format, length and level; the other requests the set from two threads at once and expects
 * both to get the same object, which must be freed when the last holder lets go.
 */
#include "core/VelmoranthProcessor.h"

#include <gtest/gtest.h>
#include <thread>

TEST (BuiltInPiano, ThirtyNotesDecodeAtTheirLengths)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto set = VelmoranthProcessor::getDefaultPianoSet (formats);

    ASSERT_NE (set, nullptr);
    ASSERT_EQ (set->zones.size(), 30u);

    for (size_t i = 0; i < set->zones.size(); ++i)
    {
        const auto& zone = set->zones[i];
        // Roots lie three semitones apart, from 21 for the first zone to 21 + 3 * 29 = 108 for the
        // last, where the expected length reaches 2.5 s.
        const int root = 21 + 3 * (int) i;
        EXPECT_EQ (zone.rootNote, root);
        EXPECT_EQ (zone.sound->buffer.getNumChannels(), 1);
        EXPECT_EQ (zone.sound->sampleRate, 44100.0);

        // From about 6 s at the bottom down to about 2.5 s at the top.
        const double expected = 6.0 - 3.5 * (root - 21) / 87.0;
        EXPECT_NEAR (zone.sound->buffer.getNumSamples() / 44100.0, expected, 0.05) << root;
        EXPECT_GT (zone.sound->buffer.getMagnitude (0, 0, zone.sound->buffer.getNumSamples()), 0.05f) << root;
    }
}

TEST (BuiltInPiano, SharedWhileAnyoneHoldsIt)
{
    juce::AudioFormatManager a, b;
    a.registerBasicFormats();
    b.registerBasicFormats();

    std::shared_ptr<velmoranth::PianoSet> first, second;
    std::thread other ([&] { second = VelmoranthProcessor::getDefaultPianoSet (b); });
    first = VelmoranthProcessor::getDefaultPianoSet (a);
    other.join();

    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);

    // Once nobody holds it, the next request builds it anew.
    const std::weak_ptr<velmoranth::PianoSet> watch = first;
    // The weak pointer does not keep the set alive, so it expires once both owners are reset.
    first.reset();
    second.reset();
    EXPECT_TRUE (watch.expired());
    EXPECT_NE (VelmoranthProcessor::getDefaultPianoSet (a), nullptr);
}

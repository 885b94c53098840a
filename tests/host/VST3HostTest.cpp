#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <iostream>

// Loads the built Velmoranth.vst3 through JUCE's VST3 hosting: the module's moduleinfo.json, its
// factory entry point and the IComponent / IAudioProcessor interfaces, as a host sees them.
namespace
{
juce::String modulePath; // from the command line

using Set = juce::AudioChannelSet;
using Layout = juce::AudioProcessor::BusesLayout;

Layout outputOnly (const Set& output)
{
    Layout layout;
    layout.outputBuses.add (output);
    return layout;
}

int countNonZeroSamples (const juce::AudioBuffer<float>& buffer)
{
    int count = 0;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            count += buffer.getSample (c, i) != 0.0f ? 1 : 0; // NaN counts too

    return count;
}

// Each test gets a fresh instance, created on the message thread (the test thread).
class VST3Host : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        ASSERT_TRUE (juce::File (modulePath).isDirectory()) << modulePath;

        format.findAllTypesForFile (types, modulePath);
        ASSERT_EQ (types.size(), 1);

        juce::String error;
        plugin = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    std::unique_ptr<juce::AudioPluginInstance> plugin; // last, so it goes before the format
};

TEST_F (VST3Host, DescribesItselfAsAnInstrumentSampler)
{
    // A scanner reads moduleinfo.json; the loaded factory must tell the same story.
    const auto scanned = *types[0];
    const auto loaded = plugin->getPluginDescription();

    for (const auto* d : { &scanned, &loaded })
    {
        SCOPED_TRACE (d == &scanned ? "moduleinfo.json" : "factory");
        const auto categories = juce::StringArray::fromTokens (d->category, "|", {});

        EXPECT_EQ (d->name, "Velmoranth");
        EXPECT_EQ (d->manufacturerName, "Velmoranth Audio");
        EXPECT_EQ (d->version, "0.4.0");
        EXPECT_TRUE (d->isInstrument);
        EXPECT_TRUE (categories.contains ("Instrument")) << d->category;
        EXPECT_TRUE (categories.contains ("Sampler")) << d->category;
    }

    EXPECT_EQ (loaded.uniqueId, scanned.uniqueId);
    EXPECT_EQ (loaded.numInputChannels, 0);
    EXPECT_EQ (loaded.numOutputChannels, 2);
}

TEST_F (VST3Host, HasOneStereoOutputNoInputAndTakesMidiIn)
{
    EXPECT_EQ (plugin->getBusCount (true), 0);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), Set::stereo());
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

TEST_F (VST3Host, AcceptsMonoOrStereoOutputOnly)
{
    struct Case { juce::Array<Set> inputs; Set output; bool ok; };

    // With no input bus the host refuses an input by itself; the output sets go to the plug-in's
    // setBusArrangements.
    for (const auto& c : { Case { {}, Set::mono(), true },
                           Case { {}, Set::stereo(), true },
                           Case { {}, Set::createLCR(), false },
                           Case { {}, Set::quadraphonic(), false },
                           Case { {}, Set::create5point1(), false },
                           Case { { Set::stereo() }, Set::stereo(), false } })
    {
        auto layout = outputOnly (c.output);
        layout.inputBuses = c.inputs;
        SCOPED_TRACE ((c.inputs.isEmpty() ? juce::String ("no input") : c.inputs[0].getDescription())
                      + " -> " + c.output.getDescription());

        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.ok);

        // setBusesLayout wants the plug-in's own bus count.
        if (c.inputs.isEmpty())
        {
            const auto before = plugin->getBusesLayout();
            EXPECT_EQ (plugin->setBusesLayout (layout), c.ok);
            EXPECT_EQ (plugin->getBusesLayout(), c.ok ? layout : before);
        }
    }
}

TEST_F (VST3Host, StaysSilentAndSwallowsMidiWithNoPreviewPlaying)
{
    constexpr int blockSize = 512;

    for (const auto& output : { Set::stereo(), Set::mono() })
    {
        SCOPED_TRACE (output.getDescription());
        ASSERT_TRUE (plugin->setBusesLayout (outputOnly (output)));
        plugin->prepareToPlay (48000.0, blockSize);

        juce::AudioBuffer<float> buffer (output.size(), blockSize);

        for (int block = 0; block < 4; ++block)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block, 0.8f), 100 * block);
            plugin->processBlock (buffer, midi);

            EXPECT_EQ (countNonZeroSamples (buffer), 0) << "block " << block;
            EXPECT_TRUE (midi.isEmpty()) << "block " << block;
        }

        plugin->releaseResources();
    }
}
} // namespace

// The JUCE initialiser makes the test thread the message thread for the whole run.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " path/to/Velmoranth.vst3" << std::endl;
        return 2;
    }

    modulePath = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]).getFullPathName();

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}

// The VST3 bundle loaded through JUCE's own VST3 hosting: the entry points, the eight stereo buses and
// the state work from outside the plug-in, and it renders what the LV2 renders.

#include "demo/DemoInstruments.h"
#include "processor/PluginProcessor.h"
#include "support/JuceTestEnvironment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
const juce::File vst3Bundle { juce::File (QUORVANE_VST3_BUNDLE).getFullPathName() };

// The plug-in's own state, wrapped the way JUCE's VST3 host stores a component's state.
juce::MemoryBlock hostStateFor (const juce::MemoryBlock& pluginState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}
} // namespace

TEST (VST3Host, loadsTheBundleWithEightStereoBusesAndRendersLikeTheRenderer)
{
    const quorvane::test::TemporaryFolder folder;  // outlives the instance loaded from it
    auto library = folder.child ("QuorvaneBins");
    ErrorInfo errors;
    ASSERT_TRUE (DemoInstruments::writeAll (library, errors));
    auto bundle = folder.child ("Quorvane.vst3");
    ASSERT_TRUE (vst3Bundle.copyDirectoryTo (bundle));

    juce::MemoryBlock pluginState;
    {
        SimpleSamplerComponentAudioProcessor processor ({ {}, {}, library });
        ASSERT_TRUE (processor.loadInstrument (DemoInstruments::keysName, errors));
        processor.setPatch (0, errors);
        processor.getStateInformation (pluginState);
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0]->name, "Quorvane (8Zar)");
    EXPECT_TRUE (types[0]->isInstrument);
    EXPECT_EQ (types[0]->manufacturerName, "Glimmerack");

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], rate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_EQ (instance->getBusCount (false), 8);
    EXPECT_EQ (instance->getBusCount (true), 0);

    ASSERT_TRUE (instance->setBusesLayout (SimpleSamplerComponentAudioProcessor::allOutputBusesStereo()));
    auto hostState = hostStateFor (pluginState);
    instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
    instance->prepareToPlay (rate, blockSize);

    // Three notes; the same through the plug-in built into this program.
    auto notesAt = [] (int block) {
        juce::MidiBuffer midi;
        if (block == 2)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 17);
        if (block == 20)
            midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 70), 300);
        if (block == 40)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        return midi;
    };

    SimpleSamplerComponentAudioProcessor reference ({ {}, {}, library });
    reference.setBusesLayout (SimpleSamplerComponentAudioProcessor::allOutputBusesStereo());
    reference.setRateAndBufferSizeDetails (rate, blockSize);
    reference.prepareToPlay (rate, blockSize);
    reference.setStateInformation (pluginState.getData(), (int) pluginState.getSize());

    juce::AudioBuffer<float> hosted (16, blockSize), expected (16, blockSize);
    float loudest = 0.0f;
    int differing = 0;
    for (int block = 0; block < 100; ++block)
    {
        auto midi = notesAt (block);
        hosted.clear();
        instance->processBlock (hosted, midi);
        midi = notesAt (block);
        reference.processBlock (expected, midi);
        for (int channel = 0; channel < 16; ++channel)
            for (int i = 0; i < blockSize; ++i)
                differing += hosted.getSample (channel, i) != expected.getSample (channel, i) ? 1 : 0;
        loudest = juce::jmax (loudest, hosted.getMagnitude (0, blockSize));
    }
    EXPECT_GT (loudest, 0.05f);
    EXPECT_EQ (differing, 0);

    instance->releaseResources();
    instance.reset();
}

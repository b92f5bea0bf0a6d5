// The VST3 bundle loaded through JUCE's own VST3 hosting: the entry points, the eight stereo buses and
// the state work from outside the plug-in, and it renders what the LV2 renders.

#include "demo/DemoInstruments.h"
#include "processor/PluginProcessor.h"
#include "support/JuceTestEnvironment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Each test copies this bundle into its own temporary folder and writes the demo library inside
// the copy, so the built bundle itself is never changed.
const juce::File vst3Bundle { juce::File (QUORVANE_VST3_BUNDLE).getFullPathName() };

// The plug-in's own state, wrapped the way JUCE's VST3 host stores a component's state.
juce::MemoryBlock hostStateFor (const juce::MemoryBlock& pluginState)
{
    // The plug-in's bytes go in as base64 text under an IComponent child, and copyXmlToBinary
    // packs the element into JUCE's binary XML form; the hosted instance's setStateInformation is
    // given this block rather than the raw plug-in state.
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}
}  // namespace

TEST (VST3Host, loadsTheBundleWithEightStereoBusesAndRendersLikeTheRenderer)
{
    const quorvane::test::TemporaryFolder folder;  // outlives the instance loaded from it
    auto bundle = folder.child ("Quorvane.vst3");
    ASSERT_TRUE (vst3Bundle.copyDirectoryTo (bundle));
    auto library = bundle.getChildFile ("QuorvaneBins");  // the plug-in's own library, inside its bundle
    ErrorInfo errors;
    ASSERT_TRUE (DemoInstruments::writeAll (library, errors));

    // The state is taken from a processor in its own scope, so that processor is gone before the
    // bundle is loaded through the VST3 format.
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
    // Scanning the bundle must yield exactly one description; types[0] is used below without a
    // further check.
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0]->name, "Quorvane (8Zar)");
    EXPECT_TRUE (types[0]->isInstrument);
    EXPECT_EQ (types[0]->manufacturerName, "Glimmerack");

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], rate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    // The bundle offers eight output buses and no input buses.
    EXPECT_EQ (instance->getBusCount (false), 8);
    EXPECT_EQ (instance->getBusCount (true), 0);

    // All eight buses stereo give 16 channels, matching the 16-channel buffers below; the
    // reference gets the same layout so channel n means the same bus in both.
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
    // The rate and block size are set before prepareToPlay, as a host would do, before the state
    // is restored.
    reference.setRateAndBufferSizeDetails (rate, blockSize);
    reference.prepareToPlay (rate, blockSize);
    reference.setStateInformation (pluginState.getData(), (int) pluginState.getSize());

    // The tail reaches the host as a count of samples: the restored patch's release, not "no tail".
    EXPECT_GT (reference.getTailLengthSeconds(), 0.0);
    // A tolerance of 1/rate allows for the tail passing through the host as a whole number of
    // samples, so it may be off by up to one sample (about 21 µs at 48 kHz).
    EXPECT_NEAR (instance->getTailLengthSeconds(), reference.getTailLengthSeconds(), 1.0 / rate);

    juce::AudioBuffer<float> hosted (16, blockSize), expected (16, blockSize);
    float loudest = 0.0f;
    int differing = 0;
    // 100 blocks of 512 give 51200 samples, a little over a second, which covers both note-ons and
    // the release after the note-off at block 40.
    for (int block = 0; block < 100; ++block)
    {
        auto midi = notesAt (block);
        // Only the hosted buffer is cleared before each block.
        hosted.clear();
        instance->processBlock (hosted, midi);
        midi = notesAt (block);
        reference.processBlock (expected, midi);
        for (int channel = 0; channel < 16; ++channel)
            for (int i = 0; i < blockSize; ++i)
                differing += hosted.getSample (channel, i) != expected.getSample (channel, i) ? 1 : 0;
        // With no channel argument getMagnitude takes the peak over every channel of the block, so
        // a note on any bus counts.
        loudest = juce::jmax (loudest, hosted.getMagnitude (0, blockSize));
    }
    EXPECT_GT (loudest, 0.05f);
    // The comparison is exact: a single sample that differs on any of the 16 channels fails the
    // test.
    EXPECT_EQ (differing, 0);

    // The instance is released and destroyed here, while the temporary folder that holds its
    // bundle still exists.
    instance->releaseResources();
    instance.reset();
}

// A VST3 host starts the plug-in with the buses it offers by default (the first and the last on) and may
// switch on any others. A key group's bus that is on sounds on exactly its channels in the host's buffer;
// one that is off sounds on the first bus.
TEST (VST3Host, aKeyGroupsBusSoundsWhereTheHostPutsThatBus)
{
    const quorvane::test::TemporaryFolder folder;
    auto bundle = folder.child ("Quorvane.vst3");
    ASSERT_TRUE (vst3Bundle.copyDirectoryTo (bundle));
    auto library = bundle.getChildFile ("QuorvaneBins");  // the plug-in's own library, inside its bundle
    ErrorInfo errors;
    ASSERT_TRUE (DemoInstruments::writeAll (library, errors));
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    ASSERT_EQ (types.size(), 1);

    struct Case
    {
        const char* name;
        std::vector<int> busesOn;  // empty: the layout the host starts with
        int keyGroupBus;
        std::vector<int> channels;
    };
    // In the starting layout only buses 0 and 7 are on, so they fill buffer channels 0–1 and 2–3.
    // Bus 7 therefore lands on {2, 3}, and bus 1, which is off, falls back to the first bus {0,
    // 1}. With buses 0, 3 and 5 on, bus 5 is the third pair, channels {4, 5}.
    const Case cases[] = {
        { "as started, the last bus", {}, 7, { 2, 3 } },
        { "as started, a bus that is off", {}, 1, { 0, 1 } },
        { "three on, the last of them", { 0, 3, 5 }, 5, { 4, 5 } },
        { "three on, one that is off", { 0, 3, 5 }, 4, { 0, 1 } },
    };

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock pluginState;
        {
            SimpleSamplerComponentAudioProcessor processor ({ {}, {}, library });
            ASSERT_TRUE (processor.loadInstrument (DemoInstruments::keysName, errors));
            processor.setPatch (0, errors);
            // Every key group's output bus is given the same value, so the note plays on that bus
            // whichever group it falls in.
            for (auto* bus : processor.getDataContainer().parameters.kgOutputBus)
                writeParameter (*bus, (float) c.keyGroupBus);
            processor.getStateInformation (pluginState);
        }

        juce::String error;
        // A fresh instance for each case, so every case starts from the layout the host begins
        // with.
        auto instance = format.createInstanceFromDescription (*types[0], rate, blockSize, error);
        ASSERT_NE (instance, nullptr) << error;
        auto started = instance->getBusesLayout();
        ASSERT_EQ (started.outputBuses.size(), 8);
        for (int bus = 0; bus < 8; ++bus)
            EXPECT_EQ (started.outputBuses[bus].isDisabled(), bus != 0 && bus != 7) << "bus " << bus;

        if (! c.busesOn.empty())
        {
            juce::AudioProcessor::BusesLayout layout;
            for (int bus = 0; bus < 8; ++bus)
                layout.outputBuses.add (std::count (c.busesOn.begin(), c.busesOn.end(), bus) > 0 ? juce::AudioChannelSet::stereo()
                                                                                                 : juce::AudioChannelSet::disabled());
            ASSERT_TRUE (instance->setBusesLayout (layout));
        }
        auto hostState = hostStateFor (pluginState);
        instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
        instance->prepareToPlay (rate, blockSize);

        const int channels = instance->getTotalNumOutputChannels();
        // Two channels for each enabled bus: 4 for the starting layout, 6 for the three-bus cases.
        ASSERT_EQ (channels, 2 * (int) (c.busesOn.empty() ? 2 : c.busesOn.size()));
        std::vector<float> loudest ((size_t) channels, 0.0f);
        juce::AudioBuffer<float> block (channels, blockSize);
        for (int n = 0; n < 20; ++n)
        {
            juce::MidiBuffer midi;
            // One note-on in block 1 and no note-off; 20 blocks (10240 samples) are enough for it
            // to sound.
            if (n == 1)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            block.clear();
            instance->processBlock (block, midi);
            for (int channel = 0; channel < channels; ++channel)
                loudest[(size_t) channel] = juce::jmax (loudest[(size_t) channel], block.getMagnitude (channel, 0, blockSize));
        }
        std::vector<int> sounding;
        for (int channel = 0; channel < channels; ++channel)
            if (loudest[(size_t) channel] > 0.0f)
                sounding.push_back (channel);
        EXPECT_EQ (sounding, c.channels);

        instance->releaseResources();
        instance.reset();
    }
}

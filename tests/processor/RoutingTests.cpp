#include "ProcessorTestFixture.h"

#include "sampler/Voice.h"

#include <gtest/gtest.h>

using quorvane::test::ProcessorFixture;

namespace
{
// A voice that adds 1.0 to both channels of whatever bus it is given.
class BusProbeVoice : public Voice
{
public:
    BusProbeVoice (DataContainer* container, int bus) : Voice (container) { outputBus = bus; }

    void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = startSample; i < startSample + numSamples; ++i)
                buffer.addSample (channel, i, 1.0f);
    }
};

// Renders one block with a single probe voice on the given bus; returns the host buffer.
juce::AudioBuffer<float> renderWithVoiceOnBus (SimpleSamplerComponentAudioProcessor& processor, int bus)
{
    constexpr int blockSize = 64;
    processor.getSampler().addVoice (new BusProbeVoice (&processor.getDataContainer(), bus));
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return buffer;
}

std::vector<int> soundingChannels (const juce::AudioBuffer<float>& buffer)
{
    std::vector<int> channels;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto range = buffer.findMinMax (channel, 0, buffer.getNumSamples());
        if (range.getStart() != 0.0f || range.getEnd() != 0.0f)
        {
            EXPECT_EQ (range.getStart(), 1.0f) << "channel " << channel;
            EXPECT_EQ (range.getEnd(), 1.0f) << "channel " << channel;
            channels.push_back (channel);
        }
    }
    return channels;
}
} // namespace

TEST (Routing, voiceOnBusFiveSoundsOnlyOnHostChannelsTenAndEleven)
{
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;

    ASSERT_TRUE (processor.setBusesLayout (SimpleSamplerComponentAudioProcessor::allOutputBusesStereo()));

    auto buffer = renderWithVoiceOnBus (processor, 5);
    ASSERT_EQ (buffer.getNumChannels(), 16);
    EXPECT_EQ (soundingChannels (buffer), (std::vector<int> { 10, 11 }));
}

TEST (Routing, voiceOnBusBeyondThoseInUseSoundsOnTheFirstBus)
{
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;  // default layout: buses 1 and 8 active, four host channels

    auto buffer = renderWithVoiceOnBus (processor, 5);
    ASSERT_EQ (buffer.getNumChannels(), 4);
    EXPECT_EQ (soundingChannels (buffer), (std::vector<int> { 0, 1 }));
}

TEST (Routing, processorOutputsNoMidiAndSilenceWithoutAPatch)
{
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    processor.prepareToPlay (48000.0, 128);

    juce::AudioBuffer<float> buffer (4, 128);
    for (int channel = 0; channel < 4; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, 128);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10);
    processor.processBlock (buffer, midi);

    EXPECT_TRUE (midi.isEmpty());
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ (buffer.getMagnitude (channel, 0, 128), 0.0f);
}

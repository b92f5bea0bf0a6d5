/*
 * Checks which host output channels a voice's output bus lands on. renderWithVoiceOnBus adds a
 * probe voice that adds 1.0 to every sample of the buffer it renders into, prepares the processor
 * and runs one block. soundingChannels then lists the channels that are not silent and checks that
 * each holds exactly 1.0 throughout. The bus layout must be set before rendering, because the host
 * buffer is sized from the processor's active output channels. A last test checks that, with no
 * instrument loaded, processBlock clears both the audio and the MIDI it is handed.
 */
#include "ProcessorTestFixture.h"

#include "sampler/Voice.h"

#include <gtest/gtest.h>

#include <algorithm>

using quorvane::test::ProcessorFixture;

namespace
{
// A voice that adds 1.0 to both channels of whatever bus it is given.
class BusProbeVoice : public Voice
{
public:
    // The bus goes into the inherited outputBus field; the processor reads that field to decide
    // where the voice's output is mixed.
    BusProbeVoice (DataContainer* container, int bus) : Voice (container) { outputBus = bus; }

    // The voice adds rather than writes, so a channel it reaches twice in one block would read
    // 2.0, and soundingChannels reports that as a failure.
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
    // The voice is added before prepareToPlay, so the processor prepares it along with the
    // sampler's other voices.
    processor.getSampler().addVoice (new BusProbeVoice (&processor.getDataContainer(), bus));
    processor.prepareToPlay (48000.0, blockSize);

    // There are two host channels per active stereo bus: 16 with all eight buses on, 4 with the
    // default layout.
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return buffer;
}

// Returns, in ascending order, the channels that have any nonzero sample.
std::vector<int> soundingChannels (const juce::AudioBuffer<float>& buffer)
{
    std::vector<int> channels;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto range = buffer.findMinMax (channel, 0, buffer.getNumSamples());
        // A channel counts as sounding if either its minimum or its maximum is nonzero.
        if (range.getStart() != 0.0f || range.getEnd() != 0.0f)
        {
            // A minimum and maximum of exactly 1.0 mean every sample got exactly one 1.0 add: no
            // doubled, scaled or partly filled block.
            EXPECT_EQ (range.getStart(), 1.0f) << "channel " << channel;
            EXPECT_EQ (range.getEnd(), 1.0f) << "channel " << channel;
            channels.push_back (channel);
        }
    }
    return channels;
}
}  // namespace

TEST (Routing, voiceOnBusFiveSoundsOnlyOnHostChannelsTenAndEleven)
{
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;

    // Bus numbers are zero-based and each stereo bus takes two host channels, so bus 5 maps to
    // channels 2*5 = 10 and 11.
    ASSERT_TRUE (processor.setBusesLayout (SimpleSamplerComponentAudioProcessor::allOutputBusesStereo()));

    auto buffer = renderWithVoiceOnBus (processor, 5);
    ASSERT_EQ (buffer.getNumChannels(), 16);
    EXPECT_EQ (soundingChannels (buffer), (std::vector<int> { 10, 11 }));
}

TEST (Routing, voiceOnBusBeyondThoseInUseSoundsOnTheFirstBus)
{
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;  // default layout: buses 1 and 8 active, four host channels

    // Bus 5 is off in this layout, so its voice falls back to the first bus, channels 0 and 1.
    auto buffer = renderWithVoiceOnBus (processor, 5);
    ASSERT_EQ (buffer.getNumChannels(), 4);
    EXPECT_EQ (soundingChannels (buffer), (std::vector<int> { 0, 1 }));
}

// With only some buses on, the host's buffer holds just their channels, in bus order. A key group's
// bus that is on sounds exactly there; one that is off sounds on the first bus.
TEST (Routing, aBusThatIsOnSoundsOnItsOwnChannelsAndOneThatIsOffOnTheFirst)
{
    // One layout per case: the zero-based buses that are on, the bus the voice uses, and the host
    // channels expected to sound.
    struct Case
    {
        const char* name;
        std::vector<int> busesOn;
        int voiceBus;
        std::vector<int> channels;
    };
    // The host channels follow a bus's position among the active buses, not its number: with buses
    // {0, 3, 5} on, bus 5 is the third active bus, so it sounds on channels 4 and 5.
    const Case cases[] = {
        { "default layout, last bus", { 0, 7 }, 7, { 2, 3 } },
        { "default layout, second bus is off", { 0, 7 }, 1, { 0, 1 } },
        { "three buses on, the middle one", { 0, 3, 5 }, 3, { 2, 3 } },
        { "three buses on, the last one", { 0, 3, 5 }, 5, { 4, 5 } },
        { "three buses on, one that is off", { 0, 3, 5 }, 4, { 0, 1 } },
        { "first bus", { 0, 3, 5 }, 0, { 0, 1 } },
    };

    for (auto& c : cases)
    {
        ProcessorFixture fixture;
        auto& processor = *fixture.processor;
        juce::AudioProcessor::BusesLayout layout;
        // All eight output buses are listed; those not in busesOn are disabled, so they take no
        // host channels.
        for (int bus = 0; bus < 8; ++bus)
            layout.outputBuses.add (std::count (c.busesOn.begin(), c.busesOn.end(), bus) > 0 ? juce::AudioChannelSet::stereo()
                                                                                             : juce::AudioChannelSet::disabled());
        ASSERT_TRUE (processor.setBusesLayout (layout)) << c.name;

        auto buffer = renderWithVoiceOnBus (processor, c.voiceBus);
        // Two channels per active bus: three buses on gives a six-channel buffer.
        EXPECT_EQ (buffer.getNumChannels(), 2 * (int) c.busesOn.size()) << c.name;
        EXPECT_EQ (soundingChannels (buffer), c.channels) << c.name;
    }
}

// With no instrument loaded, the processor must produce neither sound nor MIDI, even from a buffer
// that comes in nonzero and a note-on.
TEST (Routing, processorOutputsNoMidiAndSilenceWithoutAPatch)
{
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    processor.prepareToPlay (48000.0, 128);

    juce::AudioBuffer<float> buffer (4, 128);
    // The buffer is prefilled with 0.5 so that a processor that just leaves the buffer alone would
    // fail the silence check.
    for (int channel = 0; channel < 4; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, 128);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10);
    processor.processBlock (buffer, midi);

    // The incoming note-on must be cleared from the buffer, not passed through to the host.
    EXPECT_TRUE (midi.isEmpty());
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ (buffer.getMagnitude (channel, 0, 128), 0.0f);
}

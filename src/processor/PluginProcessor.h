#pragma once

#include "ActionBroadcasterHandler.h"
#include "BlockEventOrder.h"
#include "DataContainer.h"

#include "bins/InstrumentLibrary.h"
#include "sampler/Sampler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// The plug-in's audio processor and the root of the running instrument. It owns the shared data,
// the broadcasters, the sampler and the streaming pool; it renders blocks on the audio thread and
// answers the editor's requests on the message thread.
class SimpleSamplerComponentAudioProcessor : public juce::AudioProcessor, public juce::ChangeListener
{
public:
    static constexpr int numOutputBuses = PluginParameters::numOutputBuses;
    static constexpr int numBroadcasters = 36;

    // Tempo values of the current block, kept for the pattern player. Audio thread only.
    struct BlockTempo
    {
        double sampleRate = 0.0;
        double bpm = 120.0;
        double samplesPerQuarter = 0.0;
        double quartersPerBlock = 0.0;
        double ppqPosition = 0.0;
        bool isPlaying = false;

        // The offset in quarter notes of an event at this sample of the block.
        double quartersAtSample (int samplePosition) const { return samplePosition * bpm / (sampleRate * 60.0); }
    };

    // Message thread. The library locations decide where instruments are looked for.
    explicit SimpleSamplerComponentAudioProcessor (
        const InstrumentLibrary::Locations& libraryLocations = InstrumentLibrary::Locations::ofThisProcess());
    ~SimpleSamplerComponentAudioProcessor() override;

    const juce::String getName() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override;

    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    // Audio thread.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Message thread: requests from the editor arrive here.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    DataContainer& getDataContainer() { return *dataContainer; }
    ActionBroadcasterHandler& getBroadcasterHandler() { return *broadcasterHandler; }
    Sampler& getSampler() { return *sampler; }
    juce::ThreadPool& getStreamingPool() { return threadPool; }
    const BlockTempo& getBlockTempo() const { return blockTempo; }

    // Name of the loaded instrument; message thread.
    juce::String currentInstrumentName;

private:
    static BusesProperties makeBusesProperties();
    void createParameters();
    void pointBusBuffersAtHostChannels (juce::AudioBuffer<float>& buffer);
    void storeBlockTempo (int numSamples);

    juce::ThreadPool threadPool { 1 };
    std::unique_ptr<DataContainer> dataContainer;
    std::unique_ptr<ActionBroadcasterHandler> broadcasterHandler;
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> outputBusBuffers;
    std::unique_ptr<Sampler> sampler;

    // Audio thread only; sized in prepareToPlay so that ordinary blocks allocate nothing.
    juce::AudioPlayHead::PositionInfo positionInfo;
    BlockTempo blockTempo;
    BlockEventOrder eventOrder;
    juce::MidiBuffer orderedMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleSamplerComponentAudioProcessor)
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

class DataContainer;
class ActionBroadcasterHandler;

// The polyphonic engine: dispatches MIDI to voices and renders each voice into the stereo bus its
// key group selects. Audio thread, and the message thread during patch activation; both under the
// synthesiser's lock.
class Sampler : public juce::Synthesiser
{
public:
    Sampler (DataContainer* container, ActionBroadcasterHandler* handler);

    // Audio thread. Renders one block into the bus buffers, splitting it at the MIDI events.
    // A voice whose bus is not among the first numOutputs renders into bus 0.
    void processNextBlockMultiOut (std::vector<std::unique_ptr<juce::AudioBuffer<float>>>& outputs,
                                   int numOutputs,
                                   const juce::MidiBuffer& midi,
                                   int numSamples);

protected:
    DataContainer* dataContainer;
    ActionBroadcasterHandler* broadcasterHandler;

private:
    void renderVoicesMultiOut (std::vector<std::unique_ptr<juce::AudioBuffer<float>>>& outputs,
                               int numOutputs,
                               int startSample,
                               int numSamples);
};

#include "Sampler.h"

#include "Voice.h"

namespace
{
constexpr int minimumSubBlockSamples = 32;
}

Sampler::Sampler (DataContainer* container, ActionBroadcasterHandler* handler)
    : dataContainer (container), broadcasterHandler (handler)
{
    setNoteStealingEnabled (true);
    setMinimumRenderingSubdivisionSize (minimumSubBlockSamples, false);
}

void Sampler::processNextBlockMultiOut (std::vector<std::unique_ptr<juce::AudioBuffer<float>>>& outputs,
                                        int numOutputs,
                                        const juce::MidiBuffer& midi,
                                        int numSamples)
{
    const juce::ScopedLock sl (lock);

    auto it = midi.findNextSamplePosition (0);

    if (numSamples <= 0)
    {
        for (; it != midi.cend(); ++it)
            handleMidiEvent ((*it).getMessage());
        return;
    }

    int startSample = 0;
    bool firstEvent = true;

    for (; numSamples > 0; ++it)
    {
        if (it == midi.cend())
        {
            renderVoicesMultiOut (outputs, numOutputs, startSample, numSamples);
            return;
        }

        const auto metadata = *it;
        const int samplesToNextMidiMessage = metadata.samplePosition - startSample;

        if (samplesToNextMidiMessage >= numSamples)
        {
            renderVoicesMultiOut (outputs, numOutputs, startSample, numSamples);
            handleMidiEvent (metadata.getMessage());
            break;
        }

        if (samplesToNextMidiMessage < (firstEvent ? 1 : minimumSubBlockSamples))
        {
            handleMidiEvent (metadata.getMessage());
            continue;
        }

        firstEvent = false;
        renderVoicesMultiOut (outputs, numOutputs, startSample, samplesToNextMidiMessage);
        handleMidiEvent (metadata.getMessage());
        startSample += samplesToNextMidiMessage;
        numSamples -= samplesToNextMidiMessage;
    }

    for (; it != midi.cend(); ++it)
        handleMidiEvent ((*it).getMessage());
}

void Sampler::renderVoicesMultiOut (std::vector<std::unique_ptr<juce::AudioBuffer<float>>>& outputs,
                                    int numOutputs,
                                    int startSample,
                                    int numSamples)
{
    numOutputs = juce::jmin (numOutputs, static_cast<int> (outputs.size()));
    if (numOutputs <= 0)
        return;

    for (auto* synthVoice : voices)
    {
        auto* voice = static_cast<Voice*> (synthVoice);
        auto bus = voice->outputBus;
        if (bus < 0 || bus >= numOutputs)
            bus = 0;
        auto& buffer = *outputs[(size_t) bus];
        if (buffer.getNumChannels() > 0)
            voice->renderNextBlock (buffer, startSample, numSamples);
    }
}

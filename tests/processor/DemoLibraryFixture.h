#pragma once

#include "demo/DemoInstruments.h"
#include "processor/PluginProcessor.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvane::test
{
// The demo instruments, written once per test program into a temporary library folder.
inline const juce::File& demoLibrary()
{
    static TemporaryFolder folder;
    static bool written = [] {
        ErrorInfo errors;
        auto ok = DemoInstruments::writeAll (folder.get(), errors);
        EXPECT_TRUE (ok) << errors.messages.joinIntoString ("\n");
        return ok;
    }();
    juce::ignoreUnused (written);
    return folder.get();
}

// A processor whose library is the demo folder (or another library folder), prepared for 48 kHz and
// rendering eight stereo buses.
struct DemoProcessor
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    explicit DemoProcessor (const juce::File& library = demoLibrary())
        : processor (std::make_unique<SimpleSamplerComponentAudioProcessor> (InstrumentLibrary::Locations { {}, {}, library }))
    {
        processor->setBusesLayout (SimpleSamplerComponentAudioProcessor::allOutputBusesStereo());
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    // Loads an instrument and activates a patch; fails the test on any message.
    void load (const juce::String& instrument, int patch = 0)
    {
        ErrorInfo errors;
        ASSERT_TRUE (processor->loadInstrument (instrument, errors)) << errors.messages.joinIntoString ("\n");
        processor->setPatch (patch, errors);
        ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("\n");
    }

    // Renders numSamples with the given MIDI (positions from the start) and returns the left and
    // right channels summed over all buses.
    juce::AudioBuffer<float> render (const juce::MidiBuffer& midi, int numSamples)
    {
        juce::AudioBuffer<float> result (2, numSamples);
        result.clear();
        juce::AudioBuffer<float> block (processor->getTotalNumOutputChannels(), blockSize);
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int length = juce::jmin (blockSize, numSamples - start);
            block.setSize (block.getNumChannels(), length, false, false, true);
            juce::MidiBuffer blockMidi;
            for (const auto event : midi)
                if (event.samplePosition >= start && event.samplePosition < start + length)
                    blockMidi.addEvent (event.getMessage(), event.samplePosition - start);
            processor->processBlock (block, blockMidi);
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                result.addFrom (channel % 2, start, block, channel, 0, length);
        }
        return result;
    }

    // The plug-in's state as a host would save it.
    juce::MemoryBlock state() const
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    DataContainer& data() { return processor->getDataContainer(); }
    PluginParameters& parameters() { return processor->getDataContainer().parameters; }

    std::unique_ptr<SimpleSamplerComponentAudioProcessor> processor;
};

// Sample positions at which the left channel rises above threshold after at least quietGap samples below it.
inline std::vector<int> onsets (const juce::AudioBuffer<float>& audio, float threshold = 0.01f, int quietGap = 2400)
{
    std::vector<int> found;
    int quiet = quietGap;
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        if (std::abs (audio.getSample (0, i)) > threshold)
        {
            if (quiet >= quietGap)
                found.push_back (i);
            quiet = 0;
        }
        else
            ++quiet;
    }
    return found;
}
}  // namespace quorvane::test

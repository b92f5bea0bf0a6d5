// quorvane-render: renders a MIDI file through the plug-in's processor, headless, into a WAV file.

#include "RenderOptions.h"

#include "processor/MidiFileInput.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
// A host transport that is always playing at a fixed tempo and metre; the position follows the render.
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    RenderPlayHead (const RenderOptions& o) : options (o) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (options.bpm);
        info.setTimeSignature (TimeSignature { options.sigNumerator, options.sigDenominator });
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds ((double) samplePosition / options.sampleRate);
        info.setPpqPosition ((double) samplePosition / options.sampleRate * options.bpm / 60.0);
        info.setIsPlaying (true);
        return info;
    }

    juce::int64 samplePosition = 0;

private:
    const RenderOptions& options;
};

void printMessages (const juce::StringArray& messages)
{
    for (auto& message : messages)
        std::cerr << message << std::endl;
}

int patchIndexOf (const PatchBank& bank, const juce::String& patch)
{
    if (patch.isEmpty())
        return 0;
    if (patch.containsOnly ("0123456789") && patch.length() < 9)
        return patch.getIntValue();
    return bank.getPatchDefinitionNdxByName (patch.toStdString());
}

bool setParameter (SimpleSamplerComponentAudioProcessor& processor, const juce::String& id, float plain)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->paramID == id)
        {
            auto normalised = ranged->convertTo0to1 (ranged->getNormalisableRange().snapToLegalValue (plain));
            ranged->setValueNotifyingHost (normalised);
            return true;
        }
    return false;
}

// Loads the instrument and patch (or restores a saved state). Returns false after printing why.
bool loadInstrument (SimpleSamplerComponentAudioProcessor& processor, const RenderOptions& options)
{
    auto& data = processor.getDataContainer();
    if (options.stateIn != juce::File())
    {
        juce::MemoryBlock state;
        if (! options.stateIn.loadFileAsData (state))
        {
            std::cerr << "cannot read state file " << options.stateIn.getFullPathName() << std::endl;
            return false;
        }
        processor.setStateInformation (state.getData(), (int) state.getSize());
        printMessages (data.startupErrors.messages);
        return data.currentPatch != nullptr;
    }

    printMessages (data.startupErrors.messages);
    ErrorInfo errors;
    if (! processor.loadInstrument (options.instrument, errors))
    {
        printMessages (errors.messages);
        if (! errors.error)
            std::cerr << "no instrument named \"" << options.instrument << "\" in " << options.binsFolder.getFullPathName() << std::endl;
        return false;
    }

    auto index = patchIndexOf (*data.patchBank, options.patch);
    if (index < 0 || index >= (int) data.patchBank->patches.size())
    {
        std::cerr << "no patch \"" << options.patch << "\" in " << options.instrument << std::endl;
        return false;
    }
    processor.setPatch (index, errors);
    printMessages (errors.messages);
    return ! errors.error && data.currentPatch != nullptr;
}

std::unique_ptr<juce::AudioFormatWriter> createWriter (const RenderOptions& options, int numChannels)
{
    options.outFile.deleteFile();
    auto stream = options.outFile.createOutputStream();
    if (stream == nullptr)
        return nullptr;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), options.sampleRate, (unsigned int) numChannels, options.bitsPerSample, {}, 0));
    if (writer != nullptr)
        stream.release();
    return writer;
}

int render (const RenderOptions& options)
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::MidiMessageSequence sequence;
    juce::String midiError;
    if (! MidiFileInput::read (options.midiFile, sequence, midiError))
    {
        std::cerr << midiError << std::endl;
        return 2;
    }

    SimpleSamplerComponentAudioProcessor processor ({ {}, {}, options.binsFolder });

    processor.setBusesLayout (SimpleSamplerComponentAudioProcessor::allOutputBusesStereo());
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    processor.prepareToPlay (options.sampleRate, options.blockSize);
    RenderPlayHead playHead (options);
    processor.setPlayHead (&playHead);

    if (! loadInstrument (processor, options))
        return 1;
    for (auto& [id, value] : options.parameterSettings)
        if (! setParameter (processor, id, value))
        {
            std::cerr << "unknown parameter " << id << std::endl;
            return 2;
        }

    const int hostChannels = processor.getTotalNumOutputChannels();
    const int outChannels = options.allBuses ? hostChannels : 2;
    auto writer = createWriter (options, outChannels);
    if (writer == nullptr)
    {
        std::cerr << "cannot write " << options.outFile.getFullPathName() << std::endl;
        return 2;
    }

    auto lastEventSeconds = sequence.getNumEvents() > 0 ? sequence.getEndTime() : 0.0;
    auto totalSamples = (juce::int64) std::ceil ((lastEventSeconds + options.tailSeconds) * options.sampleRate);
    juce::AudioBuffer<float> block (hostChannels, options.blockSize);
    juce::AudioBuffer<float> mix (2, options.blockSize);
    juce::MidiBuffer midi;
    int nextEvent = 0;
    float peak = 0.0f;
    auto started = juce::Time::getMillisecondCounterHiRes();
    int lastReportedTenth = 0;

    for (juce::int64 position = 0; position < totalSamples; position += options.blockSize)
    {
        const int numSamples = (int) juce::jmin<juce::int64> (options.blockSize, totalSamples - position);
        midi.clear();
        while (nextEvent < sequence.getNumEvents())
        {
            auto& message = sequence.getEventPointer (nextEvent)->message;
            auto sample = (juce::int64) std::llround (message.getTimeStamp() * options.sampleRate);
            if (sample >= position + numSamples)
                break;
            midi.addEvent (message, (int) juce::jmax<juce::int64> (0, sample - position));
            ++nextEvent;
        }

        playHead.samplePosition = position;
        block.setSize (hostChannels, numSamples, false, false, true);
        processor.processBlock (block, midi);

        const juce::AudioBuffer<float>* out = &block;
        if (! options.allBuses)
        {
            mix.setSize (2, numSamples, false, false, true);
            mix.clear();
            for (int channel = 0; channel < hostChannels; ++channel)
                mix.addFrom (channel % 2, 0, block, channel, 0, numSamples);
            out = &mix;
        }
        for (int channel = 0; channel < out->getNumChannels(); ++channel)
            peak = juce::jmax (peak, out->getMagnitude (channel, 0, numSamples));
        writer->writeFromAudioSampleBuffer (*out, 0, numSamples);

        auto tenth = (int) (10 * (position + numSamples) / totalSamples);
        if (totalSamples > 30 * options.sampleRate && tenth > lastReportedTenth)
        {
            lastReportedTenth = tenth;
            std::cerr << "rendered " << tenth * 10 << "%" << std::endl;
        }
    }
    writer.reset();

    if (options.stateOut != juce::File())
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        if (! options.stateOut.replaceWithData (state.getData(), state.getSize()))
            std::cerr << "cannot write state file " << options.stateOut.getFullPathName() << std::endl;
    }

    auto seconds = (double) totalSamples / options.sampleRate;
    auto elapsed = juce::jmax (1.0e-6, (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0);
    std::cout << "rendered " << juce::String (seconds, 2) << " s to " << options.outFile.getFullPathName() << ", peak "
              << juce::String (juce::Decibels::gainToDecibels (peak, -200.0f), 1) << " dBFS, "
              << juce::String (seconds / elapsed, 1) << "x real time" << std::endl;
    processor.setPlayHead (nullptr);
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << RenderOptions::usage();
        return 0;
    }

    juce::String error;
    auto options = RenderOptions::parse (args, error);
    if (! options)
    {
        std::cerr << "quorvane-render: " << error << "\n\n" << RenderOptions::usage();
        return 2;
    }
    return render (*options);
}

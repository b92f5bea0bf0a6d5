// libFuzzer target: arbitrary bytes as the state block a host hands back to the plug-in, restored with
// setStateInformation into a plug-in whose library holds the demo instruments (so that states naming
// "Demo Keys" or "*Demo Drums" and their patches really load), then one block played with notes on the
// audio path and the state saved again. Any crash, sanitizer report, hang or runaway allocation is a
// finding, and so is a saved state that does not read back as a state document.
//
// The plug-in is built once per process (its construction scans the library and is slow) and put back
// to its defaults after every input: no instrument, parameters at their default values, no messages.

#include "demo/DemoInstruments.h"
#include "processor/PluginProcessor.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr auto libraryPrefix = "quorvane-fuzz-state-";

// The demo library of each fuzzing process lives in the temporary folder under the process's id. A
// process that crashes (or is one of the many of a crash minimisation) leaves its library behind: those
// whose process is gone are removed here.
void removeLibrariesOfEndedProcesses()
{
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    for (const auto& folder : temp.findChildFiles (juce::File::findDirectories, false, juce::String (libraryPrefix) + "*"))
    {
        const auto pid = folder.getFileName().fromFirstOccurrenceOf (libraryPrefix, false, false).getIntValue();
        if (pid > 0 && kill (pid, 0) != 0 && errno == ESRCH)
            folder.deleteRecursively();
    }
}

class FuzzedPlugin
{
public:
    FuzzedPlugin()
    {
        removeLibrariesOfEndedProcesses();
        ErrorInfo errors;
        if (! DemoInstruments::writeAll (library, errors))
        {
            fprintf (stderr, "cannot write the demo instruments: %s\n", errors.messages.joinIntoString ("\n").toRawUTF8());
            abort();
        }

        processor = std::make_unique<SimpleSamplerComponentAudioProcessor> (InstrumentLibrary::Locations { {}, {}, library });
        processor->setBusesLayout (SimpleSamplerComponentAudioProcessor::allOutputBusesStereo());
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        block.setSize (processor->getTotalNumOutputChannels(), blockSize);

        for (auto* parameter : processor->getParameters())
            defaults.push_back (parameter->getDefaultValue());
    }

    ~FuzzedPlugin()
    {
        processor.reset();
        library.deleteRecursively();
    }

    void restore (const uint8_t* data, size_t size)
    {
        processor->setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
    }

    // A block with notes on the keys that the demo instruments map, as a host would send right after
    // restoring the project.
    void play()
    {
        juce::MidiBuffer midi;
        for (int note : { 36, 38, 42, 60, 64, 67 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), blockSize / 2);
        block.clear();
        processor->processBlock (block, midi);
    }

    void checkSavedState()
    {
        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        if (xml == nullptr || xml->getTagName() != "MYPLUGINSETTINGS"
            || xml->getStringAttribute ("instrument") != processor->currentInstrumentName)
            __builtin_trap();  // the plug-in cannot save what it holds
    }

    void reset()
    {
        processor->freeInstrument();
        processor->currentInstrumentName = {};
        auto& parameters = processor->getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            parameters[i]->setValueNotifyingHost (defaults[(size_t) i]);
        processor->getDataContainer().startupErrors.clear();
    }

private:
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File library = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile (libraryPrefix + juce::String ((int) getpid()));
    std::unique_ptr<SimpleSamplerComponentAudioProcessor> processor;
    juce::AudioBuffer<float> block;
    std::vector<float> defaults;
};

FuzzedPlugin& plugin()
{
    static FuzzedPlugin instance;
    return instance;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& fuzzed = plugin();
    fuzzed.restore (data, size);
    fuzzed.play();
    fuzzed.checkSavedState();
    fuzzed.reset();
    return 0;
}

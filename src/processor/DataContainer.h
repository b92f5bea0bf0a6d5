#pragma once

#include "ErrorInfo.h"
#include "PluginParameters.h"

#include "bins/InstrumentLibrary.h"
#include "definitions/PatchBank.h"
#include "patterns/PatternDefinition.h"
#include "sampler/MidiKeyMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

class SampleBin;
class UIConfigurations;
class PatternPlayData;

// Everything that processor, sampler and editor share. One instance, owned by the processor; the
// others hold plain pointers to it. The loaded instrument's objects are owned here and replaced only
// on the message thread while the sampler's lock is held.
class DataContainer
{
public:
    DataContainer();
    ~DataContainer();

    InstrumentLibrary instrumentLibrary;
    std::unique_ptr<SampleBin> sampleBin;
    std::unique_ptr<PatchBank> patchBank;
    std::unique_ptr<UIConfigurations> uiConfigurations;
    std::unique_ptr<PatternsDefinition> patterns;

    // The active patch inside patchBank, or null; the sampler plays nothing while it is null.
    PatchDefinition* currentPatch = nullptr;

    PluginParameters parameters;
    juce::MidiKeyboardState keyboardState;
    MidiKeyMap keyMap { this };
    std::unique_ptr<PatternPlayData> patternPlayData;

    // Written by the audio thread every block, read by the message thread.
    std::atomic<double> hostTimeSigNumerator { 4.0 };
    std::atomic<double> hostTimeSigDenominator { 4.0 };

    // Set by the processor when the host renders offline (a bounce): streamed voices then wait for
    // their chunks instead of playing silence. Read by the audio thread once per block.
    std::atomic<bool> nonRealtime { false };

    juce::String binsFolder;
    ErrorInfo startupErrors;
};

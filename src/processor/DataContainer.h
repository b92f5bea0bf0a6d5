#pragma once

#include "bins/InstrumentLibrary.h"
#include "common/ErrorInfo.h"
#include "definitions/PatchBank.h"
#include "sampler/EngineState.h"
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
class DataContainer : public EngineState
{
public:
    DataContainer();
    ~DataContainer();

    InstrumentLibrary instrumentLibrary;
    std::unique_ptr<SampleBin> sampleBin;
    std::unique_ptr<PatchBank> patchBank;
    std::unique_ptr<UIConfigurations> uiConfigurations;

    // The parameters, the current patch (inside patchBank), the pattern tree and the offline flag are
    // the engine's part (EngineState).
    juce::MidiKeyboardState keyboardState;
    MidiKeyMap keyMap { this };
    std::unique_ptr<PatternPlayData> patternPlayData;

    // Written by the audio thread every block, read by the message thread.
    std::atomic<double> hostTimeSigNumerator { 4.0 };
    std::atomic<double> hostTimeSigDenominator { 4.0 };

    juce::String binsFolder;
    ErrorInfo startupErrors;
};

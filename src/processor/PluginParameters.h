#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>

class DataContainer;

// The 166 host-automatable parameters. The engine reaches each through a pointer kept here, so no
// lookup by ID happens while rendering. Pointers are set once by createPluginParameters() and stay
// valid for the processor's life; values are read on any thread through the parameters' atomics.
struct PluginParameters
{
    static constexpr int numLayerGains = 4;
    static constexpr int numSoundGroupVariations = 16;
    static constexpr int numKeyGroups = 16;
    static constexpr int numOutputBuses = 8;
    static constexpr int totalCount = 13 + numLayerGains + numSoundGroupVariations + 7 * numKeyGroups + 21;

    // Patch-wide
    juce::AudioParameterFloat* gain = nullptr;
    juce::AudioParameterFloat* pan = nullptr;
    juce::AudioParameterInt* tuneSt = nullptr;
    juce::AudioParameterFloat* tune = nullptr;
    juce::AudioParameterFloat* veloSens = nullptr;
    juce::AudioParameterFloat* veloCurve = nullptr;
    juce::AudioParameterFloat* bevel = nullptr;
    juce::AudioParameterFloat* offsetT = nullptr;
    juce::AudioParameterFloat* attackT = nullptr;
    juce::AudioParameterFloat* holdT = nullptr;
    juce::AudioParameterFloat* decayT = nullptr;
    juce::AudioParameterFloat* sustainDb = nullptr;
    juce::AudioParameterFloat* releaseT = nullptr;

    std::array<juce::AudioParameterFloat*, numLayerGains> layerGainDb {};
    std::array<juce::AudioParameterInt*, numSoundGroupVariations> soundGroupVariation {};

    // Key-group families, indexed by key group
    std::array<juce::AudioParameterBool*, numKeyGroups> kgMono {};
    std::array<juce::AudioParameterFloat*, numKeyGroups> kgGainDb {};
    std::array<juce::AudioParameterFloat*, numKeyGroups> kgPan {};
    std::array<juce::AudioParameterInt*, numKeyGroups> kgTuneSt {};
    std::array<juce::AudioParameterFloat*, numKeyGroups> kgTune {};
    std::array<juce::AudioParameterFloat*, numKeyGroups> kgBevel {};
    std::array<juce::AudioParameterInt*, numKeyGroups> kgOutputBus {};

    // Performance
    juce::AudioParameterChoice* pressureMode = nullptr;
    juce::AudioParameterChoice* pressureController = nullptr;
    juce::AudioParameterChoice* pitchWheelMode = nullptr;
    juce::AudioParameterInt* pitchWheelRange = nullptr;
    juce::AudioParameterFloat* pitchWheelRetriggerReleaseT = nullptr;
    juce::AudioParameterFloat* pitchWheelRetriggerOffsetT = nullptr;
    juce::AudioParameterFloat* pitchWheelRetriggerAttackT = nullptr;
    juce::AudioParameterChoice* legatoMode = nullptr;
    juce::AudioParameterFloat* legatoReleaseT = nullptr;
    juce::AudioParameterFloat* legatoOffsetT = nullptr;
    juce::AudioParameterFloat* legatoAttackT = nullptr;
    juce::AudioParameterInt* ksRangeShift = nullptr;
    juce::AudioParameterInt* plRangeShift = nullptr;
    juce::AudioParameterBool* monoMode = nullptr;
    juce::AudioParameterInt* soundSet = nullptr;
    juce::AudioParameterBool* dfd = nullptr;
    juce::AudioParameterInt* dfdPreloadFrames = nullptr;
    juce::AudioParameterInt* dfdLoadFrames = nullptr;
    juce::AudioParameterInt* dfdLoadAtFramesLeft = nullptr;
    juce::AudioParameterFloat* humanAmount = nullptr;
    juce::AudioParameterFloat* humanDeviationPpq = nullptr;
};

// Creates every parameter in host index order, adds it to the processor and records its pointer.
void createPluginParameters (juce::AudioProcessor& processor, PluginParameters& parameters);

// The plain value of a parameter as the engine reads it.
inline float plainValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

// Int and list parameters read as their plain value rounded to the nearest integer.
inline int roundedValue (const juce::RangedAudioParameter& parameter)
{
    return juce::roundToInt (plainValue (parameter));
}

// A level in decibels as the linear gain the engine and the gain parameters use; -100 dB and below
// is silence.
inline float decibelsToGain (float decibels)
{
    return decibels <= -100.0f ? 0.0f : std::pow (10.0f, decibels / 20.0f);
}

// Switches read as on at 0.5 and above.
inline bool isOn (const juce::AudioParameterBool& parameter)
{
    return static_cast<const juce::AudioProcessorParameter&> (parameter).getValue() >= 0.5f;
}

// The engine's one way to write a parameter: skip when equal, else set and announce it so host and
// editor follow.
void writeParameter (juce::RangedAudioParameter& parameter, float plain);

namespace MidiControllers
{
    // Names of the 128 MIDI controllers, "000-Bank Select" to "127-Poly On (Mono Off)".
    juce::StringArray getControllersStringArray();
}

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>

class DataContainer;

// A float parameter that keeps the plain value the engine wrote exactly. A plain value written through
// the normalised value comes back rounded (a layer gain of 1.0 reads 0.99999994); the engine writes
// with setPlain and reads getPlain, which returns what was written. Values set by the host (always
// normalised) read as the parameter's own conversion of them.
class PlainFloatParameter : public juce::AudioParameterFloat
{
public:
    PlainFloatParameter (const juce::ParameterID& id, const juce::String& displayName, float min, float max, float def)
        : juce::AudioParameterFloat (id, displayName, juce::NormalisableRange<float> (min, max), def), plain (def)
    {
    }

    // Any thread.
    float getPlain() const noexcept { return plain.load (std::memory_order_relaxed); }

    // Any thread. Sets the value (limited to the range), keeping the plain value exact; returns the
    // normalised value for the listeners.
    float setPlain (float newValue)
    {
        newValue = range.getRange().clipValue (newValue);
        const float normalised = convertTo0to1 (newValue);
        pendingPlain.store (newValue, std::memory_order_relaxed);
        pendingRounded.store (convertFrom0to1 (normalised), std::memory_order_relaxed);
        static_cast<juce::AudioProcessorParameter&> (*this).setValue (normalised);
        return normalised;
    }

protected:
    void valueChanged (float newValue) override
    {
        // The write of setPlain arrives here rounded: keep its exact value instead.
        const bool fromSetPlain = newValue == pendingRounded.load (std::memory_order_relaxed);
        plain.store (fromSetPlain ? pendingPlain.load (std::memory_order_relaxed) : newValue, std::memory_order_relaxed);
    }

private:
    std::atomic<float> plain;
    std::atomic<float> pendingPlain { 0.0f };
    std::atomic<float> pendingRounded { std::numeric_limits<float>::quiet_NaN() };
};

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
    PlainFloatParameter* gain = nullptr;
    PlainFloatParameter* pan = nullptr;
    juce::AudioParameterInt* tuneSt = nullptr;
    PlainFloatParameter* tune = nullptr;
    PlainFloatParameter* veloSens = nullptr;
    PlainFloatParameter* veloCurve = nullptr;
    PlainFloatParameter* bevel = nullptr;
    PlainFloatParameter* offsetT = nullptr;
    PlainFloatParameter* attackT = nullptr;
    PlainFloatParameter* holdT = nullptr;
    PlainFloatParameter* decayT = nullptr;
    PlainFloatParameter* sustainDb = nullptr;
    PlainFloatParameter* releaseT = nullptr;

    std::array<PlainFloatParameter*, numLayerGains> layerGainDb {};
    std::array<juce::AudioParameterInt*, numSoundGroupVariations> soundGroupVariation {};

    // Key-group families, indexed by key group
    std::array<juce::AudioParameterBool*, numKeyGroups> kgMono {};
    std::array<PlainFloatParameter*, numKeyGroups> kgGainDb {};
    std::array<PlainFloatParameter*, numKeyGroups> kgPan {};
    std::array<juce::AudioParameterInt*, numKeyGroups> kgTuneSt {};
    std::array<PlainFloatParameter*, numKeyGroups> kgTune {};
    std::array<PlainFloatParameter*, numKeyGroups> kgBevel {};
    std::array<juce::AudioParameterInt*, numKeyGroups> kgOutputBus {};

    // Performance
    juce::AudioParameterChoice* pressureMode = nullptr;
    juce::AudioParameterChoice* pressureController = nullptr;
    juce::AudioParameterChoice* pitchWheelMode = nullptr;
    juce::AudioParameterInt* pitchWheelRange = nullptr;
    PlainFloatParameter* pitchWheelRetriggerReleaseT = nullptr;
    PlainFloatParameter* pitchWheelRetriggerOffsetT = nullptr;
    PlainFloatParameter* pitchWheelRetriggerAttackT = nullptr;
    juce::AudioParameterChoice* legatoMode = nullptr;
    PlainFloatParameter* legatoReleaseT = nullptr;
    PlainFloatParameter* legatoOffsetT = nullptr;
    PlainFloatParameter* legatoAttackT = nullptr;
    juce::AudioParameterInt* ksRangeShift = nullptr;
    juce::AudioParameterInt* plRangeShift = nullptr;
    juce::AudioParameterBool* monoMode = nullptr;
    juce::AudioParameterInt* soundSet = nullptr;
    juce::AudioParameterBool* dfd = nullptr;
    juce::AudioParameterInt* dfdPreloadFrames = nullptr;
    juce::AudioParameterInt* dfdLoadFrames = nullptr;
    juce::AudioParameterInt* dfdLoadAtFramesLeft = nullptr;
    PlainFloatParameter* humanAmount = nullptr;
    PlainFloatParameter* humanDeviationPpq = nullptr;
};

// Creates every parameter in host index order, adds it to the processor and records its pointer.
void createPluginParameters (juce::AudioProcessor& processor, PluginParameters& parameters);

// The plain value of a parameter as the engine reads it: the stored value, not a conversion of the
// normalised one.
inline float plainValue (const PlainFloatParameter& parameter)
{
    return parameter.getPlain();
}

inline float plainValue (const juce::AudioParameterInt& parameter)
{
    return (float) parameter.get();
}

inline float plainValue (const juce::AudioParameterChoice& parameter)
{
    return (float) parameter.getIndex();
}

// Any other parameter, through its normalised value.
inline float plainValue (const juce::RangedAudioParameter& parameter)
{
    if (auto* exact = dynamic_cast<const PlainFloatParameter*> (&parameter))
        return exact->getPlain();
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

/*
 * Creates the plugin's automatable parameters, writes engine-side values back into them and builds
 * the list of MIDI controller names. createPluginParameters hands each new parameter to the
 * processor through a small adder that also returns the typed pointer, and stores that pointer in
 * PluginParameters, so the order of the calls here sets the host index order. writeParameter is
 * the path for changes that start in the engine. getControllersStringArray supplies the items of
 * the pressure controller choice.
 */
#include "PluginParameters.h"

namespace
{
constexpr float maxGain = 15.848932f;       // +24 dB
constexpr float minLayerGain = 0.001f;      // -60 dB
constexpr float maxLayerGain = 3.9810717f;  // +12 dB
constexpr float maxTimeSeconds = 20.0f;

// Wraps addParameter so that one call both gives the parameter to the processor, which takes
// ownership of it, and returns the typed pointer for the PluginParameters field. Every ID is
// created with version 1.
class ParameterAdder
{
public:
    ParameterAdder (juce::AudioProcessor& p) : processor (p) {}

    PlainFloatParameter* addFloat (const juce::String& id, const juce::String& name, float min, float max, float def)
    {
        return add (new PlainFloatParameter (juce::ParameterID { id, 1 }, name, min, max, def));
    }

    juce::AudioParameterInt* addInt (const juce::String& id, const juce::String& name, int min, int max, int def)
    {
        return add (new juce::AudioParameterInt (juce::ParameterID { id, 1 }, name, min, max, def));
    }

    juce::AudioParameterBool* addBool (const juce::String& id, const juce::String& name, bool def)
    {
        return add (new juce::AudioParameterBool (juce::ParameterID { id, 1 }, name, def));
    }

    juce::AudioParameterChoice* addChoice (const juce::String& id, const juce::String& name, const juce::StringArray& items, int def)
    {
        return add (new juce::AudioParameterChoice (juce::ParameterID { id, 1 }, name, items, def));
    }

private:
    template <typename ParameterType>
    ParameterType* add (ParameterType* parameter)
    {
        processor.addParameter (parameter);
        return parameter;
    }

    juce::AudioProcessor& processor;
};
}  // namespace

// Must run before anything reads the pointers in p, because they start as null. Each call adds
// another full set of parameters to the processor, so it belongs in the processor's construction.
void createPluginParameters (juce::AudioProcessor& processor, PluginParameters& p)
{
    ParameterAdder add (processor);

    // The 13 patch-wide parameters come first. Gains are linear values, with 1.0 as unity, not
    // decibels.
    p.gain = add.addFloat ("gain", "Gain", 0.0f, maxGain, 1.0f);
    p.pan = add.addFloat ("pan", "Pan", -1.0f, 1.0f, 0.0f);
    p.tuneSt = add.addInt ("tuneSt", "TuneSt", -24, 24, 0);
    p.tune = add.addFloat ("tune", "Tune", -0.5f, 0.5f, 0.0f);
    p.veloSens = add.addFloat ("veloSens", "VeloSens", 0.0f, 2.0f, 1.0f);
    p.veloCurve = add.addFloat ("veloCurve", "VeloCurve", 0.0f, 2.0f, 1.0f);
    p.bevel = add.addFloat ("bevel", "Bevel", -1.0f, 1.0f, 0.0f);
    p.offsetT = add.addFloat ("offsetT", "Offset", 0.0f, maxTimeSeconds, 0.0f);
    p.attackT = add.addFloat ("attackT", "Attack", 0.0f, maxTimeSeconds, 0.0f);
    p.holdT = add.addFloat ("holdT", "Hold", 0.0f, maxTimeSeconds, 0.0f);
    p.decayT = add.addFloat ("decayT", "Decay", 0.0f, maxTimeSeconds, 0.0f);
    p.sustainDb = add.addFloat ("sustainDb", "Sustain", 0.0f, 1.0f, 1.0f);
    p.releaseT = add.addFloat ("releaseT", "Release", 0.0f, maxTimeSeconds, 0.1f);

    // The same string serves as both ID and display name, for example "layer2GainDb" when n is 2.
    // Each layer gain defaults to unity inside the minLayerGain to maxLayerGain range.
    for (int n = 0; n < PluginParameters::numLayerGains; ++n)
    {
        auto id = "layer" + juce::String (n) + "GainDb";
        p.layerGainDb[(size_t) n] = add.addFloat (id, id, minLayerGain, maxLayerGain, 1.0f);
    }

    // Creates "sg0Var" to "sg15Var", each an integer from 0 to 16.
    for (int i = 0; i < PluginParameters::numSoundGroupVariations; ++i)
    {
        auto id = "sg" + juce::String (i) + "Var";
        p.soundGroupVariation[(size_t) i] = add.addInt (id, id, 0, 16, 0);
    }

    // The seven parameters of a key group are added together: "kg0Mono" up to "kg0OutputBus", then
    // "kg1Mono", and so on. With 16 groups this gives 112 parameters. The output bus ranges from 0
    // to numOutputBuses - 1, which is 0 to 7.
    for (int i = 0; i < PluginParameters::numKeyGroups; ++i)
    {
        auto prefix = "kg" + juce::String (i);
        auto k = (size_t) i;
        p.kgMono[k] = add.addBool (prefix + "Mono", prefix + "Mono", false);
        p.kgGainDb[k] = add.addFloat (prefix + "GainDb", prefix + "GainDb", 0.0f, maxGain, 1.0f);
        p.kgPan[k] = add.addFloat (prefix + "Pan", prefix + "Pan", -1.0f, 1.0f, 0.0f);
        p.kgTuneSt[k] = add.addInt (prefix + "TuneSt", prefix + "TuneSt", -24, 24, 0);
        p.kgTune[k] = add.addFloat (prefix + "Tune", prefix + "Tune", -0.5f, 0.5f, 0.0f);
        p.kgBevel[k] = add.addFloat (prefix + "Bevel", prefix + "Bevel", -1.0f, 1.0f, 0.0f);
        p.kgOutputBus[k] = add.addInt (prefix + "OutputBus", prefix + "OutputBus", 0, PluginParameters::numOutputBuses - 1, 0);
    }

    // Choices are read by index. pressureController defaults to item 1, whose text is
    // "001-Modulation Wheel".
    p.pressureMode = add.addChoice ("pressureMode", "PressureMode", { "Velocity", "Pressure Abs", "Pressure Rel" }, 0);
    p.pressureController = add.addChoice ("pressureController", "pressureController", MidiControllers::getControllersStringArray(), 1);
    p.pitchWheelMode = add.addChoice ("pitchWheelMode", "PitchWheelMode", { "Off", "Continuous", "Semitones", "St Retrigger" }, 0);
    p.pitchWheelRange = add.addInt ("pitchWheelRange", "PitchWheelRange", 2, 24, 12);
    p.pitchWheelRetriggerReleaseT = add.addFloat ("pitchWheelRetriggerReleaseT", "PitchWheelRetriggerReleaseT", 0.0f, maxTimeSeconds, 0.005f);
    p.pitchWheelRetriggerOffsetT = add.addFloat ("pitchWheelRetriggerOffsetT", "PitchWheelRetriggerOffsetT", 0.0f, maxTimeSeconds, 0.0f);
    p.pitchWheelRetriggerAttackT = add.addFloat ("pitchWheelRetriggerAttackT", "PitchWheelRetriggerAttackT", 0.0f, maxTimeSeconds, 0.005f);
    p.legatoMode = add.addChoice ("legatoMode", "LegatoMode", { "Off", "Simple", "Simple_HammerPull" }, 0);
    p.legatoReleaseT = add.addFloat ("legatoReleaseT", "LegatoReleaseT", 0.0f, maxTimeSeconds, 0.005f);
    p.legatoOffsetT = add.addFloat ("legatoOffsetT", "LegatoOffsetT", 0.0f, maxTimeSeconds, 0.0f);
    p.legatoAttackT = add.addFloat ("legatoAttackT", "LegatoAttackT", 0.0f, maxTimeSeconds, 0.005f);
    p.ksRangeShift = add.addInt ("ksRangeShift", "KeyswitchRangeShift", -127, 127, 0);
    p.plRangeShift = add.addInt ("plRangeShift", "PlayRangeShift", -127, 127, 0);
    p.monoMode = add.addBool ("monoMode", "MonoMode", false);
    p.soundSet = add.addInt ("soundSet", "SoundSet", 0, 127, 0);
    p.dfd = add.addBool ("dfd", "DFD", false);
    p.dfdPreloadFrames = add.addInt ("dfdPreloadFrames", "DFDPreloadFrames", 1024, 88200, 44100);
    p.dfdLoadFrames = add.addInt ("dfdLoadFrames", "DFDLoadFrames", 1024, 44100, 22050);
    p.dfdLoadAtFramesLeft = add.addInt ("dfdLoadAtFramesLeft", "DFDLoadAtFramesLeft", 512, 44100, 11025);
    p.humanAmount = add.addFloat ("humanAmount", "HumanAmount", 0.0f, 1.0f, 0.0f);
    p.humanDeviationPpq = add.addFloat ("humanDeviationPpq", "HumanDeviationPpq", -0.5f, 0.5f, 0.0f);
}

// This call goes to the RangedAudioParameter overload of plainValue, which reads the exact stored
// value of a PlainFloatParameter. A write of 1.0 to a layer gain that already holds 1.0 therefore
// returns early and notifies no one.
void writeParameter (juce::RangedAudioParameter& parameter, float plain)
{
    if (plainValue (parameter) == plain)
        return;
    // setPlain clips the value to the range, keeps the plain value exact and returns the
    // normalised value, and that normalised value is what listeners receive.
    if (auto* exact = dynamic_cast<PlainFloatParameter*> (&parameter))
    {
        exact->sendValueChangedMessageToListeners (exact->setPlain (plain));
        return;
    }
    // Any other type is converted through its own range. For example, tuneSt spans -24 to 24, so
    // writing 12 gives (12 + 24) / 48 = 0.75. setValue does not notify anyone by itself, so the
    // explicit send is what lets the host and the editor follow the change.
    auto normalised = parameter.convertTo0to1 (plain);
    parameter.setValue (normalised);
    parameter.sendValueChangedMessageToListeners (normalised);
}

juce::StringArray MidiControllers::getControllersStringArray()
{
    // Prefixes each name with its index padded to three digits, for example 7 becomes "007-Main
    // Volume".
    auto numbered = [] (int n, const juce::String& text) { return juce::String (n).paddedLeft ('0', 3) + "-" + text; };

    juce::StringArray names;
    const char* first[] = { "Bank Select", "Modulation Wheel", "Breath Contoller", "Undefined", "Foot Controller",
                            "Portamento Time", "Data Entry MSB", "Main Volume", "Balance", "Undefined", "Pan", "0Ch",
                            "Effect Control 1", "Effect Control 2", "Undefined", "Undefined", "General Purpose",
                            "General Purpose", "General Purpose", "General Purpose" };
    // Every entry is numbered by names.size() at the moment it is added, so a name's number always
    // equals its position. The fixed lists fill indices 0 to 19, and the while loops fill each gap
    // up to a fixed index.
    for (auto* text : first)
        names.add (numbered (names.size(), text));
    while (names.size() <= 31)
        names.add (numbered (names.size(), "Undefined"));
    // Indices 32 to 63 are numbered in their text from 000 to 031, because the loop subtracts 32
    // from the current size.
    while (names.size() <= 63)
        names.add (numbered (names.size(), "LSB for Controller " + juce::String (names.size() - 32).paddedLeft ('0', 3)));
    for (auto* text : { "Damper Pedat (Sustain)", "Portamento", "Sostenuto", "Soft Pedal", "Legato Footswitch", "Hold 2" })
        names.add (numbered (names.size(), text));
    // The text suffix is size - 69, so index 70 reads "Sound Controller 1" and index 79 reads
    // "Sound Controller 10".
    while (names.size() <= 79)
        names.add (numbered (names.size(), "Sound Controller " + juce::String (names.size() - 69)));
    for (auto* text : { "General Purpose", "General Purpose", "General Purpose", "General Purpose", "Portamento Control" })
        names.add (numbered (names.size(), text));
    while (names.size() <= 90)
        names.add (numbered (names.size(), "Undefined"));
    for (auto* text : { "Effects 1 Depth", "Effects 2 Depth", "Effects 3 Depth", "Effects 4 Depth", "Effects 5 Depth",
                        "Data Increment", "Data Decrement", "Non-Registered Parameter Number LSB",
                        "Non-Registered Parameter Number MSB", "Registered Parameter Number LSB",
                        "Registered Parameter Number MSB" })
        names.add (numbered (names.size(), text));
    while (names.size() <= 120)
        names.add (numbered (names.size(), "Undefined"));
    for (auto* text : { "Reset All Controllers", "Local Control", "All Notes Off", "Omni Off", "Omni On",
                        "Mono On (Poly Off)", "Poly On (Mono Off)" })
        names.add (numbered (names.size(), text));
    // The fixed lists and the fill loops must add up to exactly one entry for each controller
    // number from 0 to 127.
    jassert (names.size() == 128);
    return names;
}

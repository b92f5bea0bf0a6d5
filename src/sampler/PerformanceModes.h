#pragma once

#include "common/PluginParameters.h"

// The modes of the list parameters "pressureMode", "pitchWheelMode" and "legatoMode", in the order of
// their items.
enum class PressureMode
{
    velocity,  // the layers follow the note-on velocity
    absolute,  // the layers follow the pressure controller
    pickUp     // a voice follows the controller once it has reached the note-on velocity
};

enum class PitchWheelMode
{
    off,
    continuous,        // voices bend with the wheel
    semitones,         // voices bend in whole semitones
    semitoneRetrigger  // sounding notes restart a semitone step away
};

enum class LegatoMode
{
    off,
    simple,
    hammerPull  // releasing the newest key of a mono key group plays the previous held one again
};

// Any thread. The mode a list parameter selects.
template <typename Mode>
Mode modeOf (const juce::RangedAudioParameter& parameter)
{
    return static_cast<Mode> (roundedValue (parameter));
}

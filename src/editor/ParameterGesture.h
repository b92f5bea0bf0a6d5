#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// How a control hands a user's change to its parameter so that hosts record it: nothing when the value
// is the same, otherwise one set with one notification, inside a change gesture. A control that is in
// the middle of a drag has opened the gesture itself and passes insideGesture.
inline void setParameterFromControl (juce::AudioProcessorParameter& parameter, float normalisedValue, bool insideGesture = false)
{
    if (parameter.getValue() == normalisedValue)
        return;
    if (insideGesture)
    {
        parameter.setValueNotifyingHost (normalisedValue);
        return;
    }
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

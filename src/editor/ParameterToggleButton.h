#pragma once

#include "editor/TimerUpdateableComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// An on/off switch bound to a bool parameter: a click writes the parameter, the update timer shows
// changes made elsewhere. Message thread only.
class ParameterToggleButton : public juce::ToggleButton, public TimerUpdateableComponent
{
public:
    ParameterToggleButton (UIUpdateTimer& timer, juce::AudioParameterBool& parameter);

    // Called by JUCE on every state change of the button, hover included; writes only a toggle that
    // differs from the parameter.
    void buttonStateChanged() override;
    void updateComponent() override;

private:
    bool parameterIsOn() const;

    juce::AudioParameterBool& parameter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterToggleButton)
};

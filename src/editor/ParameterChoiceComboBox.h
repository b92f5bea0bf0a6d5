#pragma once

#include "editor/TimerUpdateableComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// A list of the choices of a choice parameter; item ID = choice index + 1. Message thread only.
class ParameterChoiceComboBox : public juce::ComboBox, public TimerUpdateableComponent
{
public:
    ParameterChoiceComboBox (UIUpdateTimer& timer, juce::AudioParameterChoice& parameter);

    // The combo box's listener on its own selection: writes the user's choice.
    void valueChanged (juce::Value& value) override;
    void updateComponent() override;

private:
    juce::AudioParameterChoice& parameter;
    int polledId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChoiceComboBox)
};

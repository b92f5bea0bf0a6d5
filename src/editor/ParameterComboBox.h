#pragma once

#include "editor/TimerUpdateableComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// A list bound to a stepped parameter: item ID = plain value + 1. Writes the user's selection in one
// gesture and follows the parameter on every timer tick. Message thread only.
class ParameterComboBox : public juce::ComboBox, public TimerUpdateableComponent
{
public:
    ParameterComboBox (UIUpdateTimer& timer, juce::RangedAudioParameter& parameter);

    // The combo box's listener on its own selection: writes the user's choice.
    void valueChanged (juce::Value& value) override;
    void updateComponent() override;

protected:
    // Forgets the selection polling made, after the items were replaced.
    void forgetPolledSelection() { polledId = 0; }

private:
    juce::RangedAudioParameter& parameter;
    int polledId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterComboBox)
};

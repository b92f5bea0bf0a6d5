#pragma once

#include "editor/TimerUpdateableComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// A list bound to an int parameter; item ID = value + 1. It has no items until the caller gives it
// the texts to show. Message thread only.
class ParameterIntComboBox : public juce::ComboBox, public TimerUpdateableComponent
{
public:
    ParameterIntComboBox (UIUpdateTimer& timer, juce::AudioParameterInt& parameter);

    // Replaces the items: text i gets item ID i + 1; empty texts keep their place.
    void setSelectionTexts (const juce::StringArray& texts);
    int getNumSelectionTexts() const { return numSelectionTexts; }

    // The combo box's listener on its own selection: writes the user's choice.
    void valueChanged (juce::Value& value) override;
    void updateComponent() override;

private:
    juce::AudioParameterInt& parameter;
    int numSelectionTexts = 0;
    int polledId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterIntComboBox)
};

#pragma once

#include "editor/ParameterComboBox.h"

// A list of the choices of a choice parameter; item ID = choice index + 1. Message thread only.
class ParameterChoiceComboBox : public ParameterComboBox
{
public:
    ParameterChoiceComboBox (UIUpdateTimer& timer, juce::AudioParameterChoice& parameter);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChoiceComboBox)
};

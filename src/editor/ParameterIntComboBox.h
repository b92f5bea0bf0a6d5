#pragma once

#include "editor/ParameterComboBox.h"

// A list bound to an int parameter; item ID = value + 1. It has no items until the caller gives it
// the texts to show. Message thread only.
class ParameterIntComboBox : public ParameterComboBox
{
public:
    ParameterIntComboBox (UIUpdateTimer& timer, juce::AudioParameterInt& parameter);

    // Replaces the items: text i gets item ID i + 1; empty texts keep their place.
    void setSelectionTexts (const juce::StringArray& texts);
    int getNumSelectionTexts() const { return numSelectionTexts; }

private:
    int numSelectionTexts = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterIntComboBox)
};

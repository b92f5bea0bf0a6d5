#pragma once

#include "editor/ParameterSlider.h"

// A rotary knob over an int parameter's range, moving continuously and writing whole numbers.
// Message thread only.
class ParameterIntSlider : public ParameterSlider
{
public:
    ParameterIntSlider (UIUpdateTimer& timer, juce::AudioParameterInt& parameter, const juce::String& suffix);

    void valueChanged() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    void updateComponent() override;

private:
    juce::AudioParameterInt& parameter;
    const juce::String suffix;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterIntSlider)
};

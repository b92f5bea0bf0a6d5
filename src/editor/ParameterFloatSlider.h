#pragma once

#include "editor/ParameterSlider.h"

// A slider over a float parameter's plain range, shown with three decimals and a unit. Message thread only.
class ParameterFloatSlider : public ParameterSlider
{
public:
    ParameterFloatSlider (UIUpdateTimer& timer, juce::AudioParameterFloat& parameter, const juce::String& suffix,
                          juce::Slider::SliderStyle style, float skew);

    void valueChanged() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    void updateComponent() override;

private:
    juce::AudioParameterFloat& parameter;
    const juce::String suffix;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterFloatSlider)
};

#pragma once

#include "editor/ParameterSlider.h"

// A slider over a parameter's plain range, shown with a unit: the shared part of the float and int
// sliders. In whole-number mode the slider still moves continuously, but reads, writes and shows
// whole numbers only; otherwise values show with three decimals. Message thread only.
class PlainRangeSlider : public ParameterSlider
{
public:
    enum class Numbers
    {
        decimal,
        whole
    };

    PlainRangeSlider (UIUpdateTimer& timer, juce::RangedAudioParameter& parameter, const juce::String& suffix,
                      juce::Slider::SliderStyle style, float skew, Numbers numbers);

    void valueChanged() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    void updateComponent() override;

private:
    // The parameter's value as this slider counts it.
    float parameterValue() const;
    // A slider position as this slider counts it: whole numbers are cut towards zero.
    float counted (double sliderValue) const;

    juce::RangedAudioParameter& parameter;
    const juce::String suffix;
    const bool wholeNumbers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlainRangeSlider)
};

#pragma once

#include "editor/PlainRangeSlider.h"

// A slider over a float parameter's plain range, shown with three decimals and a unit. Message thread only.
class ParameterFloatSlider : public PlainRangeSlider
{
public:
    ParameterFloatSlider (UIUpdateTimer& timer, juce::AudioParameterFloat& parameter, const juce::String& suffix,
                          juce::Slider::SliderStyle style, float skew)
        : PlainRangeSlider (timer, parameter, suffix, style, skew, Numbers::decimal)
    {
    }
};

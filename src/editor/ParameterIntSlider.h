#pragma once

#include "editor/PlainRangeSlider.h"

// A rotary knob over an int parameter's range, moving continuously and writing whole numbers.
// Message thread only.
class ParameterIntSlider : public PlainRangeSlider
{
public:
    ParameterIntSlider (UIUpdateTimer& timer, juce::AudioParameterInt& parameter, const juce::String& suffix)
        : PlainRangeSlider (timer, parameter, suffix, juce::Slider::RotaryVerticalDrag, 1.0f, Numbers::whole)
    {
    }
};

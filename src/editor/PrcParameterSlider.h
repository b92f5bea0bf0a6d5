#pragma once

#include "editor/ParameterSlider.h"

// A slider that shows its parameter as a percentage of the plain value and works on the normalised
// value. Message thread only.
class PrcParameterSlider : public ParameterSlider
{
public:
    PrcParameterSlider (UIUpdateTimer& timer, juce::AudioProcessorParameter& parameter, bool centred,
                        juce::Slider::SliderStyle style);

    void valueChanged() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    void updateComponent() override;

    static constexpr auto suffix = " %";

private:
    juce::RangedAudioParameter* const ranged;  // null for a parameter without a range: 0..1 is used

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrcParameterSlider)
};

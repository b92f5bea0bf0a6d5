#pragma once

#include "editor/ParameterSlider.h"

// A rotary knob for a gain parameter (a linear factor), shown and typed in decibels. It works on the
// parameter's normalised value with a skew that gives the quiet end room. Message thread only.
class DBParameterSlider : public ParameterSlider
{
public:
    DBParameterSlider (UIUpdateTimer& timer, juce::AudioProcessorParameter& parameter);

    void valueChanged() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    void updateComponent() override;

    static constexpr auto suffix = " dB";
    static constexpr float skew = 0.25f;
    static constexpr float silenceDecibels = -100.0f;

private:
    juce::RangedAudioParameter* const ranged;  // null for a parameter without a range: 0..1 is used

    float toPlain (float normalised) const;
    float toNormalised (float plain) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DBParameterSlider)
};

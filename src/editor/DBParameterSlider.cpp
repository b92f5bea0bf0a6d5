/*
 * Shows a gain knob in decibels while the slider itself moves only in the parameter's normalised
 * 0..1 range. For display, the value is converted through the parameter's range to a linear gain
 * and then to decibels. Typed decibels take the reverse path back to a normalised value.
 */
#include "editor/DBParameterSlider.h"

#include "common/PluginParameters.h"
#include "editor/SliderValueText.h"

#include <cmath>

DBParameterSlider::DBParameterSlider (UIUpdateTimer& timer, juce::AudioProcessorParameter& parameter)
    : ParameterSlider (timer, parameter, skew, false), ranged (dynamic_cast<juce::RangedAudioParameter*> (&parameter))
{
    // The slider's own value is always the normalised parameter value, never the plain gain.
    setWorkingRange (0.0, 1.0);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    finishConstruction (parameter.getValue());
}

float DBParameterSlider::toPlain (float normalised) const
{
    return ranged != nullptr ? ranged->convertFrom0to1 (normalised) : normalised;
}

float DBParameterSlider::toNormalised (float plain) const
{
    return juce::jlimit (0.0f, 1.0f, ranged != nullptr ? ranged->convertTo0to1 (plain) : plain);
}

void DBParameterSlider::valueChanged()
{
    writeFromUser ((float) getValue());
}

juce::String DBParameterSlider::getTextFromValue (double value)
{
    const auto plain = toPlain ((float) value);
    // Worked example: a plain gain of 0.5 gives -6.02 dB. Zero, a negative gain, or anything
    // quieter than -100 dB shows as -100.00 dB.
    auto decibels = plain <= 0.0f ? silenceDecibels : juce::jmax (silenceDecibels, 20.0f * std::log10 (plain));
    // A gain a rounding error below unity shows as 0.00 dB, not -0.00 dB.
    if (std::abs (decibels) < 0.005f)
        decibels = 0.0f;
    return juce::String (decibels, 2) + suffix;
}

double DBParameterSlider::getValueFromText (const juce::String& text)
{
    const auto decibels = SliderValueText::readDecimal (text, suffix);
    // Unreadable text leaves the knob where it is.
    if (! decibels)
        return getValue();
    // Typed decibels are clamped to plus or minus a million before conversion, and toNormalised
    // then clamps the result to 0..1.
    return toNormalised (decibelsToGain ((float) juce::jlimit (-1.0e6, 1.0e6, *decibels)));
}

void DBParameterSlider::updateComponent()
{
    const auto normalised = boundParameter.getValue();
    // Polling pushes the parameter's value only when it differs from what the knob already shows.
    if (normalised != (float) getValue())
        showPolledValue (normalised);
}

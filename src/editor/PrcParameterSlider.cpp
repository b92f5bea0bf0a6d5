/*
 * Binds a slider to a parameter's normalised value, 0..1, while its text box reads and writes
 * percentages of the plain value. Shown text converts normalised to plain through the parameter's
 * range when it has one, and typed text goes the other way. updateComponent lets the polling timer
 * bring the slider back in line with the parameter.
 */
#include "editor/PrcParameterSlider.h"

#include "editor/SliderValueText.h"

PrcParameterSlider::PrcParameterSlider (UIUpdateTimer& timer, juce::AudioProcessorParameter& parameter, bool centred,
                                        juce::Slider::SliderStyle style)
    : ParameterSlider (timer, parameter, 1.0f, centred), ranged (dynamic_cast<juce::RangedAudioParameter*> (&parameter))
{
    // Slider positions are normalised values, whatever the parameter's own range is.
    setWorkingRange (0.0, 1.0);
    setSliderStyle (style);
    finishConstruction (parameter.getValue());
}

void PrcParameterSlider::valueChanged()
{
    writeFromUser ((float) getValue());
}

juce::String PrcParameterSlider::getTextFromValue (double value)
{
    const auto plain = ranged != nullptr ? ranged->convertFrom0to1 ((float) value) : (float) value;
    // Example: a range of 0..2 and normalised 0.25 give plain 0.5 and the text "50.00 %"; without
    // a range, 0.25 shows as "25.00 %".
    return juce::String (plain * 100.0f, 2) + suffix;
}

double PrcParameterSlider::getValueFromText (const juce::String& text)
{
    const auto percent = SliderValueText::readDecimal (text, suffix);
    // Unreadable text keeps the current value.
    if (! percent)
        return getValue();
    // Bounding to ±1e6 before the float cast keeps huge typed values finite. The final bound to
    // 0..1 turns "250 %" on a 0..1 parameter into 1.
    const auto plain = (float) juce::jlimit (-1.0e6, 1.0e6, *percent / 100.0);
    return juce::jlimit (0.0f, 1.0f, ranged != nullptr ? ranged->convertTo0to1 (plain) : plain);
}

void PrcParameterSlider::updateComponent()
{
    const auto normalised = boundParameter.getValue();
    // The comparison is exact, so showPolledValue is called only when the parameter differs from
    // the slider.
    if (normalised != (float) getValue())
        showPolledValue (normalised);
}

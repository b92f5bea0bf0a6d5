/*
 * Serves both float and int parameters: parameterValue and counted bring the parameter and the
 * slider to the same counting, so valueChanged writes only real differences and updateComponent
 * moves the slider only when the counted values differ. In whole mode a position of 4.6 counts as
 * 4, so it matches a parameter whose roundedValue is 4.
 */
#include "editor/PlainRangeSlider.h"

#include "common/PluginParameters.h"
#include "editor/SliderValueText.h"

PlainRangeSlider::PlainRangeSlider (UIUpdateTimer& timer, juce::RangedAudioParameter& parameterToControl,
                                    const juce::String& unitSuffix, juce::Slider::SliderStyle style, float skewFactor, Numbers numbers)
    : ParameterSlider (timer, parameterToControl, skewFactor, false),
      parameter (parameterToControl),
      suffix (unitSuffix),
      wholeNumbers (numbers == Numbers::whole)
{
    const auto& range = parameter.getNormalisableRange();
    // jmax keeps the end at or above the start, so the range never runs backwards.
    setWorkingRange (range.start, juce::jmax (range.start, range.end));
    setSliderStyle (style);
    setDoubleClickReturnValue (true, plainValue (parameter));
    // The initial position is parameterValue, from roundedValue in whole mode, while a
    // double-click returns plainValue.
    finishConstruction (parameterValue());
}

float PlainRangeSlider::parameterValue() const
{
    return wholeNumbers ? (float) roundedValue (parameter) : plainValue (parameter);
}

float PlainRangeSlider::counted (double sliderValue) const
{
    return wholeNumbers ? (float) (int) sliderValue : (float) sliderValue;
}

void PlainRangeSlider::valueChanged()
{
    const auto value = counted (getValue());
    if (value != parameterValue())
        writeFromUser (parameter.convertTo0to1 (value));
}

juce::String PlainRangeSlider::getTextFromValue (double value)
{
    return (wholeNumbers ? juce::String ((int) value) : juce::String (value, 3)) + suffix;
}

double PlainRangeSlider::getValueFromText (const juce::String& text)
{
    if (wholeNumbers)
    {
        const auto whole = SliderValueText::readInteger (text, suffix);
        return whole ? (double) *whole : getValue();
    }
    return SliderValueText::readDecimal (text, suffix).value_or (getValue());
}

void PlainRangeSlider::updateComponent()
{
    const auto value = parameterValue();
    if (value != counted (getValue()))
        showPolledValue (value);
}

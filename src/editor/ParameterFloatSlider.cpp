/*
 * Binds a slider to a float parameter over its plain range, writing the user's moves back and
 * following values polled from the parameter.
 */
#include "editor/ParameterFloatSlider.h"

#include "common/PluginParameters.h"
#include "editor/SliderValueText.h"

ParameterFloatSlider::ParameterFloatSlider (UIUpdateTimer& timer, juce::AudioParameterFloat& floatParameter,
                                            const juce::String& unitSuffix, juce::Slider::SliderStyle style, float skewFactor)
    : ParameterSlider (timer, floatParameter, skewFactor, false), parameter (floatParameter), suffix (unitSuffix)
{
    setWorkingRange (parameter.range.start, parameter.range.end);
    setSliderStyle (style);
    setDoubleClickReturnValue (true, plainValue (parameter));
    finishConstruction (plainValue (parameter));
}

void ParameterFloatSlider::valueChanged()
{
    const auto plain = (float) getValue();
    // A slider value equal to the parameter's plain value is not written again, so no gesture is
    // sent for it.
    if (plain != plainValue (parameter))
        writeFromUser (parameter.convertTo0to1 (plain));
}

juce::String ParameterFloatSlider::getTextFromValue (double value)
{
    return juce::String (value, 3) + suffix;
}

double ParameterFloatSlider::getValueFromText (const juce::String& text)
{
    // Text that does not parse as a number keeps the slider where it is.
    return SliderValueText::readDecimal (text, suffix).value_or (getValue());
}

void ParameterFloatSlider::updateComponent()
{
    const auto plain = plainValue (parameter);
    if (plain != (float) getValue())
        showPolledValue (plain);
}

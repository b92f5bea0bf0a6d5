/*
 * Binds a rotary knob to an int parameter: the knob moves continuously, but only whole values are
 * written, shown and compared with the parameter.
 */
#include "editor/ParameterIntSlider.h"

#include "common/PluginParameters.h"
#include "editor/SliderValueText.h"

ParameterIntSlider::ParameterIntSlider (UIUpdateTimer& timer, juce::AudioParameterInt& intParameter, const juce::String& unitSuffix)
    : ParameterSlider (timer, intParameter, 1.0f, false), parameter (intParameter), suffix (unitSuffix)
{
    const auto start = (int) parameter.getNormalisableRange().start;
    const auto end = (int) parameter.getNormalisableRange().end;
    // jmax keeps the range from running backwards when the end lies below the start.
    setWorkingRange (start, juce::jmax (start, end));
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setDoubleClickReturnValue (true, plainValue (parameter));
    finishConstruction (roundedValue (parameter));
}

void ParameterIntSlider::valueChanged()
{
    // The cast cuts towards zero: 3.7 gives 3 and -2.5 gives -2, so a knob between two values
    // writes the one nearer zero.
    const auto whole = (int) getValue();
    if (whole != roundedValue (parameter))
        writeFromUser (parameter.convertTo0to1 ((float) whole));
}

juce::String ParameterIntSlider::getTextFromValue (double value)
{
    return juce::String ((int) value) + suffix;
}

double ParameterIntSlider::getValueFromText (const juce::String& text)
{
    const auto whole = SliderValueText::readInteger (text, suffix);
    return whole ? (double) *whole : getValue();
}

void ParameterIntSlider::updateComponent()
{
    const auto rounded = roundedValue (parameter);
    if (rounded != (int) getValue())
        showPolledValue (rounded);
}

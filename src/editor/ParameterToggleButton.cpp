/*
 * Ties a toggle button to a bool parameter, writing clicks and showing polled changes unless a
 * mouse button is down on it.
 */
#include "editor/ParameterToggleButton.h"

#include "editor/ParameterGesture.h"

ParameterToggleButton::ParameterToggleButton (UIUpdateTimer& timer, juce::AudioParameterBool& boolParameter)
    : juce::ToggleButton (juce::String()), TimerUpdateableComponent (timer), parameter (boolParameter)
{
    setToggleState (parameterIsOn(), juce::dontSendNotification);
}

bool ParameterToggleButton::parameterIsOn() const
{
    // Normalised values from 0.5 up count as on.
    return static_cast<const juce::AudioProcessorParameter&> (parameter).getValue() >= 0.5f;
}

void ParameterToggleButton::buttonStateChanged()
{
    // Hover and press changes leave the toggle matching the parameter, so they write nothing.
    if (getToggleState() != parameterIsOn())
        setParameterFromControl (parameter, getToggleState() ? 1.0f : 0.0f);
}

void ParameterToggleButton::updateComponent()
{
    const bool on = parameterIsOn();
    if (on != getToggleState() && ! isMouseButtonDown())
        setToggleState (on, juce::dontSendNotification);
}

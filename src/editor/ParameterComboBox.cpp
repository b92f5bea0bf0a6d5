#include "editor/ParameterComboBox.h"

#include "common/PluginParameters.h"
#include "editor/ParameterGesture.h"

ParameterComboBox::ParameterComboBox (UIUpdateTimer& timer, juce::RangedAudioParameter& parameterToControl)
    : TimerUpdateableComponent (timer), parameter (parameterToControl)
{
    setName (parameter.getName (256));
}

void ParameterComboBox::valueChanged (juce::Value& value)
{
    juce::ComboBox::valueChanged (value);

    // This listener runs later for a selection that polling made too; by then the parameter may have
    // moved on, so the polled selection must not be written back.
    const int selected = (int) getSelectedIdAsValue().getValue();
    if (selected <= 0 || selected == polledId)
        return;
    polledId = 0;
    setParameterFromControl (parameter, parameter.convertTo0to1 ((float) (selected - 1)));
}

void ParameterComboBox::updateComponent()
{
    const int wanted = roundedValue (parameter) + 1;
    if ((int) getSelectedIdAsValue().getValue() == wanted || isPopupActive())
        return;
    polledId = wanted;
    setSelectedId (wanted, juce::dontSendNotification);
}

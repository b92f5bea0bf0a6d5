#include "editor/ParameterChoiceComboBox.h"

#include "common/PluginParameters.h"
#include "editor/ParameterGesture.h"

ParameterChoiceComboBox::ParameterChoiceComboBox (UIUpdateTimer& timer, juce::AudioParameterChoice& choiceParameter)
    : TimerUpdateableComponent (timer), parameter (choiceParameter)
{
    setName (parameter.getName (256));
    addItemList (parameter.choices, 1);
    updateComponent();
}

void ParameterChoiceComboBox::valueChanged (juce::Value& value)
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

void ParameterChoiceComboBox::updateComponent()
{
    const int wanted = roundedValue (parameter) + 1;
    if ((int) getSelectedIdAsValue().getValue() == wanted || isPopupActive())
        return;
    polledId = wanted;
    setSelectedId (wanted, juce::dontSendNotification);
}

#include "editor/ParameterIntComboBox.h"

#include "common/PluginParameters.h"
#include "editor/ParameterGesture.h"

ParameterIntComboBox::ParameterIntComboBox (UIUpdateTimer& timer, juce::AudioParameterInt& intParameter)
    : TimerUpdateableComponent (timer), parameter (intParameter)
{
    setName (parameter.getName (256));
}

void ParameterIntComboBox::setSelectionTexts (const juce::StringArray& texts)
{
    clear (juce::dontSendNotification);
    // Added to the menu directly: the combo box's own addItem drops empty texts, which would shift
    // every later value.
    for (int i = 0; i < texts.size(); ++i)
        getRootMenu()->addItem (i + 1, texts[i], true, false);
    numSelectionTexts = texts.size();
    polledId = 0;
    updateComponent();
}

void ParameterIntComboBox::valueChanged (juce::Value& value)
{
    juce::ComboBox::valueChanged (value);

    // Skip the selection polling made: the parameter may have moved on since.
    const int selected = (int) getSelectedIdAsValue().getValue();
    if (selected <= 0 || selected == polledId)
        return;
    polledId = 0;
    setParameterFromControl (parameter, parameter.convertTo0to1 ((float) (selected - 1)));
}

void ParameterIntComboBox::updateComponent()
{
    const int wanted = roundedValue (parameter) + 1;
    if ((int) getSelectedIdAsValue().getValue() == wanted || isPopupActive())
        return;
    polledId = wanted;
    setSelectedId (wanted, juce::dontSendNotification);
}

/*
 * Fills the list with the parameter's choices from item ID 1, then selects its current choice.
 */
#include "editor/ParameterChoiceComboBox.h"

ParameterChoiceComboBox::ParameterChoiceComboBox (UIUpdateTimer& timer, juce::AudioParameterChoice& choiceParameter)
    : ParameterComboBox (timer, choiceParameter)
{
    addItemList (choiceParameter.choices, 1);
    updateComponent();
}

#include "editor/ParameterIntComboBox.h"

ParameterIntComboBox::ParameterIntComboBox (UIUpdateTimer& timer, juce::AudioParameterInt& intParameter)
    : ParameterComboBox (timer, intParameter)
{
}

void ParameterIntComboBox::setSelectionTexts (const juce::StringArray& texts)
{
    clear (juce::dontSendNotification);
    // Added to the menu directly: the combo box's own addItem drops empty texts, which would shift
    // every later value.
    for (int i = 0; i < texts.size(); ++i)
        getRootMenu()->addItem (i + 1, texts[i], true, false);
    numSelectionTexts = texts.size();
    forgetPolledSelection();
    updateComponent();
}

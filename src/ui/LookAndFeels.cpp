/*
 * Sets up the instrument look: the midnight colour scheme first, then warm slider colours and tab
 * and combo box colours that replace the scheme's own.
 */
#include "ui/LookAndFeels.h"

InstrumentLookAndFeel::InstrumentLookAndFeel()
{
    // Applying the scheme assigns every component colour, so it must come before the setColour
    // calls or they would be overwritten.
    setColourScheme (getMidnightColourScheme());

    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffd5703a));
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff6c391d));
    setColour (juce::Slider::thumbColourId, juce::Colour (0xffefcab6));
    setColour (juce::Slider::backgroundColourId, juce::Colour (0xff6c391d));
    setColour (juce::Slider::trackColourId, juce::Colour (0xffd5703a));
    setColour (juce::TabbedComponent::backgroundColourId, juce::Colour (0x00ffffff));
    setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0x40404040));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::ComboBox::textColourId, juce::Colours::lightgrey);
    setColour (juce::ComboBox::arrowColourId, juce::Colours::lightgrey);
}

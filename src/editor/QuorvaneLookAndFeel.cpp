/*
 * Sets up a V4 look-and-feel with the midnight scheme, then overrides a few colours and the
 * default sans-serif typeface, all in the constructor.
 */
#include "editor/QuorvaneLookAndFeel.h"

#include "ui/InstrumentLookAndFeel.h"

QuorvaneLookAndFeel::QuorvaneLookAndFeel()
{
    setColourScheme (getMidnightColourScheme());

    setColour (juce::TabbedComponent::backgroundColourId, juce::Colour (0xff101010));
    setColour (juce::Slider::trackColourId, juce::Colours::grey);
    setColour (juce::TextButton::buttonColourId, juce::Colours::grey);
    setColour (juce::TextButton::buttonOnColourId, juce::Colours::lightgrey);
    // Labels get a transparent background, so they show whatever is behind them.
    setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::ListBox::backgroundColourId, juce::Colours::black);
    setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);

    setDefaultSansSerifTypefaceName (editorTypefaceName);
}

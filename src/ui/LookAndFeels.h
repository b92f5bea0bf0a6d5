#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look-and-feel of instrument controls: JUCE's V4 look with the midnight colour scheme and warm
// slider colours. The instrument panel uses one as its default and every look-and-feel of a layout
// document starts from these colours before applying its own.
class InstrumentLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Message thread (or a loading thread before any component uses it).
    InstrumentLookAndFeel();
};

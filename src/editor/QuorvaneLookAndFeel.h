#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look-and-feel of the pattern pages: JUCE's V4 drawing with the midnight scheme, greys for
// buttons and tracks and black lists and text fields. It draws nothing of its own.
class QuorvaneLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Message thread.
    QuorvaneLookAndFeel();

private:
    JUCE_DECLARE_NON_COPYABLE (QuorvaneLookAndFeel)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A component that listens to its own controls and to broadcasters: every handler is empty, so a
// panel overrides only those its controls need. Message thread only.
class ResponsiveComponent : public juce::Component,
                            public juce::ChangeListener,
                            public juce::Button::Listener,
                            public juce::TextEditor::Listener,
                            public juce::Slider::Listener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void buttonClicked (juce::Button*) override {}
    void sliderValueChanged (juce::Slider*) override {}
};

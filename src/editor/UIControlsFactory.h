#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Standard controls of the pattern pages, made in one call: each is created, named, placed, made
// visible, added to the parent and connected to its listener. The caller owns what is returned.
// Message thread only.
class UIControlsFactory
{
public:
    static constexpr juce::uint32 smallButtonNormalColour = 0x33000000;
    static constexpr juce::uint32 smallButtonOverColour = 0x7fffffff;
    static constexpr juce::uint32 smallButtonDownColour = 0x7f0000ff;

    // A 20 x 20 image button; the image is decoded from imageData when it holds at least 5 bytes.
    static juce::ImageButton* createImageButton (juce::Component& parent, juce::Button::Listener* listener, int x, int y,
                                                 int w, int h, const juce::String& name, const juce::String& tooltip,
                                                 const void* imageData, int imageSize);

    // As createImageButton, with a second image for the pressed state; 20 pixels high.
    static juce::ImageButton* createImageButton2Images (juce::Component& parent, juce::Button::Listener* listener, int x,
                                                        int y, int w, int h, const juce::String& name,
                                                        const juce::String& tooltip, const void* imageData, int imageSize,
                                                        const void* image2Data, int image2Size);

    static juce::TextButton* createTextButton (juce::Component& parent, juce::Button::Listener* listener, int x, int y,
                                               int w, int h, const juce::String& name, const juce::String& text,
                                               const juce::String& tooltip);

    // A slider over 0..max with the interval and an editable text box at the left; 20 pixels high.
    static juce::Slider* createSlider (juce::Component& parent, juce::Slider::Listener* listener, int x, int y, int w,
                                       int h, const juce::String& name, juce::Slider::SliderStyle style,
                                       juce::Slider::TextEntryBoxPosition textBoxPosition, double max, double interval);

    static juce::ListBox* createListBox (juce::Component& parent, int x, int y, int w, int h, const juce::String& name,
                                         juce::ListBoxModel* model);

    static juce::TextEditor* createTextEditor (juce::Component& parent, juce::TextEditor::Listener* listener, int x, int y,
                                               int w, int h, const juce::String& name);

    // A label with the background colour of the parent's look-and-feel; 20 pixels high.
    static juce::Label* createLabel (juce::Component& parent, int x, int y, int w, int h, const juce::String& name,
                                     const juce::String& text);

    static constexpr int smallControlSize = 20;
    static constexpr int sliderTextBoxWidth = 50;
};

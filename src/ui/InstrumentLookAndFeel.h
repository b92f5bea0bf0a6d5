#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The typeface every look-and-feel of the editor names; scripts/setup.sh installs the Debian package
// that provides it, so text is drawn alike on every machine.
inline constexpr auto editorTypefaceName = "DejaVu Sans";

// The look-and-feel of instrument controls: JUCE's V4 look with the midnight colour scheme and warm
// slider colours, with its own linear and rotary sliders and tab buttons. The instrument panel uses one
// as its default and every look-and-feel of a layout document starts from these colours before applying
// its own. It lives beside the layout model because the layouts own their look-and-feels.
class InstrumentLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Message thread (or a loading thread before any component uses it).
    InstrumentLookAndFeel();

    // Drawing: message thread, from the components' paint calls.
    void drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown) override;
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float startAngle,
                           float endAngle, juce::Slider& slider) override;
    int getSliderThumbRadius (juce::Slider& slider) override;

    // The key of a slider's component properties that makes the rotary value arc grow from the middle.
    static constexpr auto centredPropertyName = "Centered";

    // The two ends of the gradient of a tab that is not in front: a lighter, partly transparent tint
    // and a slightly darker shade of the tab's own colour.
    static juce::Colour tabGradientBright (juce::Colour background);
    static juce::Colour tabGradientDark (juce::Colour background);

private:
    JUCE_DECLARE_NON_COPYABLE (InstrumentLookAndFeel)
};

/*
 * Binds a slider to one parameter: a drag opens and closes a change gesture, user moves are
 * written inside that gesture, and polled values move the slider only while the user is not
 * holding it. Subclasses call setWorkingRange and finishConstruction from their constructors once
 * their formats are ready. With the text box off, the value shows in a bubble on hover and in the
 * built-in popup while dragging.
 */
#include "editor/ParameterSlider.h"

#include "editor/ParameterGesture.h"
#include "ui/InstrumentLookAndFeel.h"

namespace
{
constexpr int textBoxWidth = 70;
constexpr int textBoxHeight = 15;
constexpr int hoverPopupDelayMilliseconds = 2000;
constexpr int bubbleMilliseconds = 2000;
constexpr int bubbleFadeOutMilliseconds = 150;
}  // namespace

ParameterSlider::ParameterSlider (UIUpdateTimer& timer, juce::AudioProcessorParameter& parameter, float skewFactor, bool centred)
    : TimerUpdateableComponent (timer), boundParameter (parameter), skew (skewFactor)
{
    setName (parameter.getName (256));
    setSliderStyle (juce::Slider::Rotary);
    // A normalised default; subclasses that set a plain range replace it.
    setDoubleClickReturnValue (true, parameter.getValue());
    if (centred)
        getProperties().set (InstrumentLookAndFeel::centredPropertyName, juce::String());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ParameterSlider::~ParameterSlider()
{
    // A gesture left open by a drag that never stopped is closed here, so the host does not keep
    // it open.
    if (gestureOpen)
        boundParameter.endChangeGesture();
}

void ParameterSlider::setWorkingRange (double start, double end)
{
    // Interval 0 keeps the slider continuous; whole-number subclasses cut values on their own.
    setRange (start, end, 0.0);
    setSkewFactor (skew);
}

void ParameterSlider::finishConstruction (double shownValue)
{
    enableTextBox (false);
    setValue (shownValue, juce::dontSendNotification);
}

void ParameterSlider::enableTextBox (bool on)
{
    textBoxEnabled = on;
    if (on)
    {
        setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
        setPopupDisplayEnabled (false, false, nullptr);
        return;
    }
    setTextBoxStyle (juce::Slider::NoTextBox, false, textBoxWidth, textBoxHeight);
    // The popup shows while dragging and after two seconds of hovering.
    setPopupDisplayEnabled (true, true, nullptr, hoverPopupDelayMilliseconds);
}

void ParameterSlider::startedDragging()
{
    // The flag keeps a repeated start from opening a second gesture.
    if (! gestureOpen)
        boundParameter.beginChangeGesture();
    gestureOpen = true;
}

void ParameterSlider::stoppedDragging()
{
    if (gestureOpen)
        boundParameter.endChangeGesture();
    gestureOpen = false;
}

bool ParameterSlider::isUserOperating() const
{
    return gestureOpen || isMouseButtonDown();
}

void ParameterSlider::showPolledValue (double value)
{
    if (! isUserOperating())
        setValue (value, juce::dontSendNotification);
}

void ParameterSlider::writeFromUser (float normalisedValue)
{
    setParameterFromControl (boundParameter, normalisedValue, gestureOpen);
}

void ParameterSlider::mouseEnter (const juce::MouseEvent& event)
{
    juce::Slider::mouseEnter (event);
    if (textBoxEnabled)
        return;

    // Reset first, so at most one bubble exists; it is released on exit.
    valueBubble.reset();
    valueBubble = std::make_unique<juce::BubbleMessageComponent> (bubbleFadeOutMilliseconds);
    valueBubble->setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::grey);
    valueBubble->setAlwaysOnTop (true);
    valueBubble->addToDesktop (0);
    juce::AttributedString text;
    text.append (getTextFromValue (getValue()));
    text.setJustification (juce::Justification::centred);
    valueBubble->showAt (this, text, bubbleMilliseconds, true, false);
}

void ParameterSlider::mouseExit (const juce::MouseEvent& event)
{
    juce::Slider::mouseExit (event);
    if (! textBoxEnabled)
        valueBubble.reset();
}

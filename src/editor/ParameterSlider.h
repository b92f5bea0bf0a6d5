#pragma once

#include "editor/TimerUpdateableComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

// The base of the sliders bound to a parameter: a drag is one change gesture of the parameter, the
// update timer moves the slider to values set elsewhere unless the user is holding it, and the value
// shows in a text box or, without one, in a bubble on hover and while dragging.
// Subclasses choose the working range, write the parameter and format the value. Message thread only.
class ParameterSlider : public juce::Slider, public TimerUpdateableComponent
{
public:
    ParameterSlider (UIUpdateTimer& timer, juce::AudioProcessorParameter& parameter, float skew, bool centred);
    ~ParameterSlider() override;

    // On: an editable text box below the slider. Off: no text box; the value pops up while dragging
    // and on hover.
    void enableTextBox (bool on);
    bool isTextBoxEnabled() const { return textBoxEnabled; }

    void startedDragging() override;
    void stoppedDragging() override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    bool isShowingValueBubble() const { return valueBubble != nullptr; }

protected:
    // Range of the slider itself, continuous (no interval), with the caller's skew.
    void setWorkingRange (double start, double end);

    // True while a drag is in progress or a mouse button is down on the slider: polling then leaves
    // the slider alone, so automation of the same parameter does not pull it from under the mouse.
    bool isUserOperating() const;

    // Moves the slider to a value that polling found, without calling valueChanged: a later write-back
    // of that value could overwrite a newer one.
    void showPolledValue (double value);

    // Writes a normalised value for a user change, inside the drag's gesture when there is one.
    void writeFromUser (float normalisedValue);

    // The rest of construction that needs the subclass's range and formats: shows the parameter's
    // value and sets the text box off.
    void finishConstruction (double shownValue);

    juce::AudioProcessorParameter& boundParameter;

private:
    const float skew;
    bool textBoxEnabled = false;
    bool gestureOpen = false;
    std::unique_ptr<juce::BubbleMessageComponent> valueBubble;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class TimerUpdateableComponent;

// The one polling clock of an instrument page: every tick asks each registered control, in the order
// they registered, to read its parameter back. Controls register and deregister themselves; the clock
// must outlive them. Message thread only.
//
// The ticks ride on the vertical blank of the window the page is on, every other frame or so, and
// only while the page is showing: an idle editor then wakes the process no more often than JUCE's
// own repaint clock does, instead of adding a timer of its own.
class UIUpdateTimer
{
public:
    // About thirty updates a second.
    static constexpr int intervalMilliseconds = 33;

    UIUpdateTimer() = default;

    // Starts ticking with the display of the window that shows `page` (none while it is not on screen).
    void followDisplayOf (juce::Component& page);

    // Appends the control unless this very pointer is registered already.
    void registerComponent (TimerUpdateableComponent* component);

    // Removes the first entry equal to this pointer; the others keep their order.
    void deregisterComponent (TimerUpdateableComponent* component);

    // One poll of every registered control.
    void tick();

    const std::vector<TimerUpdateableComponent*>& getComponents() const { return components; }

private:
    void onVerticalBlank (const juce::Component& page);

    std::vector<TimerUpdateableComponent*> components;
    juce::VBlankAttachment verticalBlank;
    double lastTickMilliseconds = 0.0;

    JUCE_DECLARE_NON_COPYABLE (UIUpdateTimer)
};

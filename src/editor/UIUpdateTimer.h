#pragma once

#include <juce_events/juce_events.h>

#include <vector>

class TimerUpdateableComponent;

// The one polling timer of an instrument page: every tick asks each registered control, in the order
// they registered, to read its parameter back. Controls register and deregister themselves; the timer
// must outlive them. Message thread only.
class UIUpdateTimer : public juce::Timer
{
public:
    // About thirty updates a second.
    static constexpr int intervalMilliseconds = 33;

    UIUpdateTimer() = default;
    ~UIUpdateTimer() override { stopTimer(); }

    // Appends the control unless this very pointer is registered already.
    void registerComponent (TimerUpdateableComponent* component);

    // Removes the first entry equal to this pointer; the others keep their order.
    void deregisterComponent (TimerUpdateableComponent* component);

    void timerCallback() override;

    const std::vector<TimerUpdateableComponent*>& getComponents() const { return components; }

private:
    std::vector<TimerUpdateableComponent*> components;

    JUCE_DECLARE_NON_COPYABLE (UIUpdateTimer)
};

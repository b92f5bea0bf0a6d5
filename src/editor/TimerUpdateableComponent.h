#pragma once

class UIUpdateTimer;

// A control that reads its parameter back when the editor's update timer ticks, so that host
// automation, preset changes and the processor's own writes show without any cross-thread callback.
// It registers with the timer when constructed and leaves it when destroyed, so the timer never calls
// a control that is gone. Message thread only.
class TimerUpdateableComponent
{
public:
    explicit TimerUpdateableComponent (UIUpdateTimer& timer);
    virtual ~TimerUpdateableComponent();

    // Brings the displayed value in line with the parameter; changes nothing, and repaints nothing,
    // while they agree.
    virtual void updateComponent() {}

protected:
    UIUpdateTimer* const updateTimer;

private:
    TimerUpdateableComponent (const TimerUpdateableComponent&) = delete;
    TimerUpdateableComponent& operator= (const TimerUpdateableComponent&) = delete;
};

/*
 * Ties each control's lifetime to its registration with the update timer: the constructor
 * registers the control and the destructor deregisters it, through the pointer kept from
 * construction.
 */
#include "editor/TimerUpdateableComponent.h"

#include "editor/UIUpdateTimer.h"

TimerUpdateableComponent::TimerUpdateableComponent (UIUpdateTimer& timer) : updateTimer (&timer)
{
    updateTimer->registerComponent (this);
}

TimerUpdateableComponent::~TimerUpdateableComponent()
{
    updateTimer->deregisterComponent (this);
}

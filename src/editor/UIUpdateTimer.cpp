#include "editor/UIUpdateTimer.h"

#include "editor/TimerUpdateableComponent.h"

#include <algorithm>

void UIUpdateTimer::registerComponent (TimerUpdateableComponent* component)
{
    if (component == nullptr || std::find (components.begin(), components.end(), component) != components.end())
        return;
    components.push_back (component);
}

void UIUpdateTimer::deregisterComponent (TimerUpdateableComponent* component)
{
    auto found = std::find (components.begin(), components.end(), component);
    if (found != components.end())
        components.erase (found);
}

void UIUpdateTimer::timerCallback()
{
    for (auto* component : components)
        if (component != nullptr)
            component->updateComponent();
}

/*
 * Drives polling from the display's vertical blank. followDisplayOf attaches a callback to the
 * page, onVerticalBlank thins the frames down to about one per interval while the page is showing,
 * and tick calls updateComponent on each registered control in registration order. The page must
 * outlive the attachment, because the callback holds a reference to it.
 */
#include "editor/UIUpdateTimer.h"

#include "editor/TimerUpdateableComponent.h"

#include <algorithm>

void UIUpdateTimer::followDisplayOf (juce::Component& page)
{
    // Assigning replaces any earlier attachment, so only the latest page drives the ticks.
    verticalBlank = juce::VBlankAttachment (&page, [this, &page] { onVerticalBlank (page); });
}

void UIUpdateTimer::onVerticalBlank (const juce::Component& page)
{
    // A frame early rather than a frame late: at 60 frames a second this ticks every second frame.
    constexpr double earliestNextTick = intervalMilliseconds * 0.75;
    const auto now = juce::Time::getMillisecondCounterHiRes();
    // At 120 frames a second, about 8.3 ms apart, the 24.75 ms bound lets every third frame tick.
    // A hidden page skips the tick and leaves lastTickMilliseconds unchanged.
    if (now - lastTickMilliseconds < earliestNextTick || ! page.isShowing())
        return;
    lastTickMilliseconds = now;
    tick();
}

void UIUpdateTimer::registerComponent (TimerUpdateableComponent* component)
{
    // Null and duplicate pointers are ignored, so a control is updated at most once per tick.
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

void UIUpdateTimer::tick()
{
    for (auto* component : components)
        if (component != nullptr)
            component->updateComponent();
}

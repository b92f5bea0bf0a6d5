#pragma once

#include "common/PluginParameters.h"
#include "editor/UIUpdateTimer.h"
#include "support/ParameterHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace quorvane::test
{
// The plug-in's parameters and one update timer, as an instrument page has them.
struct ControlPage
{
    ControlPage() { createPluginParameters (host, parameters); }

    ParameterHost host;
    PluginParameters parameters;
    UIUpdateTimer timer;
};

// What a host sees of one parameter: gesture begins and ends and value notifications, in order.
class HostView : public juce::AudioProcessorParameter::Listener
{
public:
    explicit HostView (juce::AudioProcessorParameter& observed) : parameter (observed) { parameter.addListener (this); }
    ~HostView() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float value) override { events.push_back ("value " + juce::String (value, 4).toStdString()); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    std::vector<std::string> events;

private:
    juce::AudioProcessorParameter& parameter;
};

// Counts the repaints a component asks for, without a display: a component with a cached image tells
// that image about every repaint. The component owns the counter.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    static RepaintCounter& attachTo (juce::Component& component)
    {
        auto* counter = new RepaintCounter();
        component.setVisible (true);
        component.setCachedComponentImage (counter);
        counter->count = 0;
        return *counter;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return false;
    }
    void releaseResources() override {}

    int count = 0;
};

// Lets asynchronous callbacks (combo box selections, value listeners) run.
inline void runPendingMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

inline std::string valueEvent (float value)
{
    return "value " + juce::String (value, 4).toStdString();
}
}  // namespace quorvane::test

/*
 * Looks up parts of layouts by name: elements, a tab's draws and named look-and-feels within one
 * layout, and whole layouts in a collection that keeps one per name.
 */
#include "ui/UIConfiguration.h"

const UIElementConfiguration* UIConfiguration::getElementConfig (const juce::String& elementName) const
{
    // The first element with the name wins; later ones with the same name are never returned.
    for (auto& element : elements)
        if (element.name == elementName)
            return &element;
    return nullptr;
}

const UIElementConfiguration* UIConfiguration::getElementConfigIfVisible (const juce::String& elementName) const
{
    // An invisible element is skipped, so a later visible one with the same name can be returned.
    for (auto& element : elements)
        if (element.visible && element.name == elementName)
            return &element;
    return nullptr;
}

std::vector<UIDrawConfiguration> UIConfiguration::getDrawConfigsForTab (const juce::String& tabName) const
{
    std::vector<UIDrawConfiguration> selected;
    for (auto& draw : draws)
        if (draw.tab == tabName)
            selected.push_back (draw);
    return selected;
}

// The pointer stays owned by the layout; null for an unknown name.
InstrumentLookAndFeel* UIConfiguration::getLookAndFeel (const juce::String& lookAndFeelName) const
{
    const auto found = lookAndFeels.find (lookAndFeelName);
    return found != lookAndFeels.end() ? found->second.get() : nullptr;
}

bool UIConfigurations::add (std::unique_ptr<UIConfiguration> configuration)
{
    if (configuration == nullptr || configurations.count (configuration->name) != 0)
        return false;
    // The name is copied before the move because the pointer is empty afterwards.
    const auto layoutName = configuration->name;
    configurations.emplace (layoutName, std::move (configuration));
    return true;
}

UIConfiguration* UIConfigurations::getUIConfiguration (const juce::String& layoutName) const
{
    // Checked first because begin() of an empty map is end(); any unknown name falls back to the
    // first layout in iteration order.
    if (configurations.empty())
        return nullptr;
    const auto found = configurations.find (layoutName);
    return found != configurations.end() ? found->second.get() : configurations.begin()->second.get();
}

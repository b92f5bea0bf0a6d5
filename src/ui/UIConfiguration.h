#pragma once

#include "ui/InstrumentLookAndFeel.h"
#include "ui/UIDrawConfiguration.h"
#include "ui/UIElementConfiguration.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

// The row of instrument tabs of a layout. A non-empty name list makes the instrument panel create a
// tabbed area at x, y, w, h on the page background.
struct UITabsConfiguration
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool visible = false;  // stored, not used by the editor
    juce::StringArray names;
};

// One editor layout of an instrument: page size, background, controls, drawings, tabs and the
// look-and-feels it defines. Built once by the layout reader, then only read on the message thread.
class UIConfiguration
{
public:
    UIConfiguration() = default;

    // The first element (document order) with exactly this name, or null. Message thread.
    const UIElementConfiguration* getElementConfig (const juce::String& elementName) const;

    // The first visible element with exactly this name, or null; invisible namesakes are skipped.
    // Message thread.
    const UIElementConfiguration* getElementConfigIfVisible (const juce::String& elementName) const;

    // Copies of the draws that name this tab, in document order; an empty tab selects the draws of
    // the page background. Message thread.
    std::vector<UIDrawConfiguration> getDrawConfigsForTab (const juce::String& tabName) const;

    // The look-and-feel stored under this name, or null. Message thread.
    InstrumentLookAndFeel* getLookAndFeel (const juce::String& lookAndFeelName) const;

    std::vector<UIElementConfiguration> elements;
    std::vector<UIDrawConfiguration> draws;
    juce::String name;
    juce::String background;
    int width = 640;
    int height = 480;
    bool showBackground = false;
    bool showReloadPatchesButton = false;
    bool showReloadUIButton = false;
    UITabsConfiguration tabs;
    std::map<juce::String, std::unique_ptr<InstrumentLookAndFeel>> lookAndFeels;

private:
    JUCE_DECLARE_NON_COPYABLE (UIConfiguration)
};

// The layouts of the loaded instrument by name, ordered by character comparison of the names. Owned by
// the DataContainer; destroying the set destroys every layout and look-and-feel in it.
class UIConfigurations
{
public:
    UIConfigurations() = default;

    // Stores the layout under its name unless a layout of that name is already there; a duplicate is
    // released and false returned. Loading thread, before the set is published.
    bool add (std::unique_ptr<UIConfiguration> configuration);

    // The layout stored under this name; else the first layout by name; null for an empty set.
    // Message thread.
    UIConfiguration* getUIConfiguration (const juce::String& layoutName) const;

    // Number of layouts. Any thread that may read the set.
    size_t size() const { return configurations.size(); }

    const std::map<juce::String, std::unique_ptr<UIConfiguration>>& getAll() const { return configurations; }

private:
    std::map<juce::String, std::unique_ptr<UIConfiguration>> configurations;

    JUCE_DECLARE_NON_COPYABLE (UIConfigurations)
};

#pragma once

#include "ui/UIDrawConfiguration.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// A page background: the layout's image with the layout's vector drawings painted over it in order.
// It keeps its own copy of the drawings, so a changed layout shows only once it is set again.
// Message thread only.
class DrawableImageComponent : public juce::ImageComponent
{
public:
    DrawableImageComponent() = default;

    // Replaces the drawings by a copy; shows from the next paint (no repaint is asked for).
    void setDrawConfigs (const std::vector<UIDrawConfiguration>& drawConfigs);
    const std::vector<UIDrawConfiguration>& getDrawConfigs() const { return draws; }

    void paint (juce::Graphics& g) override;

    // Paints one drawing; public so that other surfaces can paint layout drawings the same way.
    static void paintDraw (juce::Graphics& g, const UIDrawConfiguration& draw, juce::Rectangle<int> componentBounds);

private:
    std::vector<UIDrawConfiguration> draws;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawableImageComponent)
};

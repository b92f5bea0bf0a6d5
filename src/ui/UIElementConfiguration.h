#pragma once

#include <juce_core/juce_core.h>

// Placement and styling of one named control of a layout. -1 marks a coordinate or size that the
// layout document did not give.
struct UIElementConfiguration
{
    juce::String name;
    juce::String lookAndFeel;
    int x = -1;
    int y = -1;
    int w = -1;
    int h = -1;
    int sizeX = -1;  // with sizeY, replaces the size of on-screen keyboards and combo boxes
    int sizeY = -1;
    juce::String param;  // caption of buttons
    bool visible = false;
    bool showTextBox = false;
    juce::String tab;  // the instrument tab the control lives on; empty: the page background
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small pictures of the pattern page's image buttons, drawn by code at 20 x 20 pixels: white
// symbols on a transparent ground (the record button's dot is red). Toggle buttons have a second picture for their "on" state.
// Message thread only.
class PatternButtonImages
{
public:
    enum class Symbol
    {
        add,
        remove,
        copy,
        paste,
        importFile,
        exportFile,
        up,
        down,
        play,
        swapBars,
        bars,
        midi,
        record,
        addTrack,
        deleteTrack,
        zoomInHorizontally,
        zoomOutHorizontally,
        zoomInVertically,
        zoomOutVertically
    };

    static juce::Image draw (Symbol symbol, bool on = false);

    // Gives an image button its picture(s); toggles show the "on" picture while their state is on.
    static void apply (juce::ImageButton& button, Symbol symbol, bool isToggle = false);
};

#pragma once

#include <juce_graphics/juce_graphics.h>

// One drawing instruction painted over a layout's background image.
struct UIDrawConfiguration
{
    enum class Kind
    {
        none,
        fill,
        fillRect,
        fillRoundRect,
        rect,
        roundRect,
        fillEllipse,
        ellipse,
        line,
        bevLine,
        dashLine,
        text
    };

    enum class Fill
    {
        none,  // no brush: fills with whatever the previous instruction left in the context
        solid,
        gradient,
        hGradient,
        vGradient,
        rGradient
    };

    Kind kind = Kind::none;
    Fill fill = Fill::solid;
    juce::String text;
    int x = -1;
    int y = -1;
    int w = -1;
    int h = -1;
    int xTo = -1;
    int yTo = -1;
    int gx = -1;
    int gy = -1;
    int gxTo = -1;
    int gyTo = -1;
    float thickness = 1.0f;
    float cornerSize = 5.0f;
    int drawPx = 5;
    int skipPx = 5;
    float fontSize = 15.0f;
    juce::Colour colour { 0xffffffff };
    juce::Colour colourTo { 0xffffffff };
    juce::String tab;
};

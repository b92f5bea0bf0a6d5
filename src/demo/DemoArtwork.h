#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The icon and background images of the demo instruments, drawn here so that the bins carry no
// picture files from elsewhere.
class DemoArtwork
{
public:
    static constexpr int iconSize = 64;
    static constexpr int backgroundWidth = 640;
    static constexpr int backgroundHeight = 400;

    // Any thread. A round badge in the given colour on a transparent square.
    static juce::Image icon (juce::Colour colour);

    // Any thread. A vertical gradient from top to bottom colour with a few soft circles.
    static juce::Image background (juce::Colour top, juce::Colour bottom);
};

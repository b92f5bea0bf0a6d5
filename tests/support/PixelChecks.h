#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace quorvane::test
{
// Paints a component and its children into a new image over a known background, as the screen would
// show it, without a display.
inline juce::Image paintComponent (juce::Component& component, juce::Colour background = juce::Colours::black)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (background);
    component.paintEntireComponent (g, false);
    return image;
}

// True when every channel differs by at most tolerance.
inline bool coloursNear (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2)
{
    const auto actual = image.getPixelAt (x, y);
    if (coloursNear (actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true);
}

// Checks that a rectangle of one colour was painted exactly there: every pixel wholly inside it has
// the colour and no pixel wholly outside it, within a margin of two pixels, has.
inline void expectPaintedRectangle (const juce::Image& image, juce::Rectangle<float> rectangle, juce::Colour colour)
{
    const int left = (int) std::floor (rectangle.getX()) - 2;
    const int right = (int) std::ceil (rectangle.getRight()) + 2;
    const int top = (int) std::floor (rectangle.getY()) - 2;
    const int bottom = (int) std::ceil (rectangle.getBottom()) + 2;
    int inside = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            const juce::Rectangle<float> pixel ((float) x, (float) y, 1.0f, 1.0f);
            if (rectangle.contains (pixel))
            {
                ++inside;
                EXPECT_TRUE (pixelIs (image, x, y, colour)) << "inside " << rectangle.toString();
            }
            else if (! rectangle.intersects (pixel))
            {
                EXPECT_FALSE (coloursNear (image.getPixelAt (x, y), colour, 8))
                    << "pixel (" << x << ", " << y << ") outside " << rectangle.toString() << " has its colour";
            }
        }
    EXPECT_GT (inside, 0) << "no whole pixel inside " << rectangle.toString();
}
}  // namespace quorvane::test

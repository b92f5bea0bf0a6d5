#include "DemoArtwork.h"

#include <cmath>

// The images are computed pixel by pixel rather than drawn through juce::Graphics: a graphics context
// brings up the font caches, process-wide singletons that a command-line tool or a test has no use for.
namespace
{
struct Circle
{
    float x, y, radius;
};

// Coverage of a pixel by a circle, with a one-pixel soft edge.
float coverage (const Circle& circle, int x, int y)
{
    const float distance = std::hypot ((float) x + 0.5f - circle.x, (float) y + 0.5f - circle.y);
    return juce::jlimit (0.0f, 1.0f, circle.radius - distance + 0.5f);
}
}  // namespace

juce::Image DemoArtwork::icon (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, iconSize, iconSize, true);
    const float centre = iconSize * 0.5f;
    const Circle badge { centre, centre, centre - 2.0f };
    const Circle ringOuter { centre, centre, centre - 6.0f };
    const Circle ringInner { centre, centre, centre - 9.0f };
    const Circle dot { centre, centre, iconSize * 0.15f };
    const auto light = colour.brighter (0.8f);

    for (int y = 0; y < iconSize; ++y)
        for (int x = 0; x < iconSize; ++x)
        {
            const float ring = juce::jmax (0.0f, coverage (ringOuter, x, y) - coverage (ringInner, x, y));
            const float highlight = juce::jmax (ring, coverage (dot, x, y));
            const auto pixel = colour.interpolatedWith (light, highlight);
            image.setPixelAt (x, y, pixel.withAlpha (coverage (badge, x, y)));
        }
    return image;
}

juce::Image DemoArtwork::background (juce::Colour top, juce::Colour bottom)
{
    juce::Image image (juce::Image::RGB, backgroundWidth, backgroundHeight, true);
    std::vector<Circle> circles;
    for (int i = 0; i < 5; ++i)
    {
        const float radius = 30.0f + 15.0f * (float) i;
        circles.push_back ({ 40.0f + 120.0f * (float) i + radius, 60.0f + 20.0f * (float) (i % 2) + radius, radius });
    }

    for (int y = 0; y < backgroundHeight; ++y)
    {
        const auto row = top.interpolatedWith (bottom, (float) y / (float) (backgroundHeight - 1));
        for (int x = 0; x < backgroundWidth; ++x)
        {
            auto pixel = row;
            for (size_t i = 0; i < circles.size(); ++i)
                pixel = pixel.interpolatedWith (juce::Colours::white, (0.04f + 0.02f * (float) i) * coverage (circles[i], x, y));
            image.setPixelAt (x, y, pixel);
        }
    }
    return image;
}

#include "DemoArtwork.h"

juce::Image DemoArtwork::icon (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, iconSize, iconSize, true);
    juce::Graphics g (image);
    g.setColour (colour);
    g.fillEllipse (2.0f, 2.0f, iconSize - 4.0f, iconSize - 4.0f);
    g.setColour (colour.brighter (0.8f));
    g.drawEllipse (6.0f, 6.0f, iconSize - 12.0f, iconSize - 12.0f, 3.0f);
    g.fillEllipse (iconSize * 0.35f, iconSize * 0.35f, iconSize * 0.3f, iconSize * 0.3f);
    return image;
}

juce::Image DemoArtwork::background (juce::Colour top, juce::Colour bottom)
{
    juce::Image image (juce::Image::RGB, backgroundWidth, backgroundHeight, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float) backgroundHeight, false));
    g.fillAll();
    for (int i = 0; i < 5; ++i)
    {
        g.setColour (juce::Colours::white.withAlpha (0.04f + 0.02f * (float) i));
        const float size = 60.0f + 30.0f * (float) i;
        g.fillEllipse (40.0f + 120.0f * (float) i, 60.0f + 20.0f * (float) (i % 2), size, size);
    }
    return image;
}

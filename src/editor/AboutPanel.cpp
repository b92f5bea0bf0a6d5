/*
 * Assembles a fixed 640 by 480 About page. A 300-pixel picture painted in code comes first, then
 * the version label, the notice and a link stacked below it, each centred horizontally on the
 * panel. The picture is drawn once in the constructor's initialiser and kept as a member, which
 * the picture view then shows.
 */
#include "AboutPanel.h"

#include <cmath>

namespace
{
constexpr int pictureSize = 300;

void centreAt (juce::Component& component, int y, int w, int h)
{
    // Centres by the panel's fixed width, not by the parent's bounds: a 300-pixel picture starts
    // at x 170.
    component.setBounds (AboutPanel::width / 2 - w / 2, y, w, h);
}
}  // namespace

AboutPanel::AboutPanel()
    : picture (drawPicture (pictureSize)),
      link ("Visit the Glimmerack website", juce::URL ("https://glimmerack.example"))
{
    pictureView.setImage (picture);
    centreAt (pictureView, 20, pictureSize, pictureSize);
    addAndMakeVisible (pictureView);

    const juce::Font versionFont (15.0f);
    versionLabel.setFont (versionFont);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setText (versionText(), juce::dontSendNotification);
    // The label is made exactly as wide as the version text measures in its font, rounded up so
    // the last glyph is not cut off.
    centreAt (versionLabel, 310, (int) std::ceil (versionFont.getStringWidthFloat (versionText())), 20);
    addAndMakeVisible (versionLabel);

    noticeLabel.setJustificationType (juce::Justification::centred);
    noticeLabel.setText ("(c) Glimmerack. All rights reserved.", juce::dontSendNotification);
    centreAt (noticeLabel, 328, 250, 20);
    addAndMakeVisible (noticeLabel);

    centreAt (link, 360, 250, 25);
    addAndMakeVisible (link);

    setSize (width, height);
}

juce::String AboutPanel::versionText()
{
    // The build date and time are fixed by the compiler when this file is compiled.
    return juce::String (QUORVANE_VERSION_STRING) + "  " + __DATE__ + " " + __TIME__;
}

juce::Image AboutPanel::drawPicture (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, (float) size, (float) size);
    const auto centre = bounds.getCentre();

    // A radial gradient runs from a point a little above the centre out to the bottom-left corner.
    // It fills a circle inset by four pixels.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1d2b53), centre.x, centre.y * 0.8f, juce::Colour (0xff07070d),
                                             0.0f, (float) size, true));
    g.fillEllipse (bounds.reduced (4.0f));

    // Rings of a sound spreading out, brighter towards the middle.
    for (int ring = 0; ring < 6; ++ring)
    {
        // Ring radii run from 0.12 to 0.42 of the size in steps of 0.06, and alpha falls from 0.85
        // to 0.25. The outermost ring therefore spans 84% of the picture.
        const float radius = (float) size * (0.12f + 0.06f * (float) ring);
        g.setColour (juce::Colour (0xff4fd1c5).withAlpha (0.85f - 0.12f * (float) ring));
        g.drawEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre), 2.0f);
    }

    // One decaying wave across the middle.
    juce::Path wave;
    const float left = (float) size * 0.12f;
    const float span = (float) size * 0.76f;
    for (int i = 0; i <= 200; ++i)
    {
        // The wave has 201 points from t 0 to 1. sin (18 t) gives nearly three cycles, and exp (-3
        // t) shrinks the swing from 0.14 of the size to about 5% of that at the right end. The
        // wave runs from 12% to 88% of the width.
        const float t = (float) i / 200.0f;
        const float y = centre.y + std::sin (t * 18.0f) * std::exp (-3.0f * t) * (float) size * 0.14f;
        if (i == 0)
            wave.startNewSubPath (left, y);
        else
            wave.lineTo (left + t * span, y);
    }
    g.setColour (juce::Colour (0xfff6ad55));
    g.strokePath (wave, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ((float) size * 0.11f, juce::Font::bold));
    // The name sits in a band from 68% to 82% of the height, below the wave.
    g.drawText ("Quorvane", bounds.withTrimmedTop ((float) size * 0.68f).withHeight ((float) size * 0.14f),
                juce::Justification::centred);
    return image;
}

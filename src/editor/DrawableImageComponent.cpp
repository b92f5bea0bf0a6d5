#include "editor/DrawableImageComponent.h"

namespace
{
using Kind = UIDrawConfiguration::Kind;
using Fill = UIDrawConfiguration::Fill;

juce::Rectangle<int> rectOf (const UIDrawConfiguration& draw)
{
    return { draw.x, draw.y, draw.w, draw.h };
}

// Components scaled for a bevel: the dark edge keeps 5/8 of each colour, the light edge moves 3/8 of
// the way to white.
juce::Colour bevelDark (juce::Colour colour)
{
    const auto scale = [] (juce::uint8 c) { return (juce::uint8) (c * 0.625); };
    return juce::Colour (scale (colour.getRed()), scale (colour.getGreen()), scale (colour.getBlue()), colour.getAlpha());
}

juce::Colour bevelLight (juce::Colour colour)
{
    const auto scale = [] (juce::uint8 c) { return (juce::uint8) (255 - (255 - c) * 0.625); };
    return juce::Colour (scale (colour.getRed()), scale (colour.getGreen()), scale (colour.getBlue()), colour.getAlpha());
}

// A raised bar from (x, y) to (xTo, yTo): dark shadow, light edge, light right edge, then the face.
void paintBevelledLine (juce::Graphics& g, const UIDrawConfiguration& d)
{
    g.setColour (bevelDark (d.colour));
    g.fillRect (d.x - 1, d.y - 1, d.xTo - d.x + 3, d.yTo - d.y + 3);
    g.setColour (bevelLight (d.colour));
    g.fillRect (d.x, d.y, d.xTo - d.x + 2, d.yTo - d.y + 2);
    g.fillRect (d.xTo + 1, d.y, 1, d.yTo - d.y + 2);
    g.setColour (d.colour);
    g.fillRect (d.x, d.y, d.xTo - d.x + 1, d.yTo - d.y + 1);
}

// Chooses the brush of a filled rectangle. Fill kind none chooses nothing: the rectangle takes
// whatever the previous drawing left in the context.
void chooseBrush (juce::Graphics& g, const UIDrawConfiguration& d)
{
    juce::Point<float> from, to;
    bool radial = false;
    switch (d.fill)
    {
        case Fill::none: return;
        case Fill::solid: g.setColour (d.colour); return;
        case Fill::gradient:
            from = { (float) d.gx, (float) d.gy };
            to = { (float) d.gxTo, (float) d.gyTo };
            break;
        case Fill::hGradient:
            from = { (float) d.gx, 0.0f };
            to = { (float) d.gxTo, 0.0f };
            break;
        case Fill::vGradient:
            from = { 0.0f, (float) d.gy };
            to = { 0.0f, (float) d.gyTo };
            break;
        case Fill::rGradient:
            from = { (float) d.gx, (float) d.gy };
            to = { (float) d.gxTo, (float) d.gyTo };
            radial = true;
            break;
    }
    // A gradient without length has no direction (JUCE would divide by zero); it paints its first colour.
    if (from == to)
    {
        g.setColour (d.colour);
        return;
    }
    g.setGradientFill (juce::ColourGradient (d.colour, from, d.colourTo, to, radial));
}

// A dashed line; a layout with no dash length draws nothing and one with no gap draws a solid line,
// where JUCE's dashing would never end.
void paintDashedLine (juce::Graphics& g, const UIDrawConfiguration& d)
{
    const juce::Line<float> line ((float) d.x, (float) d.y, (float) d.xTo, (float) d.yTo);
    if (d.drawPx <= 0)
        return;
    if (d.skipPx <= 0)
    {
        g.drawLine (line, d.thickness);
        return;
    }
    const float dashes[] = { (float) d.drawPx, (float) d.skipPx };
    g.drawDashedLine (line, dashes, 2, d.thickness);
}
}  // namespace

void DrawableImageComponent::setDrawConfigs (const std::vector<UIDrawConfiguration>& drawConfigs)
{
    if (&drawConfigs != &draws)
        draws = drawConfigs;
}

void DrawableImageComponent::paint (juce::Graphics& g)
{
    juce::ImageComponent::paint (g);
    for (const auto& draw : draws)
        paintDraw (g, draw, getLocalBounds());
}

void DrawableImageComponent::paintDraw (juce::Graphics& g, const UIDrawConfiguration& d, juce::Rectangle<int> componentBounds)
{
    switch (d.kind)
    {
        case Kind::none: return;
        case Kind::fill:
            g.setColour (d.colour);
            g.fillRect (componentBounds);
            return;
        case Kind::fillRect:
            chooseBrush (g, d);
            g.fillRect (rectOf (d));
            return;
        case Kind::fillRoundRect:
            g.setColour (d.colour);
            g.fillRoundedRectangle (rectOf (d).toFloat(), d.cornerSize);
            return;
        case Kind::rect:
            g.setColour (d.colour);
            g.drawRect (rectOf (d).toFloat(), d.thickness);
            return;
        case Kind::roundRect:
            g.setColour (d.colour);
            g.drawRoundedRectangle (rectOf (d).toFloat(), d.cornerSize, d.thickness);
            return;
        case Kind::fillEllipse:
            g.setColour (d.colour);
            g.fillEllipse (rectOf (d).toFloat());
            return;
        case Kind::ellipse:
            g.setColour (d.colour);
            g.drawEllipse (rectOf (d).toFloat(), d.thickness);
            return;
        case Kind::line:
            g.setColour (d.colour);
            g.drawLine ((float) d.x, (float) d.y, (float) d.xTo, (float) d.yTo, d.thickness);
            return;
        case Kind::bevLine: paintBevelledLine (g, d); return;
        case Kind::dashLine:
            g.setColour (d.colour);
            paintDashedLine (g, d);
            return;
        case Kind::text:
            g.setColour (d.colour);
            g.setFont (d.fontSize);
            g.drawText (d.text, rectOf (d), juce::Justification::centredLeft, true);
            return;
    }
}

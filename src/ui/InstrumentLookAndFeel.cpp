/*
 * Draws instrument controls on top of JUCE's V4 look. The constructor sets the midnight scheme and
 * then the slider, tab and combo box colours. The drawing overrides read those colours back
 * through each component's findColour, so a colour set on the component or a parent still wins.
 * Linear sliders get a rounded track, a value track, a rectangular thumb and, for two- and
 * three-value styles, pointers. Rotary sliders get a background arc, a value arc and a pointer
 * bar. Tab buttons fill with a gradient derived from their own colour and rotate their text on
 * side bars.
 */
#include "ui/InstrumentLookAndFeel.h"

InstrumentLookAndFeel::InstrumentLookAndFeel()
{
    // The scheme must come first: applying it assigns every component colour, so the colours set
    // below would otherwise be replaced by the scheme's own.
    setColourScheme (getMidnightColourScheme());

    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffd5703a));
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff6c391d));
    setColour (juce::Slider::thumbColourId, juce::Colour (0xffefcab6));
    setColour (juce::Slider::backgroundColourId, juce::Colour (0xff6c391d));
    setColour (juce::Slider::trackColourId, juce::Colour (0xffd5703a));
    setColour (juce::TabbedComponent::backgroundColourId, juce::Colour (0x00ffffff));
    setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0x40404040));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::ComboBox::textColourId, juce::Colours::lightgrey);
    setColour (juce::ComboBox::arrowColourId, juce::Colours::lightgrey);

    // Fonts created without a typeface name then resolve to editorTypefaceName.
    setDefaultSansSerifTypefaceName (editorTypefaceName);
}

// Half the slider's thickness across its track, capped at 10 and truncated: a horizontal slider 15
// high gives 7, one 30 high gives 10.
int InstrumentLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    constexpr int maxThumbRadius = 10;
    const auto across = slider.isHorizontal() ? slider.getHeight() : slider.getWidth();
    return juce::jmin (maxThumbRadius, static_cast<int> ((float) across * 0.5f));
}

void InstrumentLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                              juce::Slider& slider)
{
    // Bar styles fill an area instead of drawing a track, so the V4 drawing is kept for them.
    if (slider.isBar())
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const bool horizontal = slider.isHorizontal();
    const bool isTwoVal = style == juce::Slider::TwoValueVertical || style == juce::Slider::TwoValueHorizontal;
    const bool isThreeVal = style == juce::Slider::ThreeValueVertical || style == juce::Slider::ThreeValueHorizontal;
    // A quarter of the thickness, at most 6: a horizontal slider 16 high gets a 4-pixel track, one
    // 40 high gets 6.
    const auto trackWidth = juce::jmin (6.0f, horizontal ? (float) height * 0.25f : (float) width * 0.25f);
    const juce::PathStrokeType trackStroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // Horizontal tracks run left to right along the middle; vertical tracks run from the bottom
    // up, so larger values sit higher.
    const juce::Point<float> startPoint (horizontal ? (float) x : (float) x + (float) width * 0.5f,
                                         horizontal ? (float) y + (float) height * 0.5f : (float) (height + y));
    const juce::Point<float> endPoint (horizontal ? (float) (width + x) : startPoint.x, horizontal ? startPoint.y : (float) y);

    juce::Path backgroundTrack;
    backgroundTrack.startNewSubPath (startPoint);
    backgroundTrack.lineTo (endPoint);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.strokePath (backgroundTrack, trackStroke);

    juce::Point<float> minPoint = startPoint;
    juce::Point<float> maxPoint;
    juce::Point<float> thumbPoint;
    if (isTwoVal || isThreeVal)
    {
        // Two- and three-value sliders place their points as the V4 look does.
        minPoint = { horizontal ? minSliderPos : (float) width * 0.5f, horizontal ? (float) height * 0.5f : minSliderPos };
        thumbPoint = { horizontal ? sliderPos : (float) width * 0.5f, horizontal ? (float) height * 0.5f : sliderPos };
        maxPoint = { horizontal ? maxSliderPos : (float) width * 0.5f, horizontal ? (float) height * 0.5f : maxSliderPos };
    }
    else
    {
        // With a single value, the value track runs from the start of the track to the current
        // position, and the thumb sits at its end.
        maxPoint = { horizontal ? sliderPos : (float) x + (float) width * 0.5f, horizontal ? (float) y + (float) height * 0.5f : sliderPos };
        thumbPoint = maxPoint;
    }

    juce::Path valueTrack;
    valueTrack.startNewSubPath (minPoint);
    // A three-value slider fills only from the minimum to the middle thumb; a two-value slider
    // fills from minimum to maximum.
    valueTrack.lineTo (isThreeVal ? thumbPoint : maxPoint);
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.strokePath (valueTrack, trackStroke);

    // Two-value sliders have no middle thumb and are marked by their pointers alone.
    if (! isTwoVal)
    {
        // A rectangular thumb, twice as tall as it is wide.
        const int radius = getSliderThumbRadius (slider);
        g.setColour (slider.findColour (juce::Slider::thumbColourId));
        // The width uses integer division: radius 10 gives a 5 by 10 thumb, radius 7 a 3 by 7 one.
        g.fillRect (juce::Rectangle<float> ((float) (radius / 2), (float) radius).withCentre (thumbPoint));
    }

    if (isTwoVal || isThreeVal)
    {
        // The smaller of the track width and 40% of the thickness, used to shift the minimum
        // pointer along the track and the maximum pointer on vertical sliders.
        const auto sr = juce::jmin (trackWidth, (horizontal ? (float) height : (float) width) * 0.4f);
        const auto pointerColour = slider.findColour (juce::Slider::thumbColourId);
        if (horizontal)
        {
            // Each pointer is twice the track width across. On a horizontal slider the minimum
            // pointer sits above the centre line (clamped at 0) and the maximum pointer below it
            // (clamped to the bottom edge). For example, with y 0, height 20 and track width 5,
            // the minimum pointer starts at y 0 and the maximum at y 10, meeting at the centre.
            drawPointer (g, minSliderPos - sr, juce::jmax (0.0f, (float) y + (float) height * 0.5f - trackWidth * 2.0f),
                         trackWidth * 2.0f, pointerColour, 2);
            drawPointer (g, maxSliderPos - trackWidth,
                         juce::jmin ((float) (y + height) - trackWidth * 2.0f, (float) y + (float) height * 0.5f),
                         trackWidth * 2.0f, pointerColour, 4);
        }
        else
        {
            // Vertical sliders put the minimum pointer left of the centre line and the maximum
            // pointer right of it, clamped the same way; the last argument turns each pointer to
            // face the track.
            drawPointer (g, juce::jmax (0.0f, (float) x + (float) width * 0.5f - trackWidth * 2.0f), minSliderPos - trackWidth,
                         trackWidth * 2.0f, pointerColour, 1);
            drawPointer (g, juce::jmin ((float) (x + width) - trackWidth * 2.0f, (float) x + (float) width * 0.5f),
                         maxSliderPos - sr, trackWidth * 2.0f, pointerColour, 3);
        }
    }
}

void InstrumentLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float startAngle, float endAngle, juce::Slider& slider)
{
    // The bounds lose 3 pixels per side, and the arc radius is pulled in by half the stroke so the
    // stroke stays inside. For a 60 by 60 slider: bounds 54, radius 27, line width 8, arc radius
    // 23, outer stroke edge at 27.
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (3.0f);
    const auto radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    const auto lineWidth = juce::jmin (8.0f, radius / 2.0f);
    const auto arcRadius = radius - lineWidth / 2.0f;
    const auto centre = bounds.getCentre();
    const juce::PathStrokeType arcStroke (lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    juce::Path backgroundArc;
    backgroundArc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, startAngle, endAngle, true);
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    g.strokePath (backgroundArc, arcStroke);

    // sliderPos is the value's proportion of the range, so the angle moves linearly from
    // startAngle to endAngle.
    const auto valueAngle = startAngle + sliderPos * (endAngle - startAngle);
    // A disabled slider shows only the background arc and the pointer.
    if (slider.isEnabled())
    {
        // Centred parameters (pan, tune) grow their arc from the top to either side.
        const bool centred = slider.getProperties().contains (centredPropertyName);
        // For a value below the middle, valueAngle is smaller than arcStart and the arc runs back
        // toward the start. With angles 1.2π and 2.8π the middle is 2π, straight up.
        const auto arcStart = centred ? (startAngle + endAngle) / 2.0f : startAngle;
        juce::Path valueArc;
        valueArc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, arcStart, valueAngle, true);
        g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
        g.strokePath (valueArc, arcStroke);
    }

    // The pointer: a thin bar from a quarter of the radius to near the rim, outlined.
    const auto direction = juce::Point<float> (std::sin (valueAngle), -std::cos (valueAngle));
    juce::Path pointer;
    pointer.addLineSegment ({ centre + direction * (0.25f * radius), centre + direction * (0.95f * radius) }, 1.0f);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.strokePath (pointer, juce::PathStrokeType (lineWidth / 6.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Colour InstrumentLookAndFeel::tabGradientBright (juce::Colour background)
{
    // Each channel keeps two thirds of its distance from white, so a channel of 60 becomes 255 -
    // 195 * 2 / 3 = 125; the alpha is replaced by a fixed one.
    const auto lighter = [] (juce::uint8 c) { return (juce::uint8) (255 - (255 - c) * 2 / 3); };
    return juce::Colour (lighter (background.getRed()), lighter (background.getGreen()), lighter (background.getBlue()),
                         (juce::uint8) 0x99);
}

juce::Colour InstrumentLookAndFeel::tabGradientDark (juce::Colour background)
{
    // Each channel is scaled by 10/11 in integer arithmetic, so 220 becomes 200; the alpha is
    // kept.
    const auto darker = [] (juce::uint8 c) { return (juce::uint8) (c * 10 / 11); };
    return juce::Colour (darker (background.getRed()), darker (background.getGreen()), darker (background.getBlue()),
                         background.getAlpha());
}

void InstrumentLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    using Bar = juce::TabbedButtonBar;
    const auto activeArea = button.getActiveArea();
    const auto orientation = button.getTabbedButtonBar().getOrientation();
    const auto background = button.getTabBackgroundColour();

    if (button.getToggleState())
    {
        g.setColour (background);
    }
    else
    {
        juce::Point<int> from, to;
        // The gradient runs from the bright tint at the tab's outer edge to the dark shade at the
        // edge facing the content.
        switch (orientation)
        {
            case Bar::TabsAtBottom:
                from = activeArea.getBottomLeft();
                to = activeArea.getTopLeft();
                break;
            case Bar::TabsAtLeft:
                from = activeArea.getTopLeft();
                to = activeArea.getTopRight();
                break;
            case Bar::TabsAtRight:
                from = activeArea.getTopRight();
                to = activeArea.getTopLeft();
                break;
            case Bar::TabsAtTop:
            default:
                from = activeArea.getTopLeft();
                to = activeArea.getBottomLeft();
                break;
        }
        g.setGradientFill (juce::ColourGradient (tabGradientBright (background), from.toFloat(), tabGradientDark (background),
                                                 to.toFloat(), false));
    }
    g.fillRect (activeArea);

    // Outline on every side but the one that touches the content.
    g.setColour (button.findColour (Bar::tabOutlineColourId));
    // Each removal shrinks strips, so the side strips start below the top strip and every corner
    // pixel is filled once.
    auto strips = activeArea;
    if (orientation != Bar::TabsAtBottom)
        g.fillRect (strips.removeFromTop (1));
    if (orientation != Bar::TabsAtTop)
        g.fillRect (strips.removeFromBottom (1));
    if (orientation != Bar::TabsAtRight)
        g.fillRect (strips.removeFromLeft (1));
    if (orientation != Bar::TabsAtLeft)
        g.fillRect (strips.removeFromRight (1));

    // Enabled tabs are opaque while hovered or pressed and at 204 otherwise; disabled tabs drop to
    // 76. The default text is black on bright tabs and white on dark ones.
    const juce::uint8 alpha = button.isEnabled() ? ((isMouseOver || isMouseDown) ? 255 : 204) : 76;
    auto textColour = (background.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white).withAlpha (alpha);
    if (auto* bar = button.findParentComponentOfClass<Bar>())
    {
        const auto colourId = button.isFrontTab() ? Bar::frontTextColourId : Bar::tabTextColourId;
        // A text colour specified on the bar wins over one specified on this look-and-feel. Either
        // replaces the computed colour entirely, including its alpha.
        if (bar->isColourSpecified (colourId))
            textColour = bar->findColour (colourId);
        else if (isColourSpecified (colourId))
            textColour = findColour (colourId);
    }

    const auto area = button.getTextArea().toFloat();
    auto length = area.getWidth();
    auto depth = area.getHeight();
    // On a vertical bar the text runs along the tab's height, so the layout is built in unrotated
    // space with length and depth swapped.
    if (button.getTabbedButtonBar().isVertical())
        std::swap (length, depth);

    juce::TextLayout textLayout;
    createTabTextLayout (button, length, depth, textColour, textLayout);

    juce::AffineTransform transform;
    switch (orientation)
    {
        // Left tabs turn the text a quarter turn anticlockwise, reading upward from the area's
        // bottom-left corner. Right tabs turn it clockwise from the top-right corner. Either way
        // the length-by-depth layout rectangle lands on the text area.
        case Bar::TabsAtLeft: transform = transform.rotated (-juce::MathConstants<float>::halfPi).translated (area.getX(), area.getBottom()); break;
        case Bar::TabsAtRight: transform = transform.rotated (juce::MathConstants<float>::halfPi).translated (area.getRight(), area.getY()); break;
        case Bar::TabsAtTop:
        case Bar::TabsAtBottom:
        default: transform = transform.translated (area.getX(), area.getY()); break;
    }
    g.addTransform (transform);
    textLayout.draw (g, juce::Rectangle<float> (length, depth));
}

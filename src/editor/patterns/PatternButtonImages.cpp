/*
 * Draws each button symbol of the pattern page with juce::Graphics into a square ARGB image of
 * UIControlsFactory::smallControlSize pixels, and hands the pictures to image buttons. draw
 * switches on the symbol; the helpers in the anonymous namespace draw the shapes that several
 * symbols share. apply calls draw once, or twice for toggles, and sets the button's normal, hover
 * and down pictures with the factory's overlay colours.
 */
#include "editor/patterns/PatternButtonImages.h"

#include "editor/UIControlsFactory.h"

namespace
{
// Every coordinate below is in pixels of this square, 20 x 20 in the pattern page's layout.
constexpr int size = UIControlsFactory::smallControlSize;

// A vertical arrow on x = 10 between y = 4 and y = 16, with a 2.5 px shaft and a 9 x 6 head at the
// end it points to.
juce::Path arrow (bool pointsUp)
{
    juce::Path path;
    path.addArrow (pointsUp ? juce::Line<float> (10.0f, 16.0f, 10.0f, 4.0f) : juce::Line<float> (10.0f, 4.0f, 10.0f, 16.0f), 2.5f,
                   9.0f, 6.0f);
    return path;
}

// An outlined 8 x 10 sheet with its top-left corner at (x, y); copy draws two of them offset by 4
// px.
void drawPage (juce::Graphics& g, float x, float y)
{
    g.drawRect (juce::Rectangle<float> (x, y, 8.0f, 10.0f), 1.5f);
}

// Three rows, the tracks of a step grid, at the left of the picture.
void drawTrackRows (juce::Graphics& g)
{
    // Each row is 9 px wide and 2 px high, starting at x = 2, so the plus or minus drawn at x = 11
    // and beyond sits just right of them.
    for (int y : { 4, 9, 14 })
        g.fillRect (2, y, 9, 2);
}

// A double-headed arrow along the zoomed direction with a plus (zoom in) or a minus (zoom out)
// beside it: under it for the horizontal direction, at its right for the vertical one.
void drawZoom (juce::Graphics& g, bool in, bool vertical)
{
    juce::Path path;
    // Both arrows start at the centre (10, 6) and point outwards, to x = 1 and x = 19, so the pair
    // reads as one double-headed arrow.
    path.addArrow ({ 10.0f, 6.0f, 1.0f, 6.0f }, 2.0f, 7.0f, 5.0f);
    path.addArrow ({ 10.0f, 6.0f, 19.0f, 6.0f }, 2.0f, 7.0f, 5.0f);
    // The matrix maps (x, y) to (y, x), so the arrows at y = 6 become arrows at x = 6 that run
    // from y = 1 to y = 19.
    if (vertical)
        path.applyTransform (juce::AffineTransform (0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f));  // mirrored on the diagonal
    g.fillPath (path);

    // Worked horizontally: the 8 x 8 box at (6, 11) has centre (10, 15), so the minus bar spans x
    // 6..14 at y 14..16 and the plus adds a bar at x 9..11.
    const auto sign = vertical ? juce::Rectangle<int> (11, 7, 8, 8) : juce::Rectangle<int> (6, 11, 8, 8);
    g.fillRect (sign.getX(), sign.getCentreY() - 1, sign.getWidth(), 2);
    if (in)
        g.fillRect (sign.getCentreX() - 1, sign.getY(), 2, sign.getHeight());
}

void drawText (juce::Graphics& g, const juce::String& text)
{
    // 13 px bold, centred in the whole image, so a single character fills most of the square.
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (text, juce::Rectangle<int> (0, 0, size, size), juce::Justification::centred);
}
}  // namespace

juce::Image PatternButtonImages::draw (Symbol symbol, bool on)
{
    // The true argument clears the image, which gives the transparent ground behind the white
    // symbols.
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    switch (symbol)
    {
        case Symbol::add:
            g.fillRect (9, 4, 2, 12);
            g.fillRect (4, 9, 12, 2);
            break;
        // Remove is the horizontal bar of add alone.
        case Symbol::remove: g.fillRect (4, 9, 12, 2); break;
        case Symbol::copy:
            drawPage (g, 4.0f, 3.0f);
            drawPage (g, 8.0f, 7.0f);
            break;
        case Symbol::paste:
            // A board with a 6 x 4 clip over its top edge.
            g.drawRect (juce::Rectangle<float> (4.0f, 4.0f, 12.0f, 13.0f), 1.5f);
            g.fillRect (7, 2, 6, 4);
            break;
        case Symbol::importFile:
            g.fillPath (arrow (false));
            // Import and export share the baseline at y = 16 and differ only in the arrow's
            // direction.
            g.fillRect (3, 16, 14, 2);
            break;
        case Symbol::exportFile:
            g.fillPath (arrow (true));
            g.fillRect (3, 16, 14, 2);
            break;
        case Symbol::up: g.fillPath (arrow (true)); break;
        case Symbol::down: g.fillPath (arrow (false)); break;
        // A toggle-aware symbol: the "on" picture is a stop square, the "off" one a play triangle.
        case Symbol::play:
            if (on)
            {
                g.fillRect (5, 5, 10, 10);
            }
            else
            {
                juce::Path triangle;
                triangle.addTriangle (6.0f, 4.0f, 6.0f, 16.0f, 16.0f, 10.0f);
                g.fillPath (triangle);
            }
            break;
        case Symbol::swapBars:
        {
            juce::Path path;
            // One arrow to the right above one to the left, thinner than the other arrows.
            path.addArrow ({ 3.0f, 7.0f, 17.0f, 7.0f }, 1.5f, 6.0f, 4.0f);
            path.addArrow ({ 17.0f, 13.0f, 3.0f, 13.0f }, 1.5f, 6.0f, 4.0f);
            g.fillPath (path);
            break;
        }
        // The toggle's state chooses the text: "2" or "1" bars, "M" for midi or "S" for step mode.
        case Symbol::bars: drawText (g, on ? "2" : "1"); break;
        case Symbol::midi: drawText (g, on ? "M" : "S"); break;
        case Symbol::record:
            // The only coloured symbol; "on" is a filled dot, "off" a ring.
            g.setColour (juce::Colours::red);
            if (on)
                g.fillEllipse (4.0f, 4.0f, 12.0f, 12.0f);
            else
                g.drawEllipse (5.0f, 5.0f, 10.0f, 10.0f, 2.0f);
            break;
        case Symbol::addTrack:
            drawTrackRows (g);
            // The vertical stroke at x = 14 crossed by the bar at y = 9 makes the plus;
            // deleteTrack keeps the bar alone as a minus.
            g.fillRect (14, 6, 2, 8);
            g.fillRect (11, 9, 8, 2);
            break;
        case Symbol::deleteTrack:
            drawTrackRows (g);
            g.fillRect (11, 9, 8, 2);
            break;
        case Symbol::zoomInHorizontally: drawZoom (g, true, false); break;
        case Symbol::zoomOutHorizontally: drawZoom (g, false, false); break;
        case Symbol::zoomInVertically: drawZoom (g, true, true); break;
        case Symbol::zoomOutVertically: drawZoom (g, false, true); break;
    }
    return image;
}

void PatternButtonImages::apply (juce::ImageButton& button, Symbol symbol, bool isToggle)
{
    const auto normal = draw (symbol, false);
    // Non-toggles reuse the normal picture for the down state; only toggles draw their "on"
    // picture.
    const auto down = isToggle ? draw (symbol, true) : normal;
    // Images are rescaled to the button with their proportions kept; for a toggle the down overlay
    // is the normal colour, so a toggle that is on is not tinted as if pressed.
    button.setImages (false, true, true, normal, 1.0f, juce::Colour (UIControlsFactory::smallButtonNormalColour), normal, 1.0f,
                      juce::Colour (UIControlsFactory::smallButtonOverColour), down, 1.0f,
                      juce::Colour (isToggle ? UIControlsFactory::smallButtonNormalColour : UIControlsFactory::smallButtonDownColour));
}

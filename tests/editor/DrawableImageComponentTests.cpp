/*
 * Checks the pixels that DrawableImageComponent paints for lists of UIDrawConfiguration records.
 * drawOf builds one record, paintDraws hands a list to a fresh component and paints it over an
 * opaque black background, and expectPixels compares chosen pixels with the colours each drawing
 * should leave. The tests cover bevelled, plain and dashed lines, outlined and filled shapes, the
 * gradient fills and Fill::none. They also check that drawings go over a set image in list order,
 * and that degenerate values still paint.
 */
#include "editor/DrawableImageComponent.h"

#include "support/PixelChecks.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using quorvane::test::paintComponent;
using quorvane::test::pixelIs;
using Kind = UIDrawConfiguration::Kind;
using Fill = UIDrawConfiguration::Fill;

// Every pixel that no drawing touches must read back as this opaque black.
const juce::Colour background (0xff000000);

// Only kind, position, size and colour are set here. Callers set xTo, yTo, thickness, fill and the
// gradient points afterwards. The colour is given as 0xAARRGGBB.
UIDrawConfiguration drawOf (Kind kind, int x, int y, int w, int h, juce::uint32 colour)
{
    UIDrawConfiguration d;
    d.kind = kind;
    d.x = x;
    d.y = y;
    d.w = w;
    d.h = h;
    d.colour = juce::Colour (colour);
    return d;
}

// Each call makes a new component, so nothing carries over from one call to the next, such as the
// brush that Fill::none reuses. The 120 x 60 default holds every coordinate the tests sample.
juce::Image paintDraws (const std::vector<UIDrawConfiguration>& draws, int w = 120, int h = 60)
{
    DrawableImageComponent component;
    component.setBounds (0, 0, w, h);
    component.setDrawConfigs (draws);
    return paintComponent (component, background);
}

struct PixelCase
{
    int x, y;
    juce::Colour expected;
};

// Each mismatching case is reported on its own, and the loop does not stop at the first failure.
void expectPixels (const juce::Image& image, std::initializer_list<PixelCase> cases)
{
    for (auto& c : cases)
        EXPECT_TRUE (pixelIs (image, c.x, c.y, c.expected));
}

// A bevelled bar from (10, 10) to (50, 12): a dark 43 x 5 rectangle at (9, 9) under a light 42 x 4 one
// at (10, 10), a light column at x 51 and the 41 x 3 face at (10, 10).
TEST (DrawableImage, BevelledLineHasLightAndDarkEdges)
{
    // Width and height stay 0 because a bevelled line is given by its end points, xTo and yTo.
    auto bevel = drawOf (Kind::bevLine, 10, 10, 0, 0, 0xff806040);
    bevel.xTo = 50;
    bevel.yTo = 12;
    const auto image = paintDraws ({ bevel });

    const juce::Colour face (0xff806040);
    const juce::Colour dark ((juce::uint8) 80, (juce::uint8) 60, (juce::uint8) 40);      // 5/8 of each component
    // Worked from 0x806040 = (128, 96, 64): 128 + 127 * 3/8 = 175.6, 96 + 159 * 3/8 = 155.6 and 64
    // + 191 * 3/8 = 135.6, each truncated.
    const juce::Colour light ((juce::uint8) 175, (juce::uint8) 155, (juce::uint8) 135);  // 3/8 of the way to white
    // The dark rectangle covers x 9 to 51 and y 9 to 13. The background points at x 8 and 52 and
    // at y 8 and 14 sit one pixel beyond it on each side.
    expectPixels (image, { { 9, 9, dark }, { 51, 9, dark }, { 9, 13, dark }, { 30, 9, dark }, { 10, 13, light }, { 51, 13, light }, { 51, 10, light }, { 30, 13, light }, { 10, 10, face }, { 50, 12, face }, { 30, 11, face }, { 8, 11, background }, { 52, 11, background }, { 30, 14, background }, { 30, 8, background } });
}

TEST (DrawableImage, FilledAndOutlinedShapes)
{
    const juce::uint32 red = 0xffff0000, green = 0xff00ff00, blue = 0xff0000ff, white = 0xffffffff;
    // With thickness 2, the corner (30, 5) and the point (48, 24) lie on the stroke. (32, 7), just
    // inside it, must stay background, which shows the outline is not filled.
    auto outline = drawOf (Kind::rect, 30, 5, 20, 20, green);
    outline.thickness = 2.0f;
    auto ellipse = drawOf (Kind::ellipse, 90, 5, 20, 20, white);
    ellipse.thickness = 2.0f;
    // A horizontal line at y 40 with thickness 2 must cover rows 39 and 40 and leave row 43
    // untouched.
    auto line = drawOf (Kind::line, 0, 40, 0, 0, white);
    line.xTo = 119;
    line.yTo = 40;
    line.thickness = 2.0f;
    const auto image = paintDraws ({ drawOf (Kind::fillRect, 5, 5, 20, 10, red), outline,
                                     drawOf (Kind::fillEllipse, 60, 5, 20, 20, blue), ellipse, line });

    // The filled rectangle spans x 5 to 24 and y 5 to 14, so (25, 5) and (5, 15) are background.
    // (61, 6) is a corner of the blue ellipse's box that lies outside the ellipse. (100, 5) and
    // (90, 15) are the top and left of the white outline.
    expectPixels (image, { { 5, 5, juce::Colour (red) }, { 24, 14, juce::Colour (red) }, { 25, 5, background }, { 5, 15, background }, { 30, 5, juce::Colour (green) }, { 31, 15, juce::Colour (green) }, { 48, 24, juce::Colour (green) }, { 40, 15, background }, { 32, 7, background }, { 70, 15, juce::Colour (blue) }, { 61, 6, background }, { 100, 15, background }, { 100, 5, juce::Colour (white) }, { 90, 15, juce::Colour (white) }, { 60, 39, juce::Colour (white) }, { 60, 40, juce::Colour (white) }, { 60, 43, background } });
}

// A gradient whose points lie outside the rectangle fills the rectangle with the part that falls on
// it; fill kind none paints with the previous drawing's brush.
TEST (DrawableImage, GradientsAndTheFillKindNone)
{
    // The gradient runs from black at x -100 to white at x 200, which is 300 px. Pixel 0 is
    // therefore 100/300 of the way along and pixel 99 is 199/300, the grey levels checked below.
    auto gradient = drawOf (Kind::fillRect, 0, 0, 100, 10, 0xff000000);
    gradient.fill = Fill::hGradient;
    gradient.colourTo = juce::Colour (0xffffffff);
    gradient.gx = -100;
    gradient.gxTo = 200;
    // Its own red is ignored, so row 25 must match row 5 of the gradient above it.
    auto reuse = drawOf (Kind::fillRect, 0, 20, 100, 10, 0xffff0000);
    reuse.fill = Fill::none;
    const auto image = paintDraws ({ gradient, reuse });

    EXPECT_TRUE (pixelIs (image, 0, 5, juce::Colour::greyLevel (100.0f / 300.0f), 3));
    EXPECT_TRUE (pixelIs (image, 99, 5, juce::Colour::greyLevel (199.0f / 300.0f), 3));
    EXPECT_TRUE (pixelIs (image, 50, 25, image.getPixelAt (50, 5), 1)) << "the gradient again, not the record's red";

    // A second, fresh component, so the solid fill here cannot inherit the horizontal gradient.
    auto solid = drawOf (Kind::fillRect, 0, 0, 10, 10, 0xff00ff00);
    auto vertical = drawOf (Kind::fillRect, 20, 0, 10, 40, 0xff0000ff);
    vertical.fill = Fill::vGradient;
    vertical.colourTo = juce::Colour (0xffff0000);
    vertical.gy = 0;
    // The gradient's end points match the rectangle's top and bottom. Row 0 is therefore blue and
    // row 39 is one pixel short of red, hence the tolerance of 8.
    vertical.gyTo = 40;
    auto radial = drawOf (Kind::fillRect, 40, 0, 40, 40, 0xffffffff);
    radial.fill = Fill::rGradient;
    radial.colourTo = juce::Colour (0xff000000);
    // The centre is (60, 20) and the radius reaches (80, 20), which is 20 px. Pixel 79 is 19/20 of
    // the way out and nearly black, which the looser tolerance of 16 allows for.
    radial.gx = 60;
    radial.gy = 20;
    radial.gxTo = 80;
    radial.gyTo = 20;
    const auto more = paintDraws ({ solid, vertical, radial });
    EXPECT_TRUE (pixelIs (more, 5, 5, juce::Colour (0xff00ff00)));
    EXPECT_TRUE (pixelIs (more, 25, 0, juce::Colour (0xff0000ff), 8));
    EXPECT_TRUE (pixelIs (more, 25, 39, juce::Colour (0xffff0000), 8));
    EXPECT_TRUE (pixelIs (more, 60, 20, juce::Colour (0xffffffff), 8));
    EXPECT_TRUE (pixelIs (more, 79, 20, juce::Colour (0xff000000), 16));
}

// The drawings paint over the image, in order, and only the list given last: a later change of the
// caller's list shows only once it is set again.
TEST (DrawableImage, PaintsOverTheImageInOrderFromItsOwnCopy)
{
    // The picture is the same size as the component, so stretchToFit maps it one to one and (35,
    // 5) shows its colour untouched.
    juce::Image picture (juce::Image::RGB, 40, 20, false);
    picture.clear (picture.getBounds(), juce::Colour (0xff204060));

    DrawableImageComponent component;
    component.setBounds (0, 0, 40, 20);
    component.setImage (picture, juce::RectanglePlacement::stretchToFit);
    // The green rectangle overlaps the red one over x 10 to 19. Green at (15, 5) shows that the
    // later record paints last.
    std::vector<UIDrawConfiguration> draws { drawOf (Kind::fillRect, 0, 0, 20, 20, 0xffff0000), drawOf (Kind::fillRect, 10, 0, 20, 20, 0xff00ff00) };
    component.setDrawConfigs (draws);
    // This change comes after setDrawConfigs, so the first paint must not show the white fill.
    draws.push_back (drawOf (Kind::fill, 0, 0, 0, 0, 0xffffffff));

    const auto image = paintComponent (component);
    expectPixels (image, { { 5, 5, juce::Colour (0xffff0000) }, { 15, 5, juce::Colour (0xff00ff00) }, { 35, 5, juce::Colour (0xff204060) } });

    // Setting the list again brings in the Kind::fill record, which covers the whole component in
    // white.
    component.setDrawConfigs (draws);
    EXPECT_TRUE (pixelIs (paintComponent (component), 35, 5, juce::Colours::white));
}

// Values from a layout document that JUCE cannot draw (dashes of no length, gradients without length,
// negative sizes) paint something sensible instead of hanging or dividing by zero.
TEST (DrawableImage, DegenerateDrawingsPaintWithoutHanging)
{
    // A dash length of 0 must draw nothing at all.
    auto noDash = drawOf (Kind::dashLine, 0, 5, 0, 0, 0xffffffff);
    noDash.xTo = 100;
    noDash.yTo = 5;
    noDash.drawPx = 0;
    noDash.thickness = 2.0f;
    auto noGap = noDash;
    noGap.y = noGap.yTo = 15;
    noGap.drawPx = 4;
    // A negative gap is expected to give a solid line.
    noGap.skipPx = -3;
    // With 4 px drawn and 4 px skipped, pixel 2 falls in the first dash and pixel 6 falls in the
    // first gap.
    auto dashed = noDash;
    dashed.y = dashed.yTo = 25;
    dashed.drawPx = 4;
    dashed.skipPx = 4;
    auto flatGradient = drawOf (Kind::fillRect, 0, 30, 20, 10, 0xff00ff00);
    flatGradient.fill = Fill::gradient;
    // Gradient start and end coincide, and the checks expect the record's plain green.
    flatGradient.gx = flatGradient.gxTo = 5;
    flatGradient.gy = flatGradient.gyTo = 5;
    auto flatRadial = flatGradient;
    flatRadial.x = 30;
    flatRadial.fill = Fill::rGradient;
    // The negative-sized rectangle and ellipse are only required to paint without hanging; none of
    // their pixels are checked.
    const auto image = paintDraws ({ noDash, noGap, dashed, flatGradient, flatRadial, drawOf (Kind::fillRect, 50, 50, -10, -10, 0xffffffff),
                                     drawOf (Kind::ellipse, 60, 30, -5, 0, 0xffffffff) });

    EXPECT_TRUE (pixelIs (image, 50, 5, background)) << "no dash length: nothing";
    // The wide tolerance of 60 allows for antialiasing at the edges of the 2 px stroke.
    EXPECT_TRUE (pixelIs (image, 50, 15, juce::Colours::white, 60)) << "no gap: a solid line";
    EXPECT_TRUE (pixelIs (image, 2, 25, juce::Colours::white, 60));
    EXPECT_TRUE (pixelIs (image, 6, 25, background, 60)) << "dashes start with a drawn dash, then a gap";
    EXPECT_TRUE (pixelIs (image, 10, 35, juce::Colour (0xff00ff00)));
    EXPECT_TRUE (pixelIs (image, 40, 35, juce::Colour (0xff00ff00)));
}
}  // namespace

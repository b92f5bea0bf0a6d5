/*
 * Paints sliders and tab bars with InstrumentLookAndFeel into images and checks chosen pixels
 * against expected colours. SliderOnPage binds a slider to its own look-and-feel for the test's
 * lifetime. The thumb, arc and pointer tests work out where a feature should be from the slider's
 * geometry and sample pixels there. The tab tests check solid front tabs, gradient back tabs,
 * outlines and text contrast. The last test checks that the editor typeface is installed and
 * resolved.
 */
#include "ui/InstrumentLookAndFeel.h"

#include "support/PixelChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using quorvane::test::expectPaintedRectangle;
using quorvane::test::paintComponent;
using quorvane::test::pixelIs;

// Colours read once from a shared instance at static initialisation; the pixel checks compare
// against these rather than literal values.
const InstrumentLookAndFeel colours;
const auto thumbColour = colours.findColour (juce::Slider::thumbColourId);
const auto fillColour = colours.findColour (juce::Slider::rotarySliderFillColourId);
const auto outlineColour = colours.findColour (juce::Slider::rotarySliderOutlineColourId);

struct SliderOnPage
{
    SliderOnPage (juce::Slider::SliderStyle style, int w, int h) : slider (style, juce::Slider::NoTextBox)
    {
        slider.setLookAndFeel (&lookAndFeel);
        slider.setRange (0.0, 1.0);
        slider.setBounds (0, 0, w, h);
    }
    ~SliderOnPage() { slider.setLookAndFeel (nullptr); }

    // Declared before slider so it exists when the constructor attaches it; the destructor
    // detaches it before members are torn down.
    InstrumentLookAndFeel lookAndFeel;
    juce::Slider slider;
};

//==============================================================================
struct ThumbCase
{
    juce::Slider::SliderStyle style;
    int w, h;
    double value;
};

class LinearSliderThumb : public ::testing::TestWithParam<ThumbCase>
{
};

// The thumb is a rectangle r/2 wide and r tall centred on the value point, r being half the slider's
// depth capped at 10.
TEST_P (LinearSliderThumb, IsAHalfWidthRectangleCentredOnTheValue)
{
    const auto& c = GetParam();
    SliderOnPage page (c.style, c.w, c.h);
    page.slider.setValue (c.value, juce::dontSendNotification);
    const auto image = paintComponent (page.slider);

    const bool horizontal = c.style == juce::Slider::LinearHorizontal;
    const int radius = page.lookAndFeel.getSliderThumbRadius (page.slider);
    // Half the cross dimension, capped at 10: the 120 x 14 horizontal case gives min(10, 7) = 7,
    // and the 120 x 30 cases give 10.
    EXPECT_EQ (radius, juce::jmin (10, (horizontal ? c.h : c.w) / 2));

    const auto position = page.slider.getPositionOfValue (c.value);
    const juce::Point<float> centre = horizontal ? juce::Point<float> (position, (float) c.h * 0.5f)
                                                 : juce::Point<float> ((float) c.w * 0.5f, position);
    // Integer division sets the width, so radius 7 gives a 3 x 7 rectangle and radius 10 gives 5 x
    // 10.
    expectPaintedRectangle (image, juce::Rectangle<float> ((float) (radius / 2), (float) radius).withCentre (centre), thumbColour);
}

// Each orientation at both range ends and the middle, plus a shallow horizontal slider where the
// depth rather than the cap sets the radius.
INSTANTIATE_TEST_SUITE_P (MinMidMax, LinearSliderThumb,
                          ::testing::Values (ThumbCase { juce::Slider::LinearHorizontal, 120, 30, 0.0 },
                                             ThumbCase { juce::Slider::LinearHorizontal, 120, 30, 0.5 },
                                             ThumbCase { juce::Slider::LinearHorizontal, 120, 30, 1.0 },
                                             ThumbCase { juce::Slider::LinearHorizontal, 120, 14, 0.5 },
                                             ThumbCase { juce::Slider::LinearVertical, 20, 120, 0.0 },
                                             ThumbCase { juce::Slider::LinearVertical, 20, 120, 0.5 },
                                             ThumbCase { juce::Slider::LinearVertical, 20, 120, 1.0 }));

//==============================================================================
struct ArcCase
{
    const char* name;
    bool centred;
    bool enabled;
    double value;
    float angleFromTop;  // radians, clockwise
    juce::Colour expected;
};

class RotaryArc : public ::testing::TestWithParam<ArcCase>
{
};

// A 100 x 100 knob: bounds 94 x 94, radius 47, line width 8, so the arc runs at radius 43 around the
// centre (50, 50). The default rotary angles run from -0.8 pi to +0.8 pi around the top.
TEST_P (RotaryArc, PaintsValueAndBackgroundArcs)
{
    const auto& c = GetParam();
    SliderOnPage page (juce::Slider::Rotary, 100, 100);
    // Only centred cases set the property; the others leave it absent.
    if (c.centred)
        page.slider.getProperties().set (InstrumentLookAndFeel::centredPropertyName, juce::String());
    page.slider.setEnabled (c.enabled);
    page.slider.setValue (c.value, juce::dontSendNotification);
    const auto image = paintComponent (page.slider);

    // Maps the clockwise angle from the top onto the radius-43 circle: sin gives x, and -cos gives
    // y because screen y grows downward. The -0.5 picks the pixel whose centre is nearest. For
    // example, -0.4 pi gives about (8.6, 36.2), so pixel (9, 36).
    const auto x = juce::roundToInt (50.0f + 43.0f * std::sin (c.angleFromTop) - 0.5f);
    const auto y = juce::roundToInt (50.0f - 43.0f * std::cos (c.angleFromTop) - 0.5f);
    EXPECT_TRUE (pixelIs (image, x, y, c.expected, 6)) << c.name;
}

constexpr float pi = juce::MathConstants<float>::pi;

// Value 0.5 maps to the top and 0.25 to -0.4 pi. Centred at 0.25, the arc runs from 0 to -0.4 pi,
// so -0.2 pi is fill while -0.6 pi and 0.2 pi are outline. Not centred, it runs from -0.8 pi to
// -0.4 pi, so -0.6 pi is fill.
INSTANTIATE_TEST_SUITE_P (
    Knob, RotaryArc,
    ::testing::Values (ArcCase { "from the start to the value", false, true, 0.5, -0.4f * pi, fillColour },
                       ArcCase { "beyond the value", false, true, 0.5, 0.4f * pi, outlineColour },
                       ArcCase { "disabled: no value arc", false, false, 0.5, -0.4f * pi, outlineColour },
                       ArcCase { "centred: from the top towards the value", true, true, 0.25, -0.2f * pi, fillColour },
                       ArcCase { "centred: not between start and value", true, true, 0.25, -0.6f * pi, outlineColour },
                       ArcCase { "centred: nothing right of the top", true, true, 0.25, 0.2f * pi, outlineColour },
                       ArcCase { "not centred at a quarter", false, true, 0.25, -0.6f * pi, fillColour }),
    [] (const auto& testParam) { return std::to_string (testParam.index); });

// The pointer runs from a quarter of the radius to near the rim in the direction of the value; there
// is no thumb circle on the arc.
TEST (RotaryPointer, PointsAtTheValueWithoutAThumbCircle)
{
    SliderOnPage page (juce::Slider::Rotary, 100, 100);
    page.slider.setValue (0.5, juce::dontSendNotification);  // straight up
    const auto image = paintComponent (page.slider);

    int pointerPixels = 0;
    // Scans rows 15 to 40 pixels above the centre in columns 49 and 50, since a thin pointer may
    // land on either. At least 20 of those 26 rows must be near the thumb colour.
    for (int y = 50 - 40; y <= 50 - 15; ++y)
        if (quorvane::test::coloursNear (image.getPixelAt (49, y), thumbColour, 40) || quorvane::test::coloursNear (image.getPixelAt (50, y), thumbColour, 40))
            ++pointerPixels;
    EXPECT_GE (pointerPixels, 20);
    EXPECT_FALSE (quorvane::test::coloursNear (image.getPixelAt (50, 50 - 10), thumbColour, 40)) << "pointer starts at a quarter radius";
    // Six pixels left and five right of the top of the arc: the value arc ends at the top, so its
    // fill lies left and the background right.
    EXPECT_TRUE (pixelIs (image, 44, 7, fillColour, 6)) << "the arc, not a thumb circle, beside the pointer";
    EXPECT_TRUE (pixelIs (image, 55, 7, outlineColour, 6)) << "the arc, not a thumb circle, beside the pointer";
}

//==============================================================================
// Two tabs at the top: the front tab is filled with its colour, the other with a gradient from a light,
// partly transparent tint at the top to a darker shade at the bottom; both have an outline on every side
// but the bottom.
TEST (TabButtons, FrontTabSolidOthersGradient)
{
    InstrumentLookAndFeel lookAndFeel;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (&lookAndFeel);
    // Three distinct opaque colours, so front, back and outline pixels cannot be mistaken for one
    // another.
    const juce::Colour front (0xff3a4a5a), back (0xff5a4a3a), outline (0xff102030);
    lookAndFeel.setColour (juce::TabbedButtonBar::tabOutlineColourId, outline);
    bar.addTab ("One", front, 0);
    bar.addTab ("Two", back, 1);
    bar.setBounds (0, 0, 200, 30);
    bar.setCurrentTabIndex (0, false);
    const auto image = paintComponent (bar, juce::Colours::white);

    // The active area is in the button's own coordinates; adding its position moves it into the
    // bar's space, which is the image's space.
    auto areaOf = [&bar] (int index) {
        auto* button = bar.getTabButton (index);
        return button->getActiveArea() + button->getPosition();
    };
    const auto frontArea = areaOf (0);
    const auto backArea = areaOf (1);

    // Pixels near the left edge, clear of the centred text.
    EXPECT_TRUE (pixelIs (image, frontArea.getX() + 3, frontArea.getCentreY(), front));
    EXPECT_TRUE (pixelIs (image, frontArea.getX() + 3, frontArea.getY(), outline)) << "top outline";
    EXPECT_TRUE (pixelIs (image, frontArea.getX(), frontArea.getCentreY(), outline)) << "left outline";
    EXPECT_TRUE (pixelIs (image, frontArea.getX() + 3, frontArea.getBottom() - 1, front)) << "no bottom outline";

    const auto bright = InstrumentLookAndFeel::tabGradientBright (back);
    const auto dark = InstrumentLookAndFeel::tabGradientDark (back);
    // The expected values pin the shading of back: bright is lighter with alpha 0x99, dark is
    // darker and opaque.
    EXPECT_EQ (bright, juce::Colour ((juce::uint8) 145, (juce::uint8) 135, (juce::uint8) 124, (juce::uint8) 0x99));
    EXPECT_EQ (dark, juce::Colour ((juce::uint8) 81, (juce::uint8) 67, (juce::uint8) 52, (juce::uint8) 0xff));
    const int x = backArea.getX() + 3;
    // The bright tint is partly transparent, so the painted pixel is that tint over the white
    // background. Row one sits just under the top outline.
    EXPECT_TRUE (pixelIs (image, x, backArea.getY() + 1, juce::Colours::white.overlaidWith (bright), 12)) << "top of the gradient";
    EXPECT_TRUE (pixelIs (image, x, backArea.getBottom() - 2, dark, 12)) << "bottom of the gradient";
}

// Dark tabs get white text, light tabs black text; the front tab's text is fully opaque only under the mouse.
TEST (TabButtons, TextContrastsWithTheTab)
{
    InstrumentLookAndFeel lookAndFeel;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (&lookAndFeel);
    bar.addTab ("WWWW", juce::Colour (0xff202020), 0);
    bar.addTab ("WWWW", juce::Colour (0xffe0e0e0), 1);
    bar.setBounds (0, 0, 200, 30);
    bar.setCurrentTabIndex (0, false);
    // Tab 1, the light one, ends up in front.
    bar.setCurrentTabIndex (1, false);
    const auto image = paintComponent (bar);

    // Finds the brightest and darkest perceived brightness inside each tab, inset by 2 pixels.
    // White text lifts the dark tab's maximum over 0.6, and black text drops the light tab's
    // minimum under 0.2.
    auto extremes = [&image, &bar] (int index) {
        const auto area = bar.getTabButton (index)->getBounds();
        float lightest = 0.0f, darkest = 1.0f;
        for (int y = area.getY() + 2; y < area.getBottom() - 2; ++y)
            for (int x = area.getX() + 2; x < area.getRight() - 2; ++x)
            {
                const auto brightness = image.getPixelAt (x, y).getPerceivedBrightness();
                lightest = juce::jmax (lightest, brightness);
                darkest = juce::jmin (darkest, brightness);
            }
        return std::pair { lightest, darkest };
    };
    EXPECT_GT (extremes (0).first, 0.6f) << "white text on the dark tab";
    EXPECT_LT (extremes (1).second, 0.2f) << "black text on the light tab";
}

TEST (InstrumentLookAndFeelFont, NamesAnInstalledTypeface)
{
    InstrumentLookAndFeel lookAndFeel;
    // Reports the setup script when the typeface is missing, then checks that a plain 12-point
    // font resolves to it.
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (editorTypefaceName))
        << editorTypefaceName << " is missing: scripts/setup.sh installs it";
    const auto typeface = lookAndFeel.getTypefaceForFont (juce::Font (12.0f));
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), juce::String (editorTypefaceName));
}
}  // namespace

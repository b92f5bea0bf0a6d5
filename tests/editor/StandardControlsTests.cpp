/*
 * Checks the editor look-and-feel's colours, colour scheme and typeface, and that
 * UIControlsFactory builds each kind of control already named, placed, visible and added to a
 * parent. The factory test attaches the look-and-feel to a parent component, creates controls into
 * it and keeps them in unique_ptrs. Images come from PNG bytes built in memory, so the decoded
 * pixels can be compared with known colours.
 */
#include "editor/QuorvaneLookAndFeel.h"
#include "editor/UIControlsFactory.h"
#include "ui/InstrumentLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Encodes a solid square of one colour as PNG bytes, giving the factory image data whose centre
// pixel can be checked after decoding.
juce::MemoryBlock pngOf (juce::Colour colour, int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

TEST (QuorvaneLookAndFeel, PatternPageColoursAndFont)
{
    QuorvaneLookAndFeel look;
    const std::pair<int, juce::uint32> colours[] = {
        { juce::TabbedComponent::backgroundColourId, 0xff101010 },
        { juce::Slider::trackColourId, 0xff808080 },
        { juce::TextButton::buttonColourId, 0xff808080 },
        { juce::TextButton::buttonOnColourId, 0xffd3d3d3 },
        { juce::Label::backgroundColourId, 0x00000000 },
        { juce::ListBox::backgroundColourId, 0xff000000 },
        { juce::TextEditor::backgroundColourId, 0xff000000 },
    };
    for (auto& [id, argb] : colours)
        EXPECT_EQ (look.findColour (id).getARGB(), argb) << std::hex << id;
    // The window background is read from the LookAndFeel_V4 colour scheme and not by colour id, so
    // it is checked on its own.
    EXPECT_EQ (look.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::windowBackground).getARGB(), 0xff2f2f3au);
    // A font request, here at 12 points, must resolve to the editor typeface.
    EXPECT_EQ (look.getTypefaceForFont (juce::Font (12.0f))->getName(), juce::String (editorTypefaceName));
}

// Each factory operation names, places, shows and parents its control; small controls are 20 pixels high.
TEST (UIControlsFactory, MakesReadyControls)
{
    QuorvaneLookAndFeel look;
    juce::Component parent;
    parent.setLookAndFeel (&look);
    parent.setSize (400, 300);
    const auto image = pngOf (juce::Colours::red, 16);
    const auto image2 = pngOf (juce::Colours::blue, 16);

    // Asked for 50 × 50, the single-image button is placed at 20 × 20, and its down image is the
    // same picture as its normal one.
    std::unique_ptr<juce::ImageButton> button (UIControlsFactory::createImageButton (parent, nullptr, 5, 6, 50, 50, "play", "Play it",
                                                                                     image.getData(), (int) image.getSize()));
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (5, 6, 20, 20));
    EXPECT_EQ (button->getName(), "play");
    EXPECT_EQ (button->getTooltip(), "Play it");
    EXPECT_EQ (button->getParentComponent(), &parent);
    EXPECT_TRUE (button->isVisible());
    EXPECT_EQ (button->getNormalImage().getPixelAt (8, 8), juce::Colours::red);
    EXPECT_EQ (button->getDownImage().getPixelAt (8, 8), juce::Colours::red);

    // Only four bytes are passed as the image length, so no valid image results; the button is
    // still created.
    std::unique_ptr<juce::ImageButton> tooShort (UIControlsFactory::createImageButton (parent, nullptr, 0, 0, 20, 20, "x", {}, image.getData(), 4));
    EXPECT_FALSE (tooShort->getNormalImage().isValid()) << "fewer than 5 bytes are no image";

    // The two-image variant keeps the requested width of 40, sets the height to 20, and uses the
    // second picture for its pressed state.
    std::unique_ptr<juce::ImageButton> twoImages (UIControlsFactory::createImageButton2Images (
        parent, nullptr, 30, 6, 40, 50, "stop", {}, image.getData(), (int) image.getSize(), image2.getData(), (int) image2.getSize()));
    EXPECT_EQ (twoImages->getBounds(), juce::Rectangle<int> (30, 6, 40, 20));
    EXPECT_EQ (twoImages->getDownImage().getPixelAt (8, 8), juce::Colours::blue);

    // The slider runs from 0 to the given maximum of 64 with the given step of 2, is 20 pixels
    // high, and gets an editable text box 50 pixels wide.
    std::unique_ptr<juce::Slider> slider (UIControlsFactory::createSlider (parent, nullptr, 0, 40, 200, 50, "steps", juce::Slider::IncDecButtons,
                                                                           juce::Slider::TextBoxLeft, 64.0, 2.0));
    EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (0, 40, 200, 20));
    EXPECT_EQ (slider->getRange(), juce::Range<double> (0.0, 64.0));
    EXPECT_DOUBLE_EQ (slider->getInterval(), 2.0);
    EXPECT_EQ (slider->getTextBoxWidth(), 50);
    EXPECT_TRUE (slider->isTextBoxEditable());

    // A label shows the given text, is 20 pixels high instead of the requested 40, and takes its
    // background colour from the parent's look-and-feel.
    std::unique_ptr<juce::Label> label (UIControlsFactory::createLabel (parent, 0, 70, 80, 40, "genre", "Genre"));
    EXPECT_EQ (label->getText(), "Genre");
    EXPECT_EQ (label->getHeight(), 20);
    EXPECT_EQ (label->findColour (juce::Label::backgroundColourId), look.findColour (juce::Label::backgroundColourId));

    // Text buttons keep the requested height of 24 and do not get the 20-pixel height of the other
    // small controls.
    std::unique_ptr<juce::TextButton> text (UIControlsFactory::createTextButton (parent, nullptr, 0, 100, 90, 24, "new", "New", "Adds one"));
    EXPECT_EQ (text->getButtonText(), "New");
    EXPECT_EQ (text->getTooltip(), "Adds one");
    EXPECT_EQ (text->getBounds(), juce::Rectangle<int> (0, 100, 90, 24));

    parent.setLookAndFeel (nullptr);
}
}  // namespace

/*
 * Creates the pattern pages' standard controls with new and runs each through place, which names,
 * positions and shows it and adds it to the parent. A listener is wired up only when one is given.
 * The image buttons share one helper that decodes raw image data and sets the normal, hover and
 * pressed images with their overlay colours. Several methods ignore some of their size arguments
 * and use smallControlSize instead, so those controls are 20 pixels in that direction.
 */
#include "editor/UIControlsFactory.h"

namespace
{
constexpr int minImageBytes = 5;

juce::Image decodeImage (const void* data, int size)
{
    // Null data or fewer than minImageBytes bytes give an empty image without any decode attempt;
    // data no image format can read also ends as an invalid image.
    if (data == nullptr || size < minImageBytes)
        return {};
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

template <typename ComponentType>
ComponentType* place (juce::Component& parent, ComponentType* component, const juce::String& name, int x, int y, int w, int h)
{
    component->setName (name);
    component->setBounds (x, y, w, h);
    component->setVisible (true);
    // Adding the control does not pass ownership; the returned pointer is the caller's to delete.
    parent.addAndMakeVisible (component);
    return component;
}

juce::ImageButton* imageButton (juce::Component& parent, juce::Button::Listener* listener, int x, int y, int w,
                                const juce::String& name, const juce::String& tooltip, const juce::Image& normal,
                                const juce::Image& down, juce::Colour downOverlay)
{
    using Factory = UIControlsFactory;
    // The height is fixed at smallControlSize; only the width comes from the caller.
    auto* button = place (parent, new juce::ImageButton (name), name, x, y, w, Factory::smallControlSize);
    button->setTooltip (tooltip);
    // The button is not resized to the image, and the images rescale with the button and keep
    // their proportions. The normal image serves for both the normal and hover states with their
    // overlays; the down image uses downOverlay.
    button->setImages (false, true, true, normal, 1.0f, juce::Colour (Factory::smallButtonNormalColour), normal, 1.0f,
                       juce::Colour (Factory::smallButtonOverColour), down, 1.0f, downOverlay);
    if (listener != nullptr)
        button->addListener (listener);
    return button;
}
}  // namespace

juce::ImageButton* UIControlsFactory::createImageButton (juce::Component& parent, juce::Button::Listener* listener, int x,
                                                         int y, int, int, const juce::String& name,
                                                         const juce::String& tooltip, const void* imageData, int imageSize)
{
    const auto image = decodeImage (imageData, imageSize);
    // The w and h arguments are unused, so the button is smallControlSize square. The one image
    // also serves for the pressed state, tinted with smallButtonDownColour.
    auto* button = imageButton (parent, listener, x, y, smallControlSize, name, tooltip, image, image,
                                juce::Colour (smallButtonDownColour));
    return button;
}

juce::ImageButton* UIControlsFactory::createImageButton2Images (juce::Component& parent, juce::Button::Listener* listener,
                                                                int x, int y, int w, int, const juce::String& name,
                                                                const juce::String& tooltip, const void* imageData,
                                                                int imageSize, const void* image2Data, int image2Size)
{
    // The pressed state shows the second image with the normal overlay colour, so only the image
    // changes.
    return imageButton (parent, listener, x, y, w, name, tooltip, decodeImage (imageData, imageSize),
                        decodeImage (image2Data, image2Size), juce::Colour (smallButtonNormalColour));
}

juce::TextButton* UIControlsFactory::createTextButton (juce::Component& parent, juce::Button::Listener* listener, int x,
                                                       int y, int w, int h, const juce::String& name,
                                                       const juce::String& text, const juce::String& tooltip)
{
    // The text becomes the button's text; setting the component name afterwards does not change
    // it.
    auto* button = place (parent, new juce::TextButton (text, tooltip), name, x, y, w, h);
    if (listener != nullptr)
        button->addListener (listener);
    return button;
}

juce::Slider* UIControlsFactory::createSlider (juce::Component& parent, juce::Slider::Listener* listener, int x, int y,
                                               int w, int, const juce::String& name, juce::Slider::SliderStyle style,
                                               juce::Slider::TextEntryBoxPosition textBoxPosition, double max,
                                               double interval)
{
    // The h argument is unused; the slider is smallControlSize high.
    auto* slider = place (parent, new juce::Slider (style, textBoxPosition), name, x, y, w, smallControlSize);
    slider->setRange (0.0, max, interval);
    // false makes the text box editable, so typed values reach the slider.
    slider->setTextBoxStyle (textBoxPosition, false, sliderTextBoxWidth, smallControlSize);
    if (style == juce::Slider::IncDecButtons)
        slider->setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_Vertical);
    if (listener != nullptr)
        slider->addListener (listener);
    return slider;
}

juce::ListBox* UIControlsFactory::createListBox (juce::Component& parent, int x, int y, int w, int h,
                                                 const juce::String& name, juce::ListBoxModel* model)
{
    // The model supplies the list's rows; no listener is attached.
    return place (parent, new juce::ListBox (name, model), name, x, y, w, h);
}

juce::TextEditor* UIControlsFactory::createTextEditor (juce::Component& parent, juce::TextEditor::Listener* listener,
                                                       int x, int y, int w, int h, const juce::String& name)
{
    auto* editor = place (parent, new juce::TextEditor (name), name, x, y, w, h);
    if (listener != nullptr)
        editor->addListener (listener);
    return editor;
}

juce::Label* UIControlsFactory::createLabel (juce::Component& parent, int x, int y, int w, int, const juce::String& name,
                                             const juce::String& text)
{
    auto* label = place (parent, new juce::Label (name, text), name, x, y, w, smallControlSize);
    // The colour is copied from the parent's look-and-feel into the label itself, so it holds even
    // if the label's own look-and-feel differs.
    label->setColour (juce::Label::backgroundColourId, parent.getLookAndFeel().findColour (juce::Label::backgroundColourId));
    return label;
}

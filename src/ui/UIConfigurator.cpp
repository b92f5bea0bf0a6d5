/*
 * Turns a parsed layout document into UIConfigurations. readUIConfigurations chooses between a
 * single-layout root and a root of "Patch" children, then hands each layout element to
 * createPatchUIConfiguration. That function sends each child to readTabs, readElement, readDraw or
 * readLookAndFeels according to its tag. Elements and draws are appended in document order, and
 * look-and-feels are stored by name, all in the configuration being filled. Word tables turn
 * attribute text into enums and colour ids by exact, case-sensitive comparison. Loading a file,
 * parsing text and reading the set are separate steps, and a caller runs them in that order.
 */
#include "ui/UIConfigurator.h"

#include "definitions/XmlReading.h"
#include "ui/LayoutDocumentNames.h"

#include <utility>

using namespace LayoutDocumentNames;
using namespace XmlReading;

namespace
{
// Maps the "type" attribute of a "Draw" element to its kind. The words are distinct, so at most
// one entry matches. Text that matches none leaves Kind::none, and readDraw rejects the draw.
const std::pair<const char*, UIDrawConfiguration::Kind> drawKinds[] = {
    { "Fill", UIDrawConfiguration::Kind::fill },
    { "FillRect", UIDrawConfiguration::Kind::fillRect },
    { "FillRoundRect", UIDrawConfiguration::Kind::fillRoundRect },
    { "Rect", UIDrawConfiguration::Kind::rect },
    { "RoundRect", UIDrawConfiguration::Kind::roundRect },
    { "FillEllipse", UIDrawConfiguration::Kind::fillEllipse },
    { "Ellipse", UIDrawConfiguration::Kind::ellipse },
    { "Line", UIDrawConfiguration::Kind::line },
    { "BevLine", UIDrawConfiguration::Kind::bevLine },
    { "DashLine", UIDrawConfiguration::Kind::dashLine },
    { "Text", UIDrawConfiguration::Kind::text },
};

// Maps the "fill" attribute to a brush. Unlike an unknown type, an unknown word here is not an
// error: the draw is kept with Fill::none.
const std::pair<const char*, UIDrawConfiguration::Fill> fillKinds[] = {
    { "Solid", UIDrawConfiguration::Fill::solid },
    { "Gradient", UIDrawConfiguration::Fill::gradient },
    { "HGradient", UIDrawConfiguration::Fill::hGradient },
    { "VGradient", UIDrawConfiguration::Fill::vGradient },
    { "RGradient", UIDrawConfiguration::Fill::rGradient },
};

// Each colour attribute of a "LookAndFeel" element and the colour it sets.
const std::pair<const char*, int> lookAndFeelColours[] = {
    { Attribute::textBoxBackgroundColour, juce::Slider::textBoxBackgroundColourId },
    { Attribute::textBoxTextColour, juce::Slider::textBoxTextColourId },
    { Attribute::textBoxHighlightColour, juce::Slider::textBoxHighlightColourId },
    { Attribute::textBoxHighlightedTextColour, juce::TextEditor::highlightedTextColourId },
    { Attribute::textBoxOutlineColour, juce::Slider::textBoxOutlineColourId },
    { Attribute::textBoxFocusedOutlineColour, juce::TextEditor::focusedOutlineColourId },
    { Attribute::textBoxShadowColour, juce::TextEditor::shadowColourId },
    { Attribute::textBoxTextEditColour, juce::TextEditor::textColourId },
    { Attribute::textBoxTextEditBackgroundColour, juce::TextEditor::backgroundColourId },
    { Attribute::comboBoxBackgroundColour, juce::ComboBox::backgroundColourId },
    { Attribute::popupMenuBackgroundColour, juce::PopupMenu::backgroundColourId },
    { Attribute::textButtonColour, juce::TextButton::buttonColourId },
    { Attribute::SliderBackgroundColour, juce::Slider::backgroundColourId },
    { Attribute::SliderFillColour, juce::Slider::rotarySliderFillColourId },
    { Attribute::SliderOutlineColour, juce::Slider::rotarySliderOutlineColourId },
    { Attribute::SliderThumbColour, juce::Slider::thumbColourId },
    { Attribute::SliderTrackColour, juce::Slider::trackColourId },
};

// A missing colour attribute reads as "0xffffffff", which is opaque white. For example,
// "0xff102030" has nine hexadecimal digits, so the last eight give alpha 0xff, red 0x10, green
// 0x20 and blue 0x30.
juce::Colour colourAttribute (const juce::XmlElement& element, juce::StringRef name)
{
    return UIConfigurator::parseColour (textAttribute (element, name, "0xffffffff"));
}

// Every "Tabs" child of a layout passes through here. Coordinates are overwritten by each one,
// while names keep being appended to the same list.
void readTabs (const juce::XmlElement& element, UITabsConfiguration& tabs)
{
    tabs.x = intAttribute (element, Attribute::x, 0);
    tabs.y = intAttribute (element, Attribute::y, 0);
    tabs.w = intAttribute (element, Attribute::w, 0);
    tabs.h = intAttribute (element, Attribute::h, 0);
    tabs.visible = boolAttribute (element, Attribute::visible, false);

    // Only the leading run of "Tab" children counts. The first child with another tag ends the
    // loop, so any "Tab" after it is ignored without an error.
    for (auto* tab : element.getChildIterator())
    {
        if (! hasTag (*tab, Tag::Tab))
            break;
        tabs.names.add (textAttribute (*tab, Attribute::name));
    }
}

// Controls are kept in document order, and namesakes are kept as well. The lookups of
// UIConfiguration return the first match.
void readElement (const juce::XmlElement& element, UIConfiguration& configuration, ErrorInfo& errors)
{
    UIElementConfiguration config;
    config.name = textAttribute (element, Attribute::name);
    // A control without a name could never be found by the lookups, so it is reported and not
    // stored.
    if (config.name.isEmpty())
    {
        errors.addUncoded ("<UI> XML Element has empty name !");
        return;
    }
    config.lookAndFeel = textAttribute (element, Attribute::lookAndFeel);
    config.x = intAttribute (element, Attribute::x, -1);
    config.y = intAttribute (element, Attribute::y, -1);
    config.w = intAttribute (element, Attribute::w, -1);
    config.h = intAttribute (element, Attribute::h, -1);
    config.sizeX = intAttribute (element, Attribute::sizeX, -1);
    config.sizeY = intAttribute (element, Attribute::sizeY, -1);
    config.param = textAttribute (element, Attribute::param);
    // The default is invisible, so an element without visible="true" is skipped by
    // getElementConfigIfVisible.
    config.visible = boolAttribute (element, Attribute::visible, false);
    config.showTextBox = boolAttribute (element, Attribute::showTextBox, false);
    config.tab = textAttribute (element, Attribute::tab);
    configuration.elements.push_back (config);
}

// Draws are appended in document order, so a later draw paints over an earlier one on the same
// tab.
void readDraw (const juce::XmlElement& element, UIConfiguration& configuration, ErrorInfo& errors)
{
    UIDrawConfiguration draw;
    const auto type = textAttribute (element, Attribute::type);
    for (auto& [word, kind] : drawKinds)
        if (type == word)
            draw.kind = kind;

    // An unknown or missing type drops only this draw. Reading goes on with the next child.
    if (draw.kind == UIDrawConfiguration::Kind::none)
    {
        errors.addUncoded ("<Draw> Draw element has invalid type: " + type);
        return;
    }

    const auto fill = textAttribute (element, Attribute::fill, "Solid");
    // This must be reset because the field's initialiser is solid. Without the reset, an
    // unrecognised fill word would silently become solid.
    draw.fill = UIDrawConfiguration::Fill::none;
    for (auto& [word, kind] : fillKinds)
        if (fill == word)
            draw.fill = kind;

    draw.text = textAttribute (element, Attribute::text);
    draw.x = intAttribute (element, Attribute::x, -1);
    draw.y = intAttribute (element, Attribute::y, -1);
    draw.w = intAttribute (element, Attribute::w, -1);
    draw.h = intAttribute (element, Attribute::h, -1);
    draw.xTo = intAttribute (element, Attribute::xTo, -1);
    draw.yTo = intAttribute (element, Attribute::yTo, -1);
    draw.gx = intAttribute (element, Attribute::gx, -1);
    draw.gy = intAttribute (element, Attribute::gy, -1);
    draw.gxTo = intAttribute (element, Attribute::gxTo, -1);
    draw.gyTo = intAttribute (element, Attribute::gyTo, -1);
    draw.thickness = floatAttribute (element, Attribute::thickness, 1.0f);
    draw.cornerSize = floatAttribute (element, Attribute::cornerSize, 5.0f);
    draw.drawPx = intAttribute (element, Attribute::drawPx, 5);
    draw.skipPx = intAttribute (element, Attribute::skipPx, 5);
    draw.fontSize = floatAttribute (element, Attribute::fontSize, 15.0f);
    draw.colour = colourAttribute (element, Attribute::colour);
    draw.colourTo = colourAttribute (element, Attribute::colourTo);
    draw.tab = textAttribute (element, Attribute::tab);
    configuration.draws.push_back (draw);
}

void readLookAndFeels (const juce::XmlElement& element, UIConfiguration& configuration, SampleBin* sampleBin,
                       ErrorInfo& errors)
{
    // Each child that is not a "LookAndFeel" is reported and skipped, and the rest are still read.
    for (auto* child : element.getChildIterator())
    {
        if (! hasTag (*child, Tag::LookAndFeel))
        {
            errors.addUncoded ("<UI> XML expected <LookAndFeel>, got:" + child->getTagName());
            continue;
        }
        UIConfigurator::createLookAndFeel (child, configuration, sampleBin);
    }
}

void readLayout (const juce::XmlElement& element, SampleBin* sampleBin, UIConfigurations& set, ErrorInfo& errors)
{
    auto configuration = std::make_unique<UIConfiguration>();
    UIConfigurator::createPatchUIConfiguration (&element, sampleBin, *configuration, errors);
    // add's result is ignored, so a dropped duplicate adds no message to errors.
    set.add (std::move (configuration));  // a later layout of an existing name is dropped
}
}  // namespace

std::unique_ptr<juce::XmlElement> UIConfigurator::loadLayoutDocument (const juce::File& file, ErrorInfo& errors)
{
    juce::FileInputStream input (file);
    // A missing file and a file that cannot be opened give the same single message.
    if (! file.existsAsFile() || ! input.openedOk())
    {
        errors.addUncoded ("ui could not be loaded from file.");
        return nullptr;
    }
    return parseLayoutDocument (input.readEntireStreamAsString(), errors);
}

std::unique_ptr<juce::XmlElement> UIConfigurator::parseLayoutDocument (const juce::String& text, ErrorInfo& errors)
{
    // Malformed text and a well-formed document with another root tag are both reported as "no UI
    // tag".
    auto root = parseDocument (text);
    if (root == nullptr || ! hasTag (*root, Tag::UI))
    {
        errors.addUncoded ("ui.xml has no UI tag.");
        return nullptr;
    }
    return root;
}

std::unique_ptr<UIConfigurations> UIConfigurator::readUIConfigurations (const juce::XmlElement* uiElement,
                                                                        SampleBin* sampleBin, ErrorInfo& errors)
{
    if (uiElement == nullptr)
    {
        errors.add (1632660841, "No UI configuration available in bin.");
        return nullptr;
    }

    auto set = std::make_unique<UIConfigurations>();
    // A missing version attribute counts as "0.0", so a root without one is read as one layout and
    // any "Patch" children are not treated as layouts.
    if (textAttribute (*uiElement, Attribute::version, "0.0") == "0.0")
    {
        readLayout (*uiElement, sampleBin, *set, errors);
        return set;
    }

    // A versioned root with no "Patch" children yields an empty set, not null.
    for (auto* child : uiElement->getChildIterator())
    {
        if (! hasTag (*child, Tag::Patch))
        {
            errors.addUncoded ("<UI> XML expected <Patch>, got:" + child->getTagName());
            continue;
        }
        readLayout (*child, sampleBin, *set, errors);
    }
    // The set is returned even when messages were recorded along the way. Deciding whether to keep
    // it is left to the caller.
    return set;
}

void UIConfigurator::createPatchUIConfiguration (const juce::XmlElement* element, SampleBin* sampleBin,
                                                 UIConfiguration& configuration, ErrorInfo& errors)
{
    if (element == nullptr)
        return;

    // These defaults apply whenever the attribute is absent. The reader's height default of 400
    // and its showBackground default of true override the field initialisers of 480 and false.
    configuration.name = textAttribute (*element, Attribute::name, "standard");
    configuration.background = textAttribute (*element, Attribute::background, "background");
    configuration.width = intAttribute (*element, Attribute::w, 640);
    configuration.height = intAttribute (*element, Attribute::h, 400);
    configuration.showBackground = boolAttribute (*element, Attribute::showBackground, true);
    configuration.showReloadPatchesButton = boolAttribute (*element, Attribute::showReloadPatchesButton, false);
    configuration.showReloadUIButton = boolAttribute (*element, Attribute::showReloadUIButton, false);

    // Children with any other tag are ignored without a message, unlike wrong children inside
    // "LookAndFeels" or a versioned root.
    for (auto* child : element->getChildIterator())
    {
        if (hasTag (*child, Tag::Tabs))
            readTabs (*child, configuration.tabs);
        else if (hasTag (*child, Tag::Element))
            readElement (*child, configuration, errors);
        else if (hasTag (*child, Tag::Draw))
            readDraw (*child, configuration, errors);
        else if (hasTag (*child, Tag::LookAndFeels))
            readLookAndFeels (*child, configuration, sampleBin, errors);
    }
}

InstrumentLookAndFeel* UIConfigurator::createLookAndFeel (const juce::XmlElement* element,
                                                          UIConfiguration& configuration, SampleBin*)
{
    if (element == nullptr)
        return nullptr;

    auto lookAndFeel = std::make_unique<InstrumentLookAndFeel>();
    // Only colours whose attribute is present are set. Every other colour id keeps the value
    // InstrumentLookAndFeel starts with.
    for (auto& [attribute, colourId] : lookAndFeelColours)
        if (element->hasAttribute (attribute))
            lookAndFeel->setColour (colourId, parseColour (element->getStringAttribute (attribute)));

    // The raw pointer is taken before the move because the map then owns the object. The pointer
    // stays valid only while the configuration keeps this entry.
    auto* created = lookAndFeel.get();
    // A namesake defined earlier is released here: nothing refers to it while the layout is read.
    configuration.lookAndFeels[textAttribute (*element, Attribute::name, "default")] = std::move (lookAndFeel);
    return created;
}

juce::Colour UIConfigurator::parseColour (const juce::String& text)
{
    return juce::Colour (static_cast<juce::uint32> (text.getHexValue32()));
}

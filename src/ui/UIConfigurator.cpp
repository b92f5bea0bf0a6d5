#include "ui/UIConfigurator.h"

#include "definitions/XmlReading.h"

#include <utility>

using namespace XmlReading;

namespace
{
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

const std::pair<const char*, UIDrawConfiguration::Fill> fillKinds[] = {
    { "Solid", UIDrawConfiguration::Fill::solid },
    { "Gradient", UIDrawConfiguration::Fill::gradient },
    { "HGradient", UIDrawConfiguration::Fill::hGradient },
    { "VGradient", UIDrawConfiguration::Fill::vGradient },
    { "RGradient", UIDrawConfiguration::Fill::rGradient },
};

// Each colour attribute of a "LookAndFeel" element and the colour it sets.
const std::pair<const char*, int> lookAndFeelColours[] = {
    { "textBoxBackgroundColour", juce::Slider::textBoxBackgroundColourId },
    { "textBoxTextColour", juce::Slider::textBoxTextColourId },
    { "textBoxHighlightColour", juce::Slider::textBoxHighlightColourId },
    { "textBoxHighlightedTextColour", juce::TextEditor::highlightedTextColourId },
    { "textBoxOutlineColour", juce::Slider::textBoxOutlineColourId },
    { "textBoxFocusedOutlineColour", juce::TextEditor::focusedOutlineColourId },
    { "textBoxShadowColour", juce::TextEditor::shadowColourId },
    { "textBoxTextEditColour", juce::TextEditor::textColourId },
    { "textBoxTextEditBackgroundColour", juce::TextEditor::backgroundColourId },
    { "comboBoxBackgroundColour", juce::ComboBox::backgroundColourId },
    { "popupMenuBackgroundColour", juce::PopupMenu::backgroundColourId },
    { "textButtonColour", juce::TextButton::buttonColourId },
    { "SliderBackgroundColour", juce::Slider::backgroundColourId },
    { "SliderFillColour", juce::Slider::rotarySliderFillColourId },
    { "SliderOutlineColour", juce::Slider::rotarySliderOutlineColourId },
    { "SliderThumbColour", juce::Slider::thumbColourId },
    { "SliderTrackColour", juce::Slider::trackColourId },
};

juce::Colour colourAttribute (const juce::XmlElement& element, juce::StringRef name)
{
    return UIConfigurator::parseColour (textAttribute (element, name, "0xffffffff"));
}

void readTabs (const juce::XmlElement& element, UITabsConfiguration& tabs)
{
    tabs.x = intAttribute (element, "x", 0);
    tabs.y = intAttribute (element, "y", 0);
    tabs.w = intAttribute (element, "w", 0);
    tabs.h = intAttribute (element, "h", 0);
    tabs.visible = boolAttribute (element, "visible", false);

    for (auto* tab : element.getChildIterator())
    {
        if (! hasTag (*tab, "Tab"))
            break;
        tabs.names.add (textAttribute (*tab, "name"));
    }
}

void readElement (const juce::XmlElement& element, UIConfiguration& configuration, ErrorInfo& errors)
{
    UIElementConfiguration config;
    config.name = textAttribute (element, "name");
    if (config.name.isEmpty())
    {
        errors.addUncoded ("<UI> XML Element has empty name !");
        return;
    }
    config.lookAndFeel = textAttribute (element, "lookAndFeel");
    config.x = intAttribute (element, "x", -1);
    config.y = intAttribute (element, "y", -1);
    config.w = intAttribute (element, "w", -1);
    config.h = intAttribute (element, "h", -1);
    config.sizeX = intAttribute (element, "sizeX", -1);
    config.sizeY = intAttribute (element, "sizeY", -1);
    config.param = textAttribute (element, "param");
    config.visible = boolAttribute (element, "visible", false);
    config.showTextBox = boolAttribute (element, "showTextBox", false);
    config.tab = textAttribute (element, "tab");
    configuration.elements.push_back (config);
}

void readDraw (const juce::XmlElement& element, UIConfiguration& configuration, ErrorInfo& errors)
{
    UIDrawConfiguration draw;
    const auto type = textAttribute (element, "type");
    for (auto& [word, kind] : drawKinds)
        if (type == word)
            draw.kind = kind;

    if (draw.kind == UIDrawConfiguration::Kind::none)
    {
        errors.addUncoded ("<Draw> Draw element has invalid type: " + type);
        return;
    }

    const auto fill = textAttribute (element, "fill", "Solid");
    draw.fill = UIDrawConfiguration::Fill::none;
    for (auto& [word, kind] : fillKinds)
        if (fill == word)
            draw.fill = kind;

    draw.text = textAttribute (element, "text");
    draw.x = intAttribute (element, "x", -1);
    draw.y = intAttribute (element, "y", -1);
    draw.w = intAttribute (element, "w", -1);
    draw.h = intAttribute (element, "h", -1);
    draw.xTo = intAttribute (element, "xTo", -1);
    draw.yTo = intAttribute (element, "yTo", -1);
    draw.gx = intAttribute (element, "gx", -1);
    draw.gy = intAttribute (element, "gy", -1);
    draw.gxTo = intAttribute (element, "gxTo", -1);
    draw.gyTo = intAttribute (element, "gyTo", -1);
    draw.thickness = floatAttribute (element, "thickness", 1.0f);
    draw.cornerSize = floatAttribute (element, "cornerSize", 5.0f);
    draw.drawPx = intAttribute (element, "drawPx", 5);
    draw.skipPx = intAttribute (element, "skipPx", 5);
    draw.fontSize = floatAttribute (element, "fontSize", 15.0f);
    draw.colour = colourAttribute (element, "colour");
    draw.colourTo = colourAttribute (element, "colourTo");
    draw.tab = textAttribute (element, "tab");
    configuration.draws.push_back (draw);
}

void readLookAndFeels (const juce::XmlElement& element, UIConfiguration& configuration, SampleBin* sampleBin,
                       ErrorInfo& errors)
{
    for (auto* child : element.getChildIterator())
    {
        if (! hasTag (*child, "LookAndFeel"))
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
    set.add (std::move (configuration));  // a later layout of an existing name is dropped
}
}  // namespace

std::unique_ptr<juce::XmlElement> UIConfigurator::loadLayoutDocument (const juce::File& file, ErrorInfo& errors)
{
    juce::FileInputStream input (file);
    if (! file.existsAsFile() || ! input.openedOk())
    {
        errors.addUncoded ("ui could not be loaded from file.");
        return nullptr;
    }
    return parseLayoutDocument (input.readEntireStreamAsString(), errors);
}

std::unique_ptr<juce::XmlElement> UIConfigurator::parseLayoutDocument (const juce::String& text, ErrorInfo& errors)
{
    auto root = parseDocument (text);
    if (root == nullptr || ! hasTag (*root, "UI"))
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
    if (textAttribute (*uiElement, "version", "0.0") == "0.0")
    {
        readLayout (*uiElement, sampleBin, *set, errors);
        return set;
    }

    for (auto* child : uiElement->getChildIterator())
    {
        if (! hasTag (*child, "Patch"))
        {
            errors.addUncoded ("<UI> XML expected <Patch>, got:" + child->getTagName());
            continue;
        }
        readLayout (*child, sampleBin, *set, errors);
    }
    return set;
}

void UIConfigurator::createPatchUIConfiguration (const juce::XmlElement* element, SampleBin* sampleBin,
                                                 UIConfiguration& configuration, ErrorInfo& errors)
{
    if (element == nullptr)
        return;

    configuration.name = textAttribute (*element, "name", "standard");
    configuration.background = textAttribute (*element, "background", "background");
    configuration.width = intAttribute (*element, "w", 640);
    configuration.height = intAttribute (*element, "h", 400);
    configuration.showBackground = boolAttribute (*element, "showBackground", true);
    configuration.showReloadPatchesButton = boolAttribute (*element, "showReloadPatchesButton", false);
    configuration.showReloadUIButton = boolAttribute (*element, "showReloadUIButton", false);

    for (auto* child : element->getChildIterator())
    {
        if (hasTag (*child, "Tabs"))
            readTabs (*child, configuration.tabs);
        else if (hasTag (*child, "Element"))
            readElement (*child, configuration, errors);
        else if (hasTag (*child, "Draw"))
            readDraw (*child, configuration, errors);
        else if (hasTag (*child, "LookAndFeels"))
            readLookAndFeels (*child, configuration, sampleBin, errors);
    }
}

InstrumentLookAndFeel* UIConfigurator::createLookAndFeel (const juce::XmlElement* element,
                                                          UIConfiguration& configuration, SampleBin*)
{
    if (element == nullptr)
        return nullptr;

    auto lookAndFeel = std::make_unique<InstrumentLookAndFeel>();
    for (auto& [attribute, colourId] : lookAndFeelColours)
        if (element->hasAttribute (attribute))
            lookAndFeel->setColour (colourId, parseColour (element->getStringAttribute (attribute)));

    auto* created = lookAndFeel.get();
    // A namesake defined earlier is released here: nothing refers to it while the layout is read.
    configuration.lookAndFeels[textAttribute (*element, "name", "default")] = std::move (lookAndFeel);
    return created;
}

juce::Colour UIConfigurator::parseColour (const juce::String& text)
{
    return juce::Colour (static_cast<juce::uint32> (text.getHexValue32()));
}

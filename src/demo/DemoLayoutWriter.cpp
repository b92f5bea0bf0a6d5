/*
 * Builds a layout element's XML one child at a time. The constructor stamps the layout's name,
 * background and size, and each later call appends a Tabs, LookAndFeels, Element or Draw child in
 * call order. Two pieces of writer state, the current tab and the current look-and-feel set
 * through onTab and withLookAndFeel, are copied onto the elements created after they are set. So
 * the calls for one tab have to follow its onTab call. Colours are written as zero-padded hex
 * strings.
 */
#include "DemoLayoutWriter.h"

#include <cmath>

namespace
{
// Formats an ARGB value as eight hex digits after "0x", padding on the left, so 0xabc becomes
// "0x00000abc".
juce::String hex (juce::uint32 colour)
{
    return "0x" + juce::String::toHexString ((juce::int64) colour).paddedLeft ('0', 8);
}
}  // namespace

DemoLayoutWriter::DemoLayoutWriter (juce::XmlElement& layoutElement, const juce::String& name, int width, int height)
    : layout (layoutElement)
{
    layout.setAttribute ("name", name);
    // The background image is always named "background", whatever the layout's name.
    layout.setAttribute ("background", "background");
    layout.setAttribute ("w", width);
    layout.setAttribute ("h", height);
}

void DemoLayoutWriter::tabs (int x, int y, int w, int h, const juce::StringArray& names)
{
    auto* bar = layout.createNewChildElement ("Tabs");
    bar->setAttribute ("x", x);
    bar->setAttribute ("y", y);
    bar->setAttribute ("w", w);
    bar->setAttribute ("h", h);
    bar->setAttribute ("visible", "1");
    for (auto& name : names)
        bar->createNewChildElement ("Tab")->setAttribute ("name", name);
}

void DemoLayoutWriter::addLookAndFeel (const juce::String& name, std::initializer_list<std::pair<const char*, juce::uint32>> colours)
{
    // The LookAndFeels container is created on the first call and reused after that. Every
    // look-and-feel lands in that one element, placed among the children where the first one was
    // added.
    if (lookAndFeels == nullptr)
        lookAndFeels = layout.createNewChildElement ("LookAndFeels");
    auto* element = lookAndFeels->createNewChildElement ("LookAndFeel");
    element->setAttribute ("name", name);
    for (auto& [attribute, colour] : colours)
        element->setAttribute (attribute, hex (colour));
}

juce::XmlElement& DemoLayoutWriter::control (const juce::String& name, int x, int y, int w, int h)
{
    auto* element = layout.createNewChildElement ("Element");
    element->setAttribute ("name", name);
    element->setAttribute ("x", x);
    element->setAttribute ("y", y);
    element->setAttribute ("w", w);
    element->setAttribute ("h", h);
    element->setAttribute ("visible", "1");
    // Tab and look-and-feel attributes are written only when they are set, so background controls
    // carry neither.
    if (tab.isNotEmpty())
        element->setAttribute ("tab", tab);
    if (lookAndFeel.isNotEmpty())
        element->setAttribute ("lookAndFeel", lookAndFeel);
    return *element;
}

juce::XmlElement& DemoLayoutWriter::knob (const juce::String& name, int x, int y, int w, int h)
{
    auto& element = control (name, x, y, w, h);
    element.setAttribute ("showTextBox", "1");
    return element;
}

void DemoLayoutWriter::captionedKnob (const juce::String& name, const juce::String& caption, int x, int y, int w, int h)
{
    knob (name, x, y, w, h);
    // The caption box starts one pixel below the knob and is 16 pixels high; its x is replaced
    // below.
    auto& text = draw ("Text", x, y + h + 1, w, 16, 0xffe8e8e8);
    text.setAttribute ("text", caption);
    text.setAttribute ("fontSize", 13);
    // Text draws are left-aligned: a caption is centred by an estimate of its width (about 6.5 pixels a
    // letter at this size), which keeps fonts out of the tools that write the demos.
    const int textWidth = (int) std::lround (6.5 * caption.length());
    // Worked example: a six-letter caption is estimated at 39 pixels, so under a 60-pixel knob it
    // starts at x + 10. A caption wider than the knob starts at x.
    text.setAttribute ("x", x + juce::jmax (0, (w - textWidth) / 2));
}

void DemoLayoutWriter::caption (const juce::String& text, int x, int y, int w, float fontSize, juce::uint32 colour)
{
    // The box height is the font size plus four, for example 17 at size 13; a fractional size is
    // truncated first.
    auto& element = draw ("Text", x, y, w, (int) fontSize + 4, colour);
    element.setAttribute ("text", text);
    element.setAttribute ("fontSize", fontSize);
}

juce::XmlElement& DemoLayoutWriter::draw (const char* type, int x, int y, int w, int h, juce::uint32 colour)
{
    auto* element = layout.createNewChildElement ("Draw");
    element->setAttribute ("type", type);
    element->setAttribute ("x", x);
    element->setAttribute ("y", y);
    element->setAttribute ("w", w);
    element->setAttribute ("h", h);
    element->setAttribute ("colour", hex (colour));
    // Drawings take the current tab but never the current look-and-feel.
    if (tab.isNotEmpty())
        element->setAttribute ("tab", tab);
    return *element;
}

juce::XmlElement& DemoLayoutWriter::line (const char* type, int x, int y, int xTo, int yTo, juce::uint32 colour, float thickness)
{
    // A placeholder width and height are written and then removed, so a line element carries only
    // its two end points.
    auto& element = draw (type, x, y, -1, -1, colour);
    element.removeAttribute ("w");
    element.removeAttribute ("h");
    element.setAttribute ("xTo", xTo);
    element.setAttribute ("yTo", yTo);
    element.setAttribute ("thickness", thickness);
    return element;
}

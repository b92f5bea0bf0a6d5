#pragma once

#include <juce_core/juce_core.h>

// Writes the pieces of a demo instrument's layout ("ui.xml") into one layout element: controls,
// captions, drawings, instrument tabs and coloured look-and-feels, each on the background or on a
// named tab. Keeps the demo layouts short enough to read as a page design. Any thread.
class DemoLayoutWriter
{
public:
    // Writes into `layout` (a "Patch" element, or the "UI" root of a single-layout file) and sets its
    // name, background image name and size.
    DemoLayoutWriter (juce::XmlElement& layout, const juce::String& name, int width, int height);

    // Controls and drawings written after this call go on this tab ("" for the background).
    void onTab (const juce::String& tabName) { tab = tabName; }

    // Controls and drawings written after this call use this look-and-feel ("" for the default).
    void withLookAndFeel (const juce::String& name) { lookAndFeel = name; }

    // The instrument tabs: a tab bar with these pages at these bounds on the background.
    void tabs (int x, int y, int w, int h, const juce::StringArray& names);

    // A look-and-feel with its colours, as pairs of colour attribute and ARGB value.
    void addLookAndFeel (const juce::String& name, std::initializer_list<std::pair<const char*, juce::uint32>> colours);

    // A visible control; knobs show their text box.
    juce::XmlElement& control (const juce::String& name, int x, int y, int w, int h);
    juce::XmlElement& knob (const juce::String& name, int x, int y, int w, int h);

    // A knob with its caption centred below it.
    void captionedKnob (const juce::String& name, const juce::String& caption, int x, int y, int w, int h);

    // A caption, left-aligned in its box.
    void caption (const juce::String& text, int x, int y, int w, float fontSize = 13.0f, juce::uint32 colour = 0xffe8e8e8);

    // A drawing of the given type with its box; further attributes are set on the returned element.
    juce::XmlElement& draw (const char* type, int x, int y, int w, int h, juce::uint32 colour);

    // A line of the given type ("Line", "BevLine", "DashLine") from (x, y) to (xTo, yTo).
    juce::XmlElement& line (const char* type, int x, int y, int xTo, int yTo, juce::uint32 colour, float thickness = 1.0f);

private:
    juce::XmlElement& layout;
    juce::XmlElement* lookAndFeels = nullptr;
    juce::String tab;
    juce::String lookAndFeel;
};

#pragma once

#include "common/ErrorInfo.h"
#include "ui/UIConfiguration.h"

#include <juce_core/juce_core.h>

#include <memory>

class SampleBin;

// Reads an instrument's layout document into UIConfigurations. Every problem adds one message
// (without a code) to the ErrorInfo and reading goes on with the next child; a caller discards the
// whole set when any message was recorded. It builds new objects only and touches no component, so it
// may run on the loading thread.
class UIConfigurator
{
public:
    // Reads and parses the layout document of a bin folder. Returns null after recording
    // "ui could not be loaded from file." or "ui.xml has no UI tag.". Any thread.
    static std::unique_ptr<juce::XmlElement> loadLayoutDocument (const juce::File& file, ErrorInfo& errors);

    // Parses layout document text; returns null after recording "ui.xml has no UI tag." when the text
    // is not well-formed XML or its root is not "UI". Any thread.
    static std::unique_ptr<juce::XmlElement> parseLayoutDocument (const juce::String& text, ErrorInfo& errors);

    // Reads every layout of a "UI" root: the root itself for version "0.0", else each "Patch" child.
    // A null root means the bin holds no layout document. Returns the set read so far, or null for a
    // null root. Loading thread.
    static std::unique_ptr<UIConfigurations> readUIConfigurations (const juce::XmlElement* uiElement,
                                                                   SampleBin* sampleBin, ErrorInfo& errors);

    // Reads one layout element (a "Patch" element or a single-layout "UI" root). Loading thread.
    static void createPatchUIConfiguration (const juce::XmlElement* element, SampleBin* sampleBin,
                                            UIConfiguration& configuration, ErrorInfo& errors);

    // Builds a look-and-feel from a "LookAndFeel" element and stores it in the configuration under its
    // name, replacing an earlier one of that name. Loading thread.
    static InstrumentLookAndFeel* createLookAndFeel (const juce::XmlElement* element, UIConfiguration& configuration,
                                                     SampleBin* sampleBin);

    // A 32-bit ARGB colour from hexadecimal text: characters that are not hexadecimal digits are
    // ignored and of more than eight digits the last eight count. Any thread.
    static juce::Colour parseColour (const juce::String& text);
};

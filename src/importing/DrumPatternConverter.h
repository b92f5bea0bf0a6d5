#pragma once

#include "ImportedInstrument.h"
#include "common/ErrorInfo.h"

// Converts the patterns of a drum kit's song (".h2song") or pattern file (".h2pattern") into the
// document of a pattern file. The song's pattern groups (the patterns that play together at one
// place of the song) become the parts of one style of one genre named after the song; each part has
// one step variant that merges its patterns, with one track per kit instrument played, on the finest
// grid that the song's resolution and the notes' positions need.
class DrumPatternConverter
{
public:
    static constexpr int patternKey = 24;
    static constexpr int stopKey = 25;
    static constexpr int muteKey = 26;
    static constexpr int firstSelectKey = 28;  // genres, styles and parts from here upward

    // Tool thread. The "Patterns" document, or null after messages.
    static std::unique_ptr<juce::XmlElement> convert (const juce::File& patternSource, const juce::File& kitFolder,
                                                      ImportedInstrument& instrument, ErrorInfo& errors);
};

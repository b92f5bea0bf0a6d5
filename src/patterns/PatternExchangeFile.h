#pragma once

#include "PatternDefinition.h"

#include "common/ErrorInfo.h"

#include <juce_core/juce_core.h>

// The ".pxc" export file that carries one branch of the pattern tree: a "PatternExport" root whose
// "Type" names the level, holding the written element of one genre, style, part or variant.
// Message thread only. Imports append to the tree; while a player exists, wrap them in
// PatternPlayData::ScopedTreeEdit.
class PatternExchangeFile
{
public:
    static constexpr const char* fileExtension = ".pxc";

    // Write the branch to file, replacing it only once the new text is complete. False on failure.
    static bool exportGenre (const PatternGenreDefinition& genre, const juce::File& file);
    static bool exportStyle (const PatternStyleDefinition& style, const juce::File& file);
    static bool exportPart (const PatternPartDefinition& part, const juce::File& file);
    static bool exportVariant (const PatternVariantDefinition& variant, const juce::File& file);

    // Read the branch from file and, when it was read without error, append it to target and mark
    // target modified. Returns true when something was appended; messages go to errors. A file of the
    // right type whose root holds no element of that level is ignored without a message.
    static bool importGenre (const juce::File& file, PatternsDefinition& target, ErrorInfo& errors);
    static bool importStyle (const juce::File& file, PatternGenreDefinition& target, ErrorInfo& errors);
    static bool importPart (const juce::File& file, PatternStyleDefinition& target, ErrorInfo& errors);
    // The variant takes the part's bars; its tracks are padded to the part's full grid.
    static bool importVariant (const juce::File& file, PatternPartDefinition& target, ErrorInfo& errors);

private:
    template <typename Node>
    static bool exportNode (const Node& node, const char* type, const juce::File& file);

    // The element of the expected level, or null (with a message when the file is not of that type).
    static std::unique_ptr<juce::XmlElement> readBranch (const juce::File& file, const juce::String& type, ErrorInfo& errors);
};

#pragma once

#include "common/ErrorInfo.h"

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <vector>

// The regions of an SFZ file with every opcode that applies to each: the file and its #include files
// are read with their #define substitutions, comments are removed, and each region takes the opcodes
// of the <control>, <global>, <master> and <group> headers above it, its own last. Opcodes under
// other headers are not applied; those headers are counted.
class SfzDocument
{
public:
    using Opcodes = std::map<juce::String, juce::String>;

    // Tool thread. False after messages when a file cannot be read, an #include is missing or
    // cyclic, or the text is malformed.
    bool read (const juce::File& sfzFile, ErrorInfo& errors);

    const std::vector<Opcodes>& getRegions() const { return regions; }
    // Headers other than the five above, by name, with the number of times met.
    const std::map<juce::String, int>& getOtherHeaders() const { return otherHeaders; }

private:
    static constexpr int deepestInclude = 32;
    // #define values may hold other defines, so a few lines can grow the text without bound.
    static constexpr size_t largestText = 16 * 1024 * 1024;

    bool expand (const juce::File& file, juce::Array<juce::File>& includeStack, std::string& text, ErrorInfo& errors);
    juce::String substituteDefines (const juce::String& line) const;
    bool parse (const juce::String& text, const juce::File& sfzFile, ErrorInfo& errors);
    void startHeader (const juce::String& header);
    void setOpcode (const juce::String& name, const juce::String& value);

    juce::File root;
    std::vector<std::pair<juce::String, juce::String>> defines;  // in order of definition
    std::vector<Opcodes> regions;
    std::map<juce::String, int> otherHeaders;

    enum class Level
    {
        none,
        control,
        global,
        master,
        group,
        region,
        other
    };
    Level level = Level::none;
    Opcodes control, global, master, group;
};

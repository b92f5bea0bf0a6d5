#pragma once

#include "editor/patterns/PatternListboxModel.h"
#include "patterns/PatternDefinition.h"

// The part list: the selected style's parts. A part row drags out the clip that selects and starts
// the part (pattern key with the genre, style and part keys).
class PatternPartListboxModel : public PatternListboxModel
{
public:
    explicit PatternPartListboxModel (ActionBroadcasterHandler* handler) : PatternListboxModel (handler, 34, 30)
    {
        drawsDragRows = true;
    }

    // The style whose parts are the rows, or null for an empty list, and the nodes above it.
    PatternStyleDefinition* source = nullptr;
    const PatternGenreDefinition* genre = nullptr;
    const PatternsDefinition* patterns = nullptr;

    int getNumRows() override { return source == nullptr ? 0 : (int) source->parts.size(); }

    juce::String getRowText (int row) const override
    {
        if (source == nullptr || row < 0 || row >= (int) source->parts.size())
            return {};
        return source->parts[(size_t) row].name;
    }

    std::unique_ptr<MidiSequenceFactoryBase> createFactory (int row) const override
    {
        if (source == nullptr || genre == nullptr || patterns == nullptr || row < 0 || row >= (int) source->parts.size())
            return nullptr;
        return std::make_unique<PartMidiSequenceFactory> (*patterns, *genre, *source, source->parts[(size_t) row]);
    }
};

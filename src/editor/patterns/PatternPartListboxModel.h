#pragma once

#include "editor/patterns/PatternLevelListboxModel.h"

// The part list: the selected style's parts. A part row drags out the clip that selects and starts
// the part (pattern key with the genre, style and part keys).
class PatternPartListboxModel : public PatternLevelListboxModel<2>
{
public:
    explicit PatternPartListboxModel (ActionBroadcasterHandler* handler) : PatternLevelListboxModel (handler)
    {
        drawsDragRows = true;
    }

    // The nodes above the style, whose keys the clip plays.
    const PatternGenreDefinition* genre = nullptr;
    const PatternsDefinition* patterns = nullptr;

    std::unique_ptr<MidiSequenceFactoryBase> createFactory (int row) const override
    {
        auto* part = nodeAt (row);
        if (part == nullptr || genre == nullptr || patterns == nullptr)
            return nullptr;
        return std::make_unique<PartMidiSequenceFactory> (*patterns, *genre, *source, *part);
    }
};

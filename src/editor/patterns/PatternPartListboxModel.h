#pragma once

#include "editor/patterns/PatternListboxModel.h"
#include "patterns/PatternDefinition.h"

// The part list: the selected style's parts.
class PatternPartListboxModel : public PatternListboxModel
{
public:
    explicit PatternPartListboxModel (ActionBroadcasterHandler* broadcasters) : PatternListboxModel (broadcasters, 34, 30) { drawsDragRows = true; }

    // The node whose children are the rows, or null for an empty list.
    PatternStyleDefinition* source = nullptr;

    int getNumRows() override { return source == nullptr ? 0 : (int) source->parts.size(); }

    juce::String getRowText (int row) const override
    {
        if (source == nullptr || row < 0 || row >= (int) source->parts.size())
            return {};
        return source->parts[(size_t) row].name;
    }
};

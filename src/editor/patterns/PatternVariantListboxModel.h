#pragma once

#include "editor/patterns/PatternListboxModel.h"
#include "patterns/PatternDefinition.h"

// The variant list: the selected part's variants.
class PatternVariantListboxModel : public PatternListboxModel
{
public:
    explicit PatternVariantListboxModel (ActionBroadcasterHandler* broadcasters) : PatternListboxModel (broadcasters, 35, 31) { drawsDragRows = true; }

    // The node whose children are the rows, or null for an empty list.
    PatternPartDefinition* source = nullptr;

    int getNumRows() override { return source == nullptr ? 0 : (int) source->variants.size(); }

    juce::String getRowText (int row) const override
    {
        if (source == nullptr || row < 0 || row >= (int) source->variants.size())
            return {};
        return source->variants[(size_t) row].name;
    }
};

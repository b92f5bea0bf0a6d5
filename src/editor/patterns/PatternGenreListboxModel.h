#pragma once

#include "editor/patterns/PatternListboxModel.h"
#include "patterns/PatternDefinition.h"

// The genre list: the pattern tree's genres, factory-made ones marked with "*".
class PatternGenreListboxModel : public PatternListboxModel
{
public:
    explicit PatternGenreListboxModel (ActionBroadcasterHandler* handler) : PatternListboxModel (handler, 32, 28) {}

    // The node whose children are the rows, or null for an empty list.
    PatternsDefinition* source = nullptr;

    int getNumRows() override { return source == nullptr ? 0 : (int) source->genres.size(); }

    juce::String getRowText (int row) const override
    {
        if (source == nullptr || row < 0 || row >= (int) source->genres.size())
            return {};
        return (source->genres[(size_t) row].fromMan ? "*" : "") + source->genres[(size_t) row].name;
    }
};

#pragma once

#include "editor/patterns/PatternListboxModel.h"
#include "patterns/PatternDefinition.h"

// The style list: the selected genre's styles, marked with "*" when the genre is factory-made.
class PatternStyleListboxModel : public PatternListboxModel
{
public:
    explicit PatternStyleListboxModel (ActionBroadcasterHandler* handler) : PatternListboxModel (handler, 33, 29) {}

    // The node whose children are the rows, or null for an empty list.
    PatternGenreDefinition* source = nullptr;

    int getNumRows() override { return source == nullptr ? 0 : (int) source->styles.size(); }

    juce::String getRowText (int row) const override
    {
        if (source == nullptr || row < 0 || row >= (int) source->styles.size())
            return {};
        return (fromMan ? "*" : "") + source->styles[(size_t) row].name;
    }
};

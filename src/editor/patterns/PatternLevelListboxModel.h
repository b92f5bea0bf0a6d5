#pragma once

#include "editor/patterns/PatternListboxModel.h"
#include "editor/patterns/PatternTreeLevel.h"

// A list of one level of the pattern tree: the rows are the children of source (the selected node of
// the level above, or the root for genres). Its selection and rename broadcasts are the level's:
// 32 + level and 28 + level.
template <int level>
class PatternLevelListboxModel : public PatternListboxModel
{
public:
    using Owner = typename PatternTreeLevel<level>::Owner;
    using Node = typename PatternTreeLevel<level>::Node;

    explicit PatternLevelListboxModel (ActionBroadcasterHandler* handler) : PatternListboxModel (handler, 32 + level, 28 + level) {}

    // The node whose children are the rows, or null for an empty list.
    Owner* source = nullptr;

    int getNumRows() override { return source == nullptr ? 0 : (int) PatternTreeLevel<level>::children (*source).size(); }

    juce::String getRowText (int row) const override
    {
        auto* node = nodeAt (row);
        return node == nullptr ? juce::String() : (starred (*node) ? "*" : "") + node->name;
    }

protected:
    // The row's node, or null when the row is not in the list.
    const Node* nodeAt (int row) const
    {
        if (source == nullptr)
            return nullptr;
        auto& children = PatternTreeLevel<level>::children (*source);
        return row >= 0 && row < (int) children.size() ? &children[(size_t) row] : nullptr;
    }

    // Whether the row is shown with a leading "*" (factory-made).
    virtual bool starred (const Node&) const { return false; }
};

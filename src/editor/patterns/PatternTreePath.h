#pragma once

#include "patterns/PatternDefinition.h"

// The nodes the pattern page has selected, one per level of the tree; null where that level (or one
// above it) has nothing selected.
struct PatternTreePath
{
    PatternsDefinition* root = nullptr;
    PatternGenreDefinition* genre = nullptr;
    PatternStyleDefinition* style = nullptr;
    PatternPartDefinition* part = nullptr;
    PatternVariantDefinition* variant = nullptr;
};

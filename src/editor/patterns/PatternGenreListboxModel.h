#pragma once

#include "editor/patterns/PatternLevelListboxModel.h"

// The genre list: the pattern tree's genres, factory-made ones marked with "*".
class PatternGenreListboxModel : public PatternLevelListboxModel<0>
{
public:
    using PatternLevelListboxModel::PatternLevelListboxModel;

protected:
    bool starred (const PatternGenreDefinition& genre) const override { return genre.fromMan; }
};

#pragma once

#include "editor/patterns/PatternLevelListboxModel.h"

// The style list: the selected genre's styles, marked with "*" when the genre is factory-made.
class PatternStyleListboxModel : public PatternLevelListboxModel<1>
{
public:
    using PatternLevelListboxModel::PatternLevelListboxModel;

protected:
    bool starred (const PatternStyleDefinition&) const override { return fromMan; }
};

#pragma once

// The pattern player's state. Its content arrives with the pattern player; until then the processor
// only tests whether an instrument has one.
class PatternPlayData
{
public:
    virtual ~PatternPlayData() = default;
};

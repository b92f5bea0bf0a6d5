#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Keys that share gain, pan, tuning, bevel and output bus, and with mono cut each other off.
struct KeyGroupDefinition
{
    std::string name;
    bool mono = false;
    int32_t rangeFromKey = -1;
    int32_t rangeToKey = -1;
    float gainDb = 0.0f;
    float pan = 0.0f;
    int32_t tuneSt = 0;
    float tuneCt = 0.0f;
    float bevel = 0.0f;
    bool useMidiNotes = false;  // the group is the explicit key list rather than the range
    std::vector<int32_t> midiNotes;

    bool containsKey (int key) const
    {
        if (useMidiNotes)
        {
            for (auto note : midiNotes)
                if (note == key)
                    return true;
            return false;
        }
        return rangeFromKey <= key && key <= rangeToKey;
    }
};

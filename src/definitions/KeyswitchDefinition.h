#pragma once

#include <cstdint>
#include <string>

// A key of the patch's keyswitch range and what pressing it selects.
struct KeyswitchDefinition
{
    enum Type : int32_t
    {
        soundSet = 0,      // "SOUNDSET"
        simpleLegato = 1,  // "SIMPLELEGATO"
        hammerPull = 2     // "HAMMERPULL"
    };

    std::string name;
    int32_t key = -1;  // counted from the start of the keyswitch range
    int32_t type = soundSet;
    int32_t parameter = -1;  // for a sound-set keyswitch: the sound set number
    bool permanent = false;
};

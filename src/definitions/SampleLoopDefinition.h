#pragma once

#include <cstdint>
#include <string>

// One sample of a velocity layer, with its loop.
struct SampleLoopDefinition
{
    enum LOOPMODE : int32_t
    {
        noLoop = 0,       // plays through once
        forward = 1,      // on passing loopEnd the position moves back by loopEnd - loopStart
        backAndForth = 2  // ping-pong between loopStart and loopEnd
    };

    std::string sample;  // name of the sample inside the bin, without folder or extension
    int32_t loopStart = 0;
    int32_t loopEnd = 0;
    LOOPMODE loopMode = noLoop;
};

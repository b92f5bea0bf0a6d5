#pragma once

#include "SampleLoopDefinition.h"

#include <vector>

// One velocity layer of a sound: the samples (round robin alternatives) and the velocity window.
struct VelocityLayerDefinition
{
    std::vector<SampleLoopDefinition> samples;
    float velocityFrom = 0.0f;     // exclusive lower bound, velocity 0..1
    float velocityTo = 0.0f;       // inclusive upper bound
    float xFadeVelocityTo = 0.0f;  // with crossfade, the layer fades out between velocityTo and this
    float gainDb = 0.0f;
    int32_t roundRobinType = 0;  // 0 off, 1 cycle, 2 random

    void addLoopDefinition (std::string sample, int32_t loopMode, int32_t loopStart, int32_t loopEnd)
    {
        SampleLoopDefinition loop;
        loop.sample = std::move (sample);
        loop.loopMode = static_cast<SampleLoopDefinition::LOOPMODE> (loopMode);
        loop.loopStart = loopStart;
        loop.loopEnd = loopEnd;
        samples.push_back (std::move (loop));
    }
};

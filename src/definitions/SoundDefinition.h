#pragma once

#include "VelocityLayerDefinition.h"

#include <cstdint>
#include <string>
#include <vector>

// A named sound and the settings with which one patch or sound-group stroke uses it. Each use is a
// copy, so per-use settings never touch the shared definition in the patch bank.
struct SoundDefinition
{
    int64_t soundId = -1;  // identity of the playable sound made from this copy; -1 while none exists
    std::vector<VelocityLayerDefinition> velocityLayers;
    std::string name;
    int32_t noteRangeFrom = -1;
    int32_t noteRangeTo = -1;
    int32_t centerNote = -1;
    bool xFade = false;
    float gainDb = 0.0f;
    float tuneCt = 0.0f;
    int32_t tuneSt = 0;
    float pan = 0.0f;
    int32_t soundSet = 0;
    int32_t layer = 0;
    bool oneShot = false;

    void addVelocityLayerDefinition (const VelocityLayerDefinition& layerDefinition)
    {
        velocityLayers.push_back (layerDefinition);
    }
};

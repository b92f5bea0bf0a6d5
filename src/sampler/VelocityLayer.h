#pragma once

#include "Zone.h"

#include <memory>
#include <vector>

// The runtime side of one velocity layer: its zones (one per sample, in order), the round robin
// type and the zone played last.
class VelocityLayer
{
public:
    enum RoundRobin
    {
        off = 0,
        cycle = 1,
        random = 2
    };

    // Loading thread.
    explicit VelocityLayer (int type = off) : roundRobinType (type) {}

    // Loading thread.
    Zone& addZone (std::unique_ptr<Zone> zone)
    {
        zones.push_back (std::move (zone));
        return *zones.back();
    }

    // Audio thread. Picks the zone of the next note: the first (off), the one after the last
    // played (cycle) or randomValue modulo the zone count (random); remembers it. Null for an
    // unknown type, no zones or a zone without audio.
    Zone* chooseZone (int randomValue)
    {
        const int count = (int) zones.size();
        if (count == 0)
            return nullptr;

        switch (roundRobinType)
        {
            case off: roundRobinIndex = 0; break;
            case cycle: roundRobinIndex = (roundRobinIndex + 1 >= count || roundRobinIndex < 0) ? 0 : roundRobinIndex + 1; break;
            case random: roundRobinIndex = (int) ((unsigned int) randomValue % (unsigned int) count); break;
            default: return nullptr;
        }

        auto* zone = zones[(size_t) roundRobinIndex].get();
        return zone->hasAudio() ? zone : nullptr;
    }

    std::vector<std::unique_ptr<Zone>> zones;
    int roundRobinType = off;
    int roundRobinIndex = -1;
};

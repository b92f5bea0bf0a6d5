#pragma once

#include "PatchDefinition.h"
#include "SoundDefinition.h"
#include "SoundGroupDefinition.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The whole instrument as read from its setup document: sounds, sound groups and patches.
struct PatchBank
{
    juce::String version { "1.0" };
    std::vector<SoundGroup> soundGroups;
    std::vector<PatchDefinition> patches;  // the patch index used everywhere is the position here
    std::map<std::string, SoundDefinition> sounds;
    std::string licenceText;

    // Index of the first patch whose name matches byte for byte, or -1.
    int getPatchDefinitionNdxByName (const std::string& patchName) const
    {
        for (size_t i = 0; i < patches.size(); ++i)
            if (patches[i].name == patchName)
                return static_cast<int> (i);
        return -1;
    }

    void addSoundGroup (const SoundGroup& group) { soundGroups.push_back (group); }

    // The most velocity layers of any sound that a patch can load (every variation of every group).
    int maxVelocityLayers() const
    {
        size_t most = 0;
        for (auto& group : soundGroups)
            for (auto& variation : group.variations)
                for (auto& sound : variation.sounds)
                    most = std::max (most, sound.velocityLayers.size());
        return (int) std::min<size_t> (most, (size_t) std::numeric_limits<int>::max());
    }

    // First sound group with this name, or null.
    const SoundGroup* findSoundGroup (const juce::String& groupName) const
    {
        for (auto& group : soundGroups)
            if (group.name == groupName)
                return &group;
        return nullptr;
    }
    SoundGroup* findSoundGroup (const juce::String& groupName)
    {
        return const_cast<SoundGroup*> (std::as_const (*this).findSoundGroup (groupName));
    }
};

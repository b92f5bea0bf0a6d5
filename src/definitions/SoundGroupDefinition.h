#pragma once

#include "SoundDefinition.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// One variation of a sound group: the sound copies it plays.
struct SoundGroupVariation
{
    juce::String name;
    std::vector<SoundDefinition> sounds;

    void addVariationSound (const SoundDefinition& sound) { sounds.push_back (sound); }
};

// A named set of interchangeable variations; a patch picks one of them through a SoundGroupRef.
struct SoundGroup
{
    juce::String name;
    std::vector<SoundGroupVariation> variations;

    void addVariation (const SoundGroupVariation& variation) { variations.push_back (variation); }

    // First variation with this name, or null.
    const SoundGroupVariation* findVariation (const juce::String& variationName) const
    {
        for (auto& variation : variations)
            if (variation.name == variationName)
                return &variation;
        return nullptr;
    }
    SoundGroupVariation* findVariation (const juce::String& variationName)
    {
        return const_cast<SoundGroupVariation*> (std::as_const (*this).findVariation (variationName));
    }
};

// A patch's reference to one variation of one sound group. The sample loading task removes the sounds
// of unloadVariationName and creates those of loadVariationName.
struct SoundGroupRef
{
    SoundGroupRef() = default;
    SoundGroupRef (const juce::String& group, const juce::String& variation)
        : groupName (group), variationName (variation), loadVariationName (variation)
    {
    }

    juce::String groupName;
    juce::String variationName;
    juce::String unloadVariationName;
    juce::String loadVariationName;
};

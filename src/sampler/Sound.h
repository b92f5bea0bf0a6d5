#pragma once

#include "VelocityLayer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

struct SoundDefinition;

// A playable sound made from one use of a sound definition: one VelocityLayer per velocity layer
// of the definition, in the same order. Built completely on the loading thread before it is added
// to the sampler; after that the audio thread only reads it (and moves the round robin positions).
class Sound : public juce::SynthesiserSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Sound>;

    // Loading thread. The definition must outlive the sound (it lives in the patch bank).
    explicit Sound (const SoundDefinition* definitionToPlay, int64_t identity = 0)
        : definition (definitionToPlay), soundId (identity) {}

    // Audio thread: the definition's key range, bounds included.
    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int) override { return true; }

    // Loading thread.
    VelocityLayer& addVelocityLayer (std::unique_ptr<VelocityLayer> layer)
    {
        velocityLayers.push_back (std::move (layer));
        return *velocityLayers.back();
    }

    const SoundDefinition* definition;
    std::vector<std::unique_ptr<VelocityLayer>> velocityLayers;
    int64_t soundId;
    bool valid = true;
};

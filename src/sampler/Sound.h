#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

struct SoundDefinition;

// A playable sound made from one use of a sound definition.
class Sound : public juce::SynthesiserSound
{
public:
    explicit Sound (const SoundDefinition* definitionToPlay) : definition (definitionToPlay) {}

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int) override { return true; }

    const SoundDefinition* definition;
};

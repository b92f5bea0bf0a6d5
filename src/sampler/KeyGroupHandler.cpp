/*
 * Resolves which key groups apply to a key and what they change in a note, reading each group's
 * settings from the key-group parameter at the group's patch index. usableCount bounds every loop,
 * so groups past the parameters are skipped. applyKeyGroups folds every group holding the key into
 * a NoteSetup: gains and bevel multiply, pan and tuning add, and the last group with a bus above 0
 * sets the output bus.
 */
#include "KeyGroupHandler.h"

#include "EngineState.h"
#include "NoteSetup.h"

#include "definitions/KeyGroupDefinition.h"

int KeyGroupHandler::usableCount() const
{
    // Zero until the key-group parameters exist, tested on the first Mono parameter only.
    if (keyGroups == nullptr || dataContainer == nullptr || dataContainer->parameters.kgMono[0] == nullptr)
        return 0;
    return juce::jmin ((int) keyGroups->size(), PluginParameters::numKeyGroups);
}

const KeyGroupDefinition* KeyGroupHandler::getMonoKeyGroup (int key) const
{
    const int count = usableCount();
    if (count == 0)
        return nullptr;

    const auto& p = dataContainer->parameters;
    for (int i = 0; i < count; ++i)
    {
        const auto& group = (*keyGroups)[(size_t) i];
        if (isOn (*p.kgMono[(size_t) i]) && group.containsKey (key))
            return &group;
    }
    return nullptr;
}

void KeyGroupHandler::applyKeyGroups (NoteSetup& setup, int key) const
{
    const int count = usableCount();
    for (int i = 0; i < count; ++i)
    {
        const auto& group = (*keyGroups)[(size_t) i];
        if (! group.containsKey (key))
            continue;

        const auto& p = dataContainer->parameters;
        const auto k = (size_t) i;
        setup.keyGroupGain *= plainValue (*p.kgGainDb[k]);
        setup.keyGroupPan += plainValue (*p.kgPan[k]);
        setup.keyGroupTuneSt += roundedValue (*p.kgTuneSt[k]);
        setup.keyGroupTune += plainValue (*p.kgTune[k]);
        setup.bevelGain *= bevelFactor (group, key, plainValue (*p.kgBevel[k]));
        const int bus = roundedValue (*p.kgOutputBus[k]);
        if (bus > 0)
            setup.outputBus = bus;
    }
}

float KeyGroupHandler::bevelFactor (const KeyGroupDefinition& group, int key, float bevel)
{
    if (bevel == 0.0f)
        return 1.0f;

    // A group of one key, or one given as a key list, has no range to slope across: its keys
    // count as the bottom of the range, so a division by zero never reaches the gain.
    const int span = group.rangeToKey - group.rangeFromKey;
    const float t = ! group.useMidiNotes && span > 0 ? (float) (key - group.rangeFromKey) / (float) span : 0.0f;
    // Example: keys 36 to 48, key 42, so t is 0.5; bevel 0.4 and bevel -0.4 both give 0.8, but at
    // key 36 they give 1.0 and 0.6.
    return bevel < 0.0f ? 1.0f + bevel * (1.0f - t) : 1.0f - bevel * t;
}

#pragma once

#include <vector>

struct EngineState;
struct KeyGroupDefinition;
struct NoteSetup;

// Resolves the key groups of a key: the mono group that cuts, and the gain, pan, tuning, bevel and
// output bus that the groups give a note. Settings come from the key-group parameters, which
// exist for the first 16 key groups only; groups beyond them are ignored. Audio thread.
class KeyGroupHandler
{
public:
    explicit KeyGroupHandler (const EngineState* container) : dataContainer (container) {}

    // Message thread under the sampler's lock (patch activation). Null: no key groups.
    void setKeyGroups (const std::vector<KeyGroupDefinition>* groups) { keyGroups = groups; }
    const std::vector<KeyGroupDefinition>* getKeyGroups() const { return keyGroups; }

    // The first key group, in patch order, whose Mono parameter is on and that holds the key.
    const KeyGroupDefinition* getMonoKeyGroup (int key) const;

    // Multiplies and adds the settings of every key group holding the key into the setup
    // (which must start from its reset values).
    void applyKeyGroups (NoteSetup& setup, int key) const;

    // The bevel factor of a group for a key: a gain slope across the group's key range.
    static float bevelFactor (const KeyGroupDefinition& group, int key, float bevel);

private:
    int usableCount() const;

    const EngineState* dataContainer;
    const std::vector<KeyGroupDefinition>* keyGroups = nullptr;
};

#pragma once

#include "common/PluginParameters.h"
#include "patterns/PatternDefinition.h"

#include <atomic>
#include <memory>

struct PatchDefinition;

// What the sampler engine reads of the shared data: the parameters, the current patch, the pattern tree
// (for the key map) and whether the host renders offline. The processor's DataContainer is one, so the
// sampler reaches these without knowing the processor.
struct EngineState
{
    PluginParameters parameters;

    // The active patch inside the loaded patch bank, or null; the sampler plays nothing while it is null.
    // Changed on the message thread under the sampler's lock.
    PatchDefinition* currentPatch = nullptr;

    // The loaded instrument's pattern tree, or null.
    std::unique_ptr<PatternsDefinition> patterns;

    // Set by the processor when the host renders offline (a bounce): streamed voices then wait for
    // their chunks instead of playing silence. Read by the audio thread once per block.
    std::atomic<bool> nonRealtime { false };
};

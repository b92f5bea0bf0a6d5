/*
 * Holds one patch as read from a setup document: plain public fields with defaults, which
 * PatchBankConfigurator::createPatchDefinitionFromXML fills, plus keyswitches, key groups and
 * sound-group references appended in reading order. The struct does no checking of its own; the
 * reader keeps the ranges, using limits such as maxVoices and the gain bounds of -100 to +24 dB.
 */
#pragma once

#include "AHDSREnvelopeDefinition.h"
#include "KeyGroupDefinition.h"
#include "KeyswitchDefinition.h"
#include "SoundGroupDefinition.h"

#include <juce_core/juce_core.h>

#include <array>
#include <string>
#include <vector>

// One playable program of an instrument: its voice settings, key ranges, keyswitches, key groups
// and the sound-group variations that make its sound.
struct PatchDefinition
{
    juce::String version { "1.0" };
    // Read up to PatchBankConfigurator::maxVoices (4096); patch activation allocates this many
    // voices.
    int32_t numVoices = 0;
    std::string name;
    AHDSREnvelopeDefinition envelope;
    float gainDb = 0.0f;
    float pan = 0.0f;
    float tune = 0.0f;
    int32_t tuneSt = 0;
    float veloSens = 1.0f;
    std::vector<float> layerGainsDb = std::vector<float> (4, 0.0f);  // always four entries
    int32_t keyswitchRangeFrom = -1;
    int32_t keyswitchRangeTo = -1;
    int32_t rangeFromKey = -1;
    int32_t rangeToKey = -1;
    std::vector<KeyswitchDefinition> keyswitches;
    int32_t pressureMode = 0;
    int32_t pressureController = 1;
    int32_t pitchwheelMode = 0;
    int32_t pitchwheelRangeSt = 12;
    float pitchwheelReleaseTime = 0.0f;
    float pitchwheelOffsetTime = 0.0f;
    float pitchwheelAttackTime = 0.0f;
    int32_t legatoMode = 0;
    float legatoReleaseTime = 0.0f;
    float legatoOffsetTime = 0.0f;
    float legatoAttackTime = 0.0f;
    bool monophonic = false;
    bool dfd = false;
    // These streaming sizes are read up to maxPreloadFrames (16777216), maxStreamBuffers (512) and
    // maxStreamFrames (131072); activation allocates stream buffers from them.
    int32_t preloadFrames = 0;
    int32_t numBuffers = 0;
    int32_t loadFrames = 0;
    int32_t loadAtFramesLeft = 0;
    std::vector<KeyGroupDefinition> keyGroups;
    juce::StringArray soundSetNames;
    std::vector<SoundGroupRef> soundGroupRefs;

    void addSoundGroupRef (const SoundGroupRef& ref) { soundGroupRefs.push_back (ref); }
};

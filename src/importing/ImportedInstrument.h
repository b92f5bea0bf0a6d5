#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

// What an importer makes of a foreign instrument before it becomes a bin: a single patch of sounds on
// keys, in the terms of the setup document. The importers fill it; ImportedBinBuilder writes it.

// One sample use in a velocity layer, with its loop in the frames of the bin's sample.
struct ImportedSampleUse
{
    juce::String sample;  // name of the bin sample (see ImportedSample)
    int loopMode = 0;     // 0 none, 1 forward, 2 back and forth
    int loopStart = 0;
    int loopEnd = 0;
};

// One velocity layer: its window of normalised velocities, its gain and its round robin samples.
struct ImportedLayer
{
    float velocityFrom = 0.0f;  // exclusive
    float velocityTo = 1.0f;    // inclusive
    float gainDb = 0.0f;
    std::vector<ImportedSampleUse> samples;  // more than one: played in turn
};

// One sound on a range of keys.
struct ImportedSound
{
    juce::String name;
    int keyFrom = 0, keyTo = 0, centerNote = 0;
    float gainDb = 0.0f;
    float pan = 0.0f;  // -1 left .. 1 right
    int tuneSt = 0;
    float tuneCt = 0.0f;
    bool oneShot = false;
    int soundSet = 0;
    std::vector<ImportedLayer> layers;
};

// A stretch of a source audio file that becomes one sample of the bin.
struct ImportedSample
{
    juce::String name;  // unique within the bin; no ".aif" inside
    juce::File source;
    juce::int64 startFrame = 0;
    juce::int64 numFrames = 0;
    int sourceBits = 16;
};

struct ImportedKeyswitch
{
    juce::String name;
    int key = 0;  // offset within the keyswitch range
    int soundSet = 0;
};

struct ImportedEnvelope
{
    float offsetTime = 0.0f, attackTime = 0.0f, holdTime = 0.0f, decayTime = 0.0f;
    float sustainDb = 0.0f, releaseTime = 0.05f;
};

struct ImportedInstrument
{
    juce::String name;
    juce::String author;
    juce::String type;          // the metadata's type: "Drums" or "Sampled"
    juce::String sourceFormat;  // "drum kit" or "SFZ"
    juce::StringArray licenceLines;

    std::vector<ImportedSound> sounds;
    std::vector<ImportedSample> samples;
    std::vector<std::vector<int>> chokeGroups;  // keys that cut each other off
    std::vector<ImportedKeyswitch> keyswitches;
    int keyswitchFrom = -1, keyswitchTo = -1;
    ImportedEnvelope envelope;

    // Features of the source that the bin cannot carry, each with the number of times met.
    std::map<juce::String, int> dropped;

    // The pattern file's document, when patterns were converted.
    std::unique_ptr<juce::XmlElement> patterns;

    void drop (const juce::String& feature, int times = 1) { dropped[feature] += times; }
};

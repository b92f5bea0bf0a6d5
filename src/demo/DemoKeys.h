#pragma once

#include "DemoBinFolder.h"

#include <array>

// The melodic demo instrument, every sample synthesised here. Two sound sets ("Glass" and "Reed"),
// each sampled at two root keys; every sample is one second of a steady tone with a seamless forward
// loop, so held notes sustain for as long as the key is down.
//
// Each sample is its fundamental plus one marker harmonic at half its amplitude; the marker's number
// tells which sample sounds (see markerHarmonic), so an analysis of rendered audio can tell the sound
// set, the velocity layer and the round robin alternative apart.
class DemoKeys
{
public:
    static constexpr auto instrumentName = "Demo Keys";
    static constexpr int sampleRate = 44100;
    static constexpr int sampleFrames = 44100;    // one second
    static constexpr int loopStartFrame = 17640;  // 0.4 s, after the attack has settled

    // Sound sets, chosen by the permanent "SOUNDSET" keyswitches.
    static constexpr int glassSoundSet = 0;
    static constexpr int reedSoundSet = 1;
    static constexpr int glassLayers = 3;
    static constexpr int reedLayers = 2;
    static constexpr int roundRobins = 2;

    // Sampled root keys and the keys each one covers (its stroke's range).
    static constexpr int lowRootKey = 48;   // C3: keys 36..59
    static constexpr int highRootKey = 72;  // C5: keys 60..84
    static constexpr int lowestKey = 36;
    static constexpr int lowRangeTo = 59;
    static constexpr int highestKey = 84;

    // Keyswitch range 24..26; a keyswitch's key counts from the start of the range.
    static constexpr int keyswitchRangeFrom = 24;
    static constexpr int keyswitchRangeTo = 26;
    static constexpr int glassKeyswitch = 24;   // sound set 0, permanent
    static constexpr int reedKeyswitch = 25;    // sound set 1, permanent
    static constexpr int legatoKeyswitch = 26;  // legato mode SIMPLE while held

    // Key groups of the "Keys" patch: polyphonic chords below, a monophonic lead above.
    static constexpr int chordsGroupFrom = 36;
    static constexpr int chordsGroupTo = 71;
    static constexpr int leadGroupFrom = 72;
    static constexpr int leadGroupTo = 84;

    // Velocity layer bounds (from, to, crossfade end), normalised velocities.
    struct LayerBounds
    {
        float from, to, xFadeTo;
    };
    static constexpr std::array<LayerBounds, glassLayers> glassLayerBounds { { { 0.0f, 0.4f, 0.55f },
                                                                               { 0.4f, 0.75f, 0.9f },
                                                                               { 0.75f, 1.0f, 1.0f } } };
    static constexpr std::array<LayerBounds, reedLayers> reedLayerBounds { { { 0.0f, 0.6f, 0.8f },
                                                                             { 0.6f, 1.0f, 1.0f } } };

    // Marker harmonic of a sample: Glass 2 + 2 x layer + round robin (2..7), Reed 8 + 2 x layer +
    // round robin (8..11). Layer and round robin count from 0.
    static int markerHarmonic (int soundSet, int layer, int roundRobin);

    // The fundamental in Hz that a root key's samples are synthesised at: within 0.05 cent of the
    // equal-tempered pitch, chosen so that a whole number of periods fills the loop.
    static double synthesisedFrequency (int rootKey);
    // Loop length in frames of a root key's samples; loop end = loopStartFrame + this.
    static int loopLengthFrames (int rootKey);

    // Sample names as setup.xml refers to them, e.g. "Glass_C3_L1_RR2" (layer and round robin from 1).
    static juce::String sampleName (int soundSet, int rootKey, int layer, int roundRobin);

    // Name of a sound definition in setup.xml, e.g. "Glass C3".
    static juce::String soundName (int soundSet, int rootKey);

    // Any thread. Builds the whole instrument: documents, icon, images and samples.
    static DemoBinFolder build();

    static juce::String metaDocument();
    static juce::String setupDocument();
    static juce::String uiDocument();

private:
    static juce::AudioBuffer<float> synthesiseSample (int soundSet, int rootKey, int layer, int roundRobin);
};

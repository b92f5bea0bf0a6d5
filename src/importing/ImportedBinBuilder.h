#pragma once

#include "ImportedInstrument.h"
#include "demo/DemoBinFolder.h"

// Turns an imported instrument into the content of a bin folder: a setup document with one patch
// (named after the instrument) that the setup reader accepts without a message, a metadata document,
// an icon, a generic layout (gain, pan, envelope, tuning, velocity sensitivity, sound set when there are
// keyswitches, and the keyboard) with its background, and the samples.
class ImportedBinBuilder
{
public:
    // Tool thread. bits 16 or 24 sets the depth of every sample; 0 keeps 16 for sources of 16 bits
    // or fewer and 24 for deeper ones.
    static DemoBinFolder build (const ImportedInstrument& instrument, int bits);

    static juce::String setupDocument (const ImportedInstrument& instrument);
    static juce::String uiDocument (const ImportedInstrument& instrument);
    static juce::String metaDocument (const ImportedInstrument& instrument);

    // The lowest and highest key that a sound of the instrument plays.
    static juce::Range<int> playedKeys (const ImportedInstrument& instrument);
};

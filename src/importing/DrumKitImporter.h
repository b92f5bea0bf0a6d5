#pragma once

#include "ImportedInstrument.h"
#include "common/ErrorInfo.h"

// Reads a drum kit folder: a "drumkit.xml" document that lists the kit's instruments, each with
// velocity layers of sample files beside it. Every instrument becomes one key: its own MIDI note when
// the kit gives a free one, otherwise the next free key from 36 upward in kit order. Layers keep their
// velocity windows and gains; layers of another pitch become a second sound on the same key. Volume
// and pan become the sound's gain and pan, mute groups become choke groups, and instruments that stop
// on note-off are the only ones that are not one-shots.
class DrumKitImporter
{
public:
    static constexpr int firstKey = 36;

    // Tool thread. True when the folder holds a kit document.
    static bool isDrumKit (const juce::File& folder);

    // Tool thread. Fills the instrument; false after messages when the kit cannot be imported.
    static bool read (const juce::File& folder, ImportedInstrument& instrument, ErrorInfo& errors);

    struct InstrumentKey
    {
        juce::String id, name;
        int key;
    };

    // Tool thread. The key of each instrument with samples of a kit folder's document, in kit order;
    // the pattern converter plays the kit's instruments on these keys. Empty when it does not parse.
    static std::vector<InstrumentKey> keysOfInstruments (const juce::File& folder);
};

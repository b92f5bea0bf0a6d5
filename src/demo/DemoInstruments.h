#pragma once

#include "common/ErrorInfo.h"

#include <juce_core/juce_core.h>

// Writes the demo instruments that ship with no sample file from anywhere: "Demo Keys" (DemoKeys) and
// "Demo Drums" (DemoDrums), each as a bin folder and as a packed bin made from that folder by the same
// packing code as the makers' tool, plus the demo song (DemoSong) for the keys.
//
// In the output folder (usable as a library folder):
//   BIN_Demo Keys/                 the folder form ("*Demo Keys" in the library)
//   Demo Keys.bin                  the packed form ("Demo Keys")
//   BIN_Demo Drums/                with its pattern file "Demo Drums.ptn" inside
//   Demo Drums.bin
//   Demo Drums.ptn                 the pattern file of the packed form, beside it
class DemoInstruments
{
public:
    static constexpr auto keysName = "Demo Keys";
    static constexpr auto drumsName = "Demo Drums";
    static constexpr auto binFolderPrefix = "BIN_";

    // Message thread or tool. Writes both instruments in both forms into outDir (created when missing),
    // replacing earlier copies. True when everything was written; otherwise the messages say what failed.
    static bool writeAll (const juce::File& outDir, ErrorInfo& errors);

    // Message thread or tool. Writes the demo song for "Demo Keys" as a standard MIDI file.
    static bool writeDemoSong (const juce::File& midiFile, ErrorInfo& errors);

    // Any thread. Where writeAll puts the forms of an instrument.
    static juce::File folderOf (const juce::File& outDir, const juce::String& instrumentName);
    static juce::File packedOf (const juce::File& outDir, const juce::String& instrumentName);
};

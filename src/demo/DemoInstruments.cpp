/*
 * Writes the two demo instruments and the demo song to disk. Each instrument is first written as a
 * bin folder and then packed from that folder into a single .bin file. For the drums, the pattern
 * file is then written twice. The first run of steps that fails ends the whole chain.
 */
#include "DemoInstruments.h"

#include "DemoDrums.h"
#include "DemoKeys.h"
#include "DemoSong.h"

#include "bins/SampleBinWriter.h"

namespace
{
constexpr auto patternExtension = ".ptn";

// Packing runs only after the folder was written, because && stops at the first failure, and it
// reads the folder that was just written.
bool writeBothForms (const DemoBinFolder& content, const juce::File& outDir, const juce::String& name, ErrorInfo& errors)
{
    auto folder = DemoInstruments::folderOf (outDir, name);
    return content.write (folder, errors) && SampleBinWriter::packFolder (folder, DemoInstruments::packedOf (outDir, name), errors);
}
}  // namespace

juce::File DemoInstruments::folderOf (const juce::File& outDir, const juce::String& instrumentName)
{
    // With the prefix "BIN_", "Demo Keys" gives the child "BIN_Demo Keys".
    return outDir.getChildFile (binFolderPrefix + instrumentName);
}

juce::File DemoInstruments::packedOf (const juce::File& outDir, const juce::String& instrumentName)
{
    return outDir.getChildFile (instrumentName + ".bin");
}

bool DemoInstruments::writeAll (const juce::File& outDir, ErrorInfo& errors)
{
    // A directory that already exists does not fail here. Only a failed creation stops the run
    // before anything is written.
    if (outDir.createDirectory().failed())
    {
        errors.addUncoded ("Could not create " + outDir.getFullPathName());
        return false;
    }

    // The pattern file goes inside the bin folder for the folder form and into the library folder
    // beside the packed file for the packed form; both carry the bin's name.
    return writeBothForms (DemoKeys::build(), outDir, keysName, errors)
           && writeBothForms (DemoDrums::build(), outDir, drumsName, errors)
           && DemoDrums::writePatternFile (folderOf (outDir, drumsName).getChildFile (drumsName + juce::String (patternExtension)), errors)
           && DemoDrums::writePatternFile (outDir.getChildFile (drumsName + juce::String (patternExtension)), errors);
}

bool DemoInstruments::writeDemoSong (const juce::File& midiFile, ErrorInfo& errors)
{
    return DemoSong::write (midiFile, errors);
}

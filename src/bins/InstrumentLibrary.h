#pragma once

#include "processor/ErrorInfo.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The metadata record of one available bin.
struct Instrument
{
    juce::String name;  // for a bin folder prefixed with "*"
    juce::String manufacturer;
    juce::String path;
    juce::String type;
    juce::String subType;
    juce::Image icon;
    juce::String version;
    bool isFolder = false;
    bool playsPatterns = false;
};

// The instruments found in the library folder: packed bins first, then bin folders.
// Built once on the message thread when the processor is constructed.
class InstrumentLibrary
{
public:
    // The two places the library folder may live. Tests and tools point these at temporary folders.
    struct Locations
    {
        juce::File pluginFolder;     // the folder that contains the plug-in
        juce::File documentsFolder;  // the user's documents folder
        juce::File libraryFolder;    // when set, the library folder itself (tools); the rule is skipped

        // The real locations of this process: the plug-in's own folder (the folder that holds the
        // bundle when the binary sits inside one) and the user's documents folder.
        static Locations ofThisProcess();
    };

    // Finds or creates the library folder. On failure records the message in errors and returns an
    // invalid File; nothing is scanned then.
    static juce::File resolveLibraryFolder (const Locations& locations, ErrorInfo& errors);

    // Message thread. Lists every bin in the library folder and its subfolders: packed bins ("*.bin")
    // first, then bin folders ("BIN_*"), whose names get a "*" prefix. A bin whose metadata cannot be
    // read is left out; its messages stay in errors.
    void scanLibraryFolder (const juce::File& libraryFolder, ErrorInfo& errors);

    // Message thread. Appends a copy of the record.
    void addAvailableInstrumentBin (const Instrument& instrument, ErrorInfo& errors);

    const std::vector<Instrument>& getInstruments() const { return instruments; }

    // First instrument with this name, or null.
    const Instrument* findByName (const juce::String& name) const;

private:
    std::vector<Instrument> instruments;
};

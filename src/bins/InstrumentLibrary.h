#pragma once

#include "common/ErrorInfo.h"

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
        juce::File pluginFolder;     // the plug-in's own folder: its bundle, or the Standalone's folder
        juce::File documentsFolder;  // the user's documents folder
        juce::File libraryFolder;    // when set, the library folder itself (tools); the rule is skipped

        // The real locations of this process: pluginFolderOf the running binary and the user's
        // documents folder.
        static Locations ofThisProcess();

        // The bundle that holds a plug-in binary (Name.lv2/Name.so, Name.vst3/Contents/<arch>/Name.so),
        // or the binary's folder when it sits in none. Hosts do not look inside a bundle, so a library
        // there stays out of their plug-in scans.
        static juce::File pluginFolderOf (const juce::File& binary);

        // XDG_DOCUMENTS_DIR from the environment when it names an absolute path; else the folder that
        // ~/.config/user-dirs.dirs names; else ~/Documents.
        static juce::File userDocumentsFolder();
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

    // The positions in getInstruments() of the entries a chooser shows: one per instrument name
    // (a folder's name counted without its "*"), in list order. An instrument found both packed and
    // as a folder is shown by its packed bin, the form that is read from one mapped file and that a
    // user installs; the folder form, a working copy, shows only where no packed bin has its name.
    std::vector<size_t> entriesToShow() const;

private:
    std::vector<Instrument> instruments;
};

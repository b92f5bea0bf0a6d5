#pragma once

#include "ImportedInstrument.h"
#include "common/ErrorInfo.h"

// Where an import reads from and what it makes.
struct ImportOptions
{
    juce::File source;    // a drum kit folder (or its drumkit.xml), or an .sfz file
    juce::File library;   // the folder that receives the bin
    juce::File patterns;  // a song or pattern file of the drum kit to convert; none when empty
    juce::String name;    // the bin's name; empty: the source's own name
    bool packed = false;  // a packed ".bin" instead of a "BIN_" folder
    bool force = false;   // replace a bin of that name
    int bits = 0;         // 16 or 24; 0: 24 for sources deeper than 16 bits, else 16
};

// Imports a foreign instrument into a bin: reads the source into an ImportedInstrument, then writes the
// bin (and its pattern file) into a hidden folder inside the library, checks that it reads cleanly the
// way loading the instrument does, and only then moves it into place. On any problem nothing is left
// in the library.
class InstrumentImport
{
public:
    // Tool thread. The instrument read from the source (and the pattern file), or null after messages.
    static std::unique_ptr<ImportedInstrument> read (const ImportOptions& options, ErrorInfo& errors);

    // Tool thread. True when the bin (and its pattern file) are in the library.
    static bool write (const ImportedInstrument& instrument, const ImportOptions& options, ErrorInfo& errors);

    // Where the bin and its pattern file go.
    static juce::File binOf (const ImportedInstrument& instrument, const ImportOptions& options);
    static juce::File patternFileOf (const ImportedInstrument& instrument, const ImportOptions& options);

    // What an import makes, as lines for the maker: the bin, the keys and sounds, and each dropped
    // feature with its count.
    static juce::StringArray describe (const ImportedInstrument& instrument, const ImportOptions& options);
};

#pragma once

#include "ImportedInstrument.h"
#include "common/ErrorInfo.h"

// Reads an SFZ instrument: its regions, with the opcodes of their <control>, <global>, <master> and
// <group> headers, become sounds on key ranges with velocity layers, round robin, loops, choke groups
// and keyswitch sound sets. Opcodes that have no counterpart in a bin are counted as dropped.
class SfzImporter
{
public:
    // Tool thread. Fills the instrument; false after messages when the file cannot be imported.
    static bool read (const juce::File& sfzFile, ImportedInstrument& instrument, ErrorInfo& errors);
};

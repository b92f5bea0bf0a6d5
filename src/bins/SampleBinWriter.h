#pragma once

#include "common/ErrorInfo.h"

#include <juce_core/juce_core.h>

// Packs a bin folder into a packed bin of version "4.0.0": the folder's metadata, icon, images (in name
// order), setup and layout documents, and its samples (in name order) decoded and stored at their bit
// depth, 8, 16 and 24 bits as big-endian integers and 32 bits as big-endian floats. The folder must read
// cleanly, the way the plug-in reads it. The file is written beside the target and moved over it only
// when complete, so on any problem nothing is written.
//
// Used by the makers' tool and by the demo instrument generator; it runs on the message thread or in a
// tool, never while the plug-in plays.
class SampleBinWriter
{
public:
    // Message thread or tool. True when the packed bin was written; otherwise the messages say why.
    static bool packFolder (const juce::File& folder, const juce::File& target, ErrorInfo& errors);
};

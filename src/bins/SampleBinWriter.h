#pragma once

#include "common/ErrorInfo.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <map>
#include <vector>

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

    // One sample of a packed bin: its header and what writes its frames, interleaved big-endian at its depth.
    struct Sample
    {
        juce::String name;
        int sampleRate = 44100, numChannels = 1, bitsPerSample = 16;
        juce::int64 numFrames = 0;
        std::function<bool (juce::OutputStream&)> writeFrames;
    };

    // The whole content of a packed bin; images by name, samples in the order they are stored.
    struct Content
    {
        juce::String meta, setup, ui;
        juce::MemoryBlock icon;
        std::map<juce::String, juce::MemoryBlock> images;
        std::vector<Sample> samples;
    };

    // Tool thread. Writes the content as a packed bin, the same way as packFolder: beside the target,
    // moved over it only when complete.
    static bool pack (const Content& content, const juce::File& target, ErrorInfo& errors);

    // Any thread. Writes frames [start, start + numFrames) of the reader interleaved at the depth, the
    // way a packed bin stores them. False when the stream failed.
    static bool writeFrames (juce::AudioFormatReader& reader, juce::int64 start, juce::int64 numFrames, int bits,
                             juce::OutputStream& out);
};

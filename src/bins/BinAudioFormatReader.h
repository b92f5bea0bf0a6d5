#pragma once

#include "SampleBinSample.h"

#include <juce_audio_formats/juce_audio_formats.h>

// Reads one sample of a packed bin from the bin's open stream. The stream belongs to the SampleBin:
// the reader moves its position but never deletes it, so two readers of one bin must not read at the
// same time. Used on the loading thread.
class BinAudioFormatReader : public juce::AudioFormatReader
{
public:
    // Bytes read from the stream per block, before rounding down to whole frames.
    static constexpr int readBlockBytes = 96 * 1024;

    // binStream may be null (only the standard fields are then of use). The sample is not owned.
    BinAudioFormatReader (juce::InputStream* binStream, const SampleBinSample& sample);

    // Loading thread. Frames past the sample's end are cleared; bytes that the stream cannot deliver
    // read as silence. Always true.
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    // Any thread. Converts frames of big-endian interleaved data into the destination channels, as the
    // readers deliver them (integers left-aligned in 32 bits, floats as their bit patterns).
    static void convertFrames (int bitsPerSample, const void* source, int numSourceChannels, int* const* destChannels,
                               int numDestChannels, int startOffsetInDest, int numFrames);

private:
    juce::InputStream* binStream;
    const SampleBinSample& sample;
    juce::int64 bytesPerFrame;
    juce::HeapBlock<char> block;
    int framesPerBlock;
};

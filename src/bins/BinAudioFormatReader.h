#pragma once

#include "SampleBinSample.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

// Reads one sample of a packed bin from the bin's open stream. The stream belongs to the SampleBin:
// the reader moves its position but never deletes it, so two readers of one bin must not read at the
// same time. Used on the loading thread.
class BinAudioFormatReader : public juce::AudioFormatReader
{
public:
    // Bytes read from the stream per block, before rounding down to whole frames.
    static constexpr int readBlockBytes = 96 * 1024;

    // binStream may be null (only the standard fields are then of use). The reader copies what it
    // needs of the sample, so it may outlive it. blockBytes is the size of its read buffer.
    BinAudioFormatReader (juce::InputStream* binStream, const SampleBinSample& sample, int blockBytes = readBlockBytes);

    // Loading thread. Frames past the sample's end are cleared; bytes that the stream cannot deliver
    // read as silence. Always true.
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    // Any thread. True once a read found the stream shorter than the sample's data (the bin file was
    // cut short or replaced by a shorter one); those frames read as silence.
    bool foundDataMissing() const { return dataMissing.load (std::memory_order_relaxed); }

    // Any thread. True the first time it is asked after data was found missing, so that the problem
    // is reported once.
    bool takeDataMissingReport()
    {
        return foundDataMissing() && ! missingReported.exchange (true, std::memory_order_relaxed);
    }

    // Any thread. Converts frames of big-endian interleaved data into the destination channels, as the
    // readers deliver them (integers left-aligned in 32 bits, floats as their bit patterns).
    static void convertFrames (int bitsPerSample, const void* source, int numSourceChannels, int* const* destChannels,
                               int numDestChannels, int startOffsetInDest, int numFrames);

private:
    juce::InputStream* binStream;
    juce::int64 dataOffset;
    juce::int64 bytesPerFrame;
    juce::HeapBlock<char> block;
    int framesPerBlock;
    std::atomic<bool> dataMissing { false };
    std::atomic<bool> missingReported { false };
};

#pragma once

#include "BinAudioFormatReader.h"

#include <memory>

// Reads one sample of a packed bin for streaming, through a file stream of its own. Reads are plain
// positioned reads, never a memory mapping: when the bin file is cut short or rewritten while notes
// stream from it, the frames that are gone read as silence and foundDataMissing() tells so, where a
// mapping would kill the process with a bus error as soon as it touched a vanished page.
//
// The streaming pool thread reads; the lock only keeps the stream's position to one reader at a time
// should another thread read too.
class BinStreamReader : public BinAudioFormatReader
{
public:
    // Read buffer per reader: a bin may stream many samples, each with its own reader.
    static constexpr int streamBlockBytes = 8 * 1024;

    // Loading thread. Null when the file cannot be opened.
    static std::unique_ptr<BinStreamReader> open (const juce::File& binFile, const SampleBinSample& sample);

    // Streaming thread (or any thread).
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    BinStreamReader (std::unique_ptr<juce::FileInputStream> stream, const SampleBinSample& sample);

    std::unique_ptr<juce::FileInputStream> ownStream;
    juce::CriticalSection readLock;
};

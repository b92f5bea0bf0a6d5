/*
 * Wraps BinAudioFormatReader with a file stream of its own and a lock around each read. open
 * creates the stream first, and the base is given its raw pointer before ownStream takes
 * ownership, so the stream lives exactly as long as the reader.
 */
#include "BinStreamReader.h"

std::unique_ptr<BinStreamReader> BinStreamReader::open (const juce::File& binFile, const SampleBinSample& sample)
{
    auto stream = std::make_unique<juce::FileInputStream> (binFile);
    if (! stream->openedOk())
        return nullptr;
    return std::unique_ptr<BinStreamReader> (new BinStreamReader (std::move (stream), sample));
}

BinStreamReader::BinStreamReader (std::unique_ptr<juce::FileInputStream> stream, const SampleBinSample& sample)
    : BinAudioFormatReader (stream.get(), sample, streamBlockBytes), ownStream (std::move (stream))
{
}

bool BinStreamReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                   juce::int64 startSampleInFile, int numSamples)
{
    // Serialises the base class's seek-then-read sequence, since all callers share one stream
    // position.
    const juce::ScopedLock lock (readLock);
    return BinAudioFormatReader::readSamples (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                              numSamples);
}

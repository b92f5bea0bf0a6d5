#include "MemoryMappedBinReader.h"

#include "BinAudioFormatReader.h"

MemoryMappedBinReader::MemoryMappedBinReader (const juce::File& binFile, const SampleBinSample& sample)
    : juce::MemoryMappedAudioFormatReader (binFile, BinAudioFormatReader (nullptr, sample), sample.getDataOffset(),
                                           sample.getSizeInBytes(), (int) sample.getBytesPerFrame())
{
}

bool MemoryMappedBinReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                         juce::int64 startSampleInFile, int numSamples)
{
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);
    if (map == nullptr || ! mappedSection.contains (juce::Range<juce::int64> (startSampleInFile, startSampleInFile + numSamples)))
        return false;
    if (numSamples <= 0)
        return true;

    BinAudioFormatReader::convertFrames ((int) bitsPerSample, sampleToPointer (startSampleInFile), (int) numChannels,
                                         destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
    return true;
}

void MemoryMappedBinReader::getSample (juce::int64 sampleIndex, float* result) const noexcept
{
    using namespace juce;
    auto num = (int) numChannels;
    if (map == nullptr || ! mappedSection.contains (sampleIndex))
    {
        zeromem (result, (size_t) num * sizeof (float));
        return;
    }

    // 8-bit data is signed here as in the block reads, so that every read of a frame agrees.
    float* const* dest = &result;
    const void* source = sampleToPointer (sampleIndex);
    switch (bitsPerSample)
    {
        case 8:  ReadHelper<AudioData::Float32, AudioData::Int8, AudioData::BigEndian>::read (dest, 0, 1, source, 1, num); break;
        case 16: ReadHelper<AudioData::Float32, AudioData::Int16, AudioData::BigEndian>::read (dest, 0, 1, source, 1, num); break;
        case 24: ReadHelper<AudioData::Float32, AudioData::Int24, AudioData::BigEndian>::read (dest, 0, 1, source, 1, num); break;
        case 32: ReadHelper<AudioData::Float32, AudioData::Float32, AudioData::BigEndian>::read (dest, 0, 1, source, 1, num); break;
        default: zeromem (result, (size_t) num * sizeof (float)); break;
    }
}

void MemoryMappedBinReader::readMaxLevels (juce::int64 startSampleInFile, juce::int64 numSamples,
                                           juce::Range<float>* results, int numChannelsToRead)
{
    using namespace juce;
    numSamples = jmin (numSamples, lengthInSamples - startSampleInFile);
    if (map == nullptr || numSamples <= 0 || startSampleInFile < 0
        || ! mappedSection.contains (Range<int64> (startSampleInFile, startSampleInFile + numSamples)))
    {
        for (int i = 0; i < numChannelsToRead; ++i)
            results[i] = Range<float>();
        return;
    }

    switch (bitsPerSample)
    {
        case 8:  scanMinAndMax<AudioData::Int8> (startSampleInFile, numSamples, results, numChannelsToRead); break;
        case 16: scanMinAndMax<AudioData::Int16> (startSampleInFile, numSamples, results, numChannelsToRead); break;
        case 24: scanMinAndMax<AudioData::Int24> (startSampleInFile, numSamples, results, numChannelsToRead); break;
        case 32: scanMinAndMax<AudioData::Float32> (startSampleInFile, numSamples, results, numChannelsToRead); break;
        default:
            for (int i = 0; i < numChannelsToRead; ++i)
                results[i] = Range<float>();
            break;
    }
}

template <typename SampleType>
void MemoryMappedBinReader::scanMinAndMax (juce::int64 startSampleInFile, juce::int64 numSamples,
                                           juce::Range<float>* results, int numChannelsToRead) const noexcept
{
    for (int i = 0; i < numChannelsToRead; ++i)
        results[i] = i < (int) numChannels
                       ? scanMinAndMaxInterleaved<SampleType, juce::AudioData::BigEndian> (i, startSampleInFile, numSamples)
                       : juce::Range<float>();
}

#include "BinAudioFormatReader.h"

BinAudioFormatReader::BinAudioFormatReader (juce::InputStream* stream, const SampleBinSample& sampleToRead)
    : juce::AudioFormatReader (nullptr, "BIN file"), binStream (stream), sample (sampleToRead)
{
    sampleRate = sample.getSampleRate();
    bitsPerSample = (unsigned int) juce::jmax (0, sample.getBitsPerSample());
    lengthInSamples = sample.getLengthInSamples();
    numChannels = (unsigned int) juce::jmax (0, sample.getNumChannels());
    usesFloatingPointData = sample.getBitsPerSample() == 32;

    bytesPerFrame = juce::jmax ((juce::int64) 1, sample.getBytesPerFrame());
    framesPerBlock = (int) juce::jmax ((juce::int64) 1, readBlockBytes / bytesPerFrame);
    block.allocate ((size_t) (framesPerBlock * bytesPerFrame), false);
}

void BinAudioFormatReader::convertFrames (int bits, const void* source, int numSourceChannels, int* const* destChannels,
                                          int numDestChannels, int startOffsetInDest, int numFrames)
{
    using namespace juce;
    switch (bits)
    {
        case 8:  ReadHelper<AudioData::Int32, AudioData::Int8, AudioData::BigEndian>::read (destChannels, startOffsetInDest, numDestChannels, source, numSourceChannels, numFrames); break;
        case 16: ReadHelper<AudioData::Int32, AudioData::Int16, AudioData::BigEndian>::read (destChannels, startOffsetInDest, numDestChannels, source, numSourceChannels, numFrames); break;
        case 24: ReadHelper<AudioData::Int32, AudioData::Int24, AudioData::BigEndian>::read (destChannels, startOffsetInDest, numDestChannels, source, numSourceChannels, numFrames); break;
        case 32: ReadHelper<AudioData::Float32, AudioData::Float32, AudioData::BigEndian>::read (destChannels, startOffsetInDest, numDestChannels, source, numSourceChannels, numFrames); break;
        default:
            for (int channel = 0; channel < numDestChannels; ++channel)
                if (destChannels[channel] != nullptr)
                    zeromem (destChannels[channel] + startOffsetInDest, sizeof (int) * (size_t) numFrames);
            break;
    }
}

bool BinAudioFormatReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                        juce::int64 startSampleInFile, int numSamples)
{
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;

    const auto position = (juce::int64) sample.getDataOffset() + startSampleInFile * bytesPerFrame;
    const bool positioned = binStream != nullptr && binStream->setPosition (position);

    while (numSamples > 0)
    {
        const int frames = juce::jmin (numSamples, framesPerBlock);
        const auto bytesWanted = (int) (frames * bytesPerFrame);
        const int bytesRead = positioned ? juce::jmax (0, binStream->read (block.get(), bytesWanted)) : 0;
        if (bytesRead < bytesWanted)
            juce::zeromem (block.get() + bytesRead, (size_t) (bytesWanted - bytesRead));

        convertFrames ((int) bitsPerSample, block.get(), (int) numChannels, destChannels, numDestChannels,
                       startOffsetInDestBuffer, frames);
        startOffsetInDestBuffer += frames;
        numSamples -= frames;
    }
    return true;
}

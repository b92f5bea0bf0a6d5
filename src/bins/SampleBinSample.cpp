/*
 * Builds the two kinds of bin sample through factory functions, since the constructor is private:
 * a packed sample records where its data begins inside the bin, and a file sample records its path
 * and sets fromFile. Both leave data and streamReader empty, for loading to fill later.
 */
#include "SampleBinSample.h"

#include "BinStreamReader.h"

std::unique_ptr<SampleBinSample> SampleBinSample::packed (const juce::String& name, int sampleRate, int numChannels,
                                                          int bitsPerSample, int lengthInSamples, int dataOffset)
{
    std::unique_ptr<SampleBinSample> sample (new SampleBinSample());
    sample->name = name;
    sample->sampleRate = sampleRate;
    sample->numChannels = numChannels;
    sample->bitsPerSample = bitsPerSample;
    sample->lengthInSamples = lengthInSamples;
    sample->dataOffset = dataOffset;
    return sample;
}

// dataOffset keeps its default of 0 here, so it means nothing for a file sample; isFile reports
// true instead.
std::unique_ptr<SampleBinSample> SampleBinSample::file (const juce::String& name, const juce::String& filePath, int sampleRate,
                                                        int numChannels, int bitsPerSample, int lengthInSamples)
{
    std::unique_ptr<SampleBinSample> sample (new SampleBinSample());
    sample->name = name;
    sample->filePath = filePath;
    sample->fromFile = true;
    sample->sampleRate = sampleRate;
    sample->numChannels = numChannels;
    sample->bitsPerSample = bitsPerSample;
    sample->lengthInSamples = lengthInSamples;
    return sample;
}

void SampleBinSample::setStreamReader (std::unique_ptr<BinStreamReader> reader)
{
    // The uniquely owned reader becomes shared here, so shareStreamReader can hand out owners that
    // outlive the sample.
    streamReader = std::move (reader);
}

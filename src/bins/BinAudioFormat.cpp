/*
 * Presents one bin sample to JUCE as a read-only audio format. Both factory methods first check
 * the SampleBinSample given at construction with isDecodable. createReaderFor then returns a
 * reader that borrows the bin's already-open stream, and createStreamReader returns one that opens
 * its own stream on the bin file. No writer is ever made.
 */
#include "BinAudioFormat.h"

#include "BinAudioFormatReader.h"

BinAudioFormat::BinAudioFormat (SampleBinSample* sampleToDescribe)
    : juce::AudioFormat ("BIN file", ".bin"), sample (sampleToDescribe)
{
}

juce::Array<int> BinAudioFormat::getPossibleSampleRates()
{
    return { 8000, 11025, 12000, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
}

juce::Array<int> BinAudioFormat::getPossibleBitDepths()
{
    return { 8, 16, 24, 32 };
}

bool BinAudioFormat::isDecodable (const SampleBinSample& sample)
{
    // For example, a 24-bit mono sample at 44100 passes, but 12 bits, a rate of 0, or more
    // channels than maxChannels is refused before any reader is built.
    auto bits = sample.getBitsPerSample();
    return sample.getSampleRate() > 0 && sample.getNumChannels() > 0 && sample.getNumChannels() <= SampleBinSample::maxChannels
           && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

juce::AudioFormatReader* BinAudioFormat::createReaderFor (juce::InputStream* binStream, bool)
{
    if (sample == nullptr || ! isDecodable (*sample))
        return nullptr;
    return new BinAudioFormatReader (binStream, *sample);
}

std::unique_ptr<BinStreamReader> BinAudioFormat::createStreamReader (const juce::File& binFile) const
{
    // Unlike createReaderFor, this also refuses an empty sample, so no file is opened when there
    // is nothing to stream.
    if (sample == nullptr || ! isDecodable (*sample) || sample->getLengthInSamples() <= 0)
        return nullptr;
    return BinStreamReader::open (binFile, *sample);
}

juce::AudioFormatWriter* BinAudioFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                          const juce::StringPairArray&, int)
{
    return nullptr;
}

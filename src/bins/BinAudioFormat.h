#pragma once

#include "BinStreamReader.h"
#include "SampleBinSample.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// The audio format of one sample inside a packed bin: raw interleaved big-endian frames whose rate,
// depth, length and position come from the SampleBinSample, since the bin stores no audio header.
// Created and used on the loading thread (or a tool); it never writes.
class BinAudioFormat : public juce::AudioFormat
{
public:
    // The sample is not owned and must outlive the format and its readers.
    explicit BinAudioFormat (SampleBinSample* sample);

    // Any thread.
    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    // Loading thread. A reader on the bin's open stream (which the reader never deletes), or null when
    // the sample's rate, channel count or bit depth cannot be decoded.
    juce::AudioFormatReader* createReaderFor (juce::InputStream* binStream, bool deleteStreamIfOpeningFails) override;

    // Loading thread. A reader with its own stream on the bin file, for streaming the sample. Null when
    // the file cannot be opened, the sample is empty or cannot be decoded.
    std::unique_ptr<BinStreamReader> createStreamReader (const juce::File& binFile) const;

    // The format cannot write: always null.
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override;

    // Any thread. True when the sample's fields describe audio that the readers can decode.
    static bool isDecodable (const SampleBinSample& sample);

private:
    SampleBinSample* sample;
};

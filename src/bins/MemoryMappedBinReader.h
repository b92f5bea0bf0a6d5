#pragma once

#include "SampleBinSample.h"

#include <juce_audio_formats/juce_audio_formats.h>

// Reads one sample of a packed bin straight from a memory mapping of the bin file, for samples that
// play from disk. The caller maps the range it needs (mapSectionOfFile); every read stays inside that
// mapping, which never extends past the end of the file. Reads may come from the streaming threads
// while the loading task or the audio thread runs; mapping is done by the one owner.
class MemoryMappedBinReader : public juce::MemoryMappedAudioFormatReader
{
public:
    MemoryMappedBinReader (const juce::File& binFile, const SampleBinSample& sample);

    // Streaming or loading thread. False when nothing is mapped or the frames are not all inside the
    // mapped range; frames past the sample's end are cleared.
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    // Any thread. One frame, one float per channel; zeros outside the mapped range.
    void getSample (juce::int64 sampleIndex, float* result) const noexcept override;

    // Any thread. Per channel the minimum and maximum over the frames (clipped to the sample's length);
    // empty ranges when they are not mapped.
    void readMaxLevels (juce::int64 startSampleInFile, juce::int64 numSamples, juce::Range<float>* results,
                        int numChannelsToRead) override;
    using juce::AudioFormatReader::readMaxLevels;

private:
    template <typename SampleType>
    void scanMinAndMax (juce::int64 startSampleInFile, juce::int64 numSamples, juce::Range<float>* results,
                        int numChannelsToRead) const noexcept;
};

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

    // Streaming thread. Lets the system drop the pages that hold frames already copied out (a chunk
    // read into a stream buffer), so that playing through a long sample does not keep the whole of
    // it mapped in: only the preload and the buffers stay resident. The file's data stays in the
    // page cache; a later read of those frames maps them in again.
    void releaseFrames (juce::int64 startFrame, juce::int64 numFrames) const noexcept;

private:
    // Bytes of mapped data converted at a time. Sample data may start at any byte of the file, so
    // frames are copied to aligned memory before the converters load whole values from them.
    static constexpr int scratchBytes = 4096;

    // One frame as floats, one value per channel, from aligned memory.
    void convertFrame (const void* frame, float* result) const noexcept;
};

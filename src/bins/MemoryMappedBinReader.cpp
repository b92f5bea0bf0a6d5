/*
 * Reads one sample's audio straight from a memory mapping of the bin file. The constructor takes
 * the format details and the byte range from the sample. Reads succeed only inside the section
 * mapped by the base reader and return false or zeros otherwise. Block reads convert through
 * BinAudioFormatReader::convertFrames and single frames through convertFrame, while releaseFrames
 * lets the system drop pages of frames already played.
 */
#include "MemoryMappedBinReader.h"

#include "BinAudioFormatReader.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <sys/mman.h>
 #include <unistd.h>
#endif

MemoryMappedBinReader::MemoryMappedBinReader (const juce::File& binFile, const SampleBinSample& sample)
    : juce::MemoryMappedAudioFormatReader (binFile, BinAudioFormatReader (nullptr, sample), sample.getDataOffset(),
                                           sample.getSizeInBytes(), (int) sample.getBytesPerFrame())
{
}

bool MemoryMappedBinReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                         juce::int64 startSampleInFile, int numSamples)
{
    // A request running past the sample's end fails the mapped-section check below, so only its
    // tail is zeroed and false is returned.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);
    if (map == nullptr || ! mappedSection.contains (juce::Range<juce::int64> (startSampleInFile, startSampleInFile + numSamples)))
        return false;

    alignas (16) char scratch[scratchBytes];
    const int framesPerBlock = juce::jmax (1, scratchBytes / bytesPerFrame);
    for (int done = 0; done < numSamples;)
    {
        const int frames = juce::jmin (framesPerBlock, numSamples - done);
        // The bytes are copied into aligned scratch space before conversion, since the sample's
        // data offset may place them at any address.
        memcpy (scratch, sampleToPointer (startSampleInFile + done), (size_t) (frames * bytesPerFrame));
        BinAudioFormatReader::convertFrames ((int) bitsPerSample, scratch, (int) numChannels, destChannels,
                                             numDestChannels, startOffsetInDestBuffer + done, frames);
        done += frames;
    }
    return true;
}

void MemoryMappedBinReader::convertFrame (const void* frame, float* result) const noexcept
{
    using namespace juce;
    // Room for the widest frame: 4 bytes per channel at the largest channel count.
    alignas (16) char aligned[SampleBinSample::maxChannels * 4];
    memcpy (aligned, frame, (size_t) bytesPerFrame);

    // 8-bit data is signed here as in the block reads, so that every read of a frame agrees.
    const auto num = (int) numChannels;
    // The frame's channels are read as num consecutive values of one channel, which writes them to
    // result[0] through result[num - 1] in order.
    float* const* dest = &result;
    switch (bitsPerSample)
    {
        case 8:  ReadHelper<AudioData::Float32, AudioData::Int8, AudioData::BigEndian>::read (dest, 0, 1, aligned, 1, num); break;
        case 16: ReadHelper<AudioData::Float32, AudioData::Int16, AudioData::BigEndian>::read (dest, 0, 1, aligned, 1, num); break;
        case 24: ReadHelper<AudioData::Float32, AudioData::Int24, AudioData::BigEndian>::read (dest, 0, 1, aligned, 1, num); break;
        case 32: ReadHelper<AudioData::Float32, AudioData::Float32, AudioData::BigEndian>::read (dest, 0, 1, aligned, 1, num); break;
        default: zeromem (result, (size_t) num * sizeof (float)); break;
    }
}

void MemoryMappedBinReader::getSample (juce::int64 sampleIndex, float* result) const noexcept
{
    // An unmapped reader or an index outside the mapped section gives zeros in every channel.
    if (map == nullptr || ! mappedSection.contains (sampleIndex))
    {
        juce::zeromem (result, (size_t) numChannels * sizeof (float));
        return;
    }
    convertFrame (sampleToPointer (sampleIndex), result);
}

void MemoryMappedBinReader::readMaxLevels (juce::int64 startSampleInFile, juce::int64 numSamples,
                                           juce::Range<float>* results, int numChannelsToRead)
{
    using namespace juce;
    for (int i = 0; i < numChannelsToRead; ++i)
        results[i] = Range<float>();

    // Clipped to the sample's length, so length 1000, start 900 and 200 asked gives 100. The
    // clipped range must then be fully mapped, or every result stays empty.
    numSamples = jmin (numSamples, lengthInSamples - startSampleInFile);
    if (map == nullptr || numSamples <= 0 || startSampleInFile < 0
        || ! mappedSection.contains (Range<int64> (startSampleInFile, startSampleInFile + numSamples)))
        return;

    const int channels = jmin (numChannelsToRead, (int) numChannels);
    float frame[SampleBinSample::maxChannels];
    for (int64 index = 0; index < numSamples; ++index)
    {
        convertFrame (sampleToPointer (startSampleInFile + index), frame);
        // The first frame opens each channel's range at its value and later frames widen it;
        // channels the sample lacks stay empty.
        for (int channel = 0; channel < channels; ++channel)
            results[channel] = index == 0 ? Range<float>::withStartAndLength (frame[channel], 0.0f)
                                          : results[channel].getUnionWith (frame[channel]);
    }
}

void MemoryMappedBinReader::releaseFrames (juce::int64 startFrame, juce::int64 numFrames) const noexcept
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    const juce::Range<juce::int64> frames (startFrame, startFrame + numFrames);
    if (map == nullptr || numFrames <= 0 || ! mappedSection.contains (frames))
        return;

    // Frames are released in playing order: a page shared with earlier frames goes too (those were
    // copied out before), a page shared with frames still to come stays.
    const auto page = (juce::uint64) sysconf (_SC_PAGESIZE);
    const auto first = (juce::uint64) (juce::pointer_sized_uint) sampleToPointer (frames.getStart());
    const auto end = first + (juce::uint64) (numFrames * bytesPerFrame);
    const auto mapStart = (juce::uint64) (juce::pointer_sized_uint) map->getData();
    // alignedFirst rounds first down to a page, but never below the first page boundary at or
    // after the map's start. alignedEnd rounds down, so a page shared with later frames stays.
    // With 4096-byte pages and an aligned map, bytes 5000 to 15000 release 4096 to 12288.
    const auto alignedFirst = juce::jmax (mapStart + page - 1, first) / page * page;
    const auto alignedEnd = end / page * page;
    // Nothing is released when first and end fall within the same page.
    if (alignedEnd > alignedFirst)
        madvise ((void*) (juce::pointer_sized_uint) alignedFirst, (size_t) (alignedEnd - alignedFirst), MADV_DONTNEED);
#else
    juce::ignoreUnused (startFrame, numFrames);
#endif
}

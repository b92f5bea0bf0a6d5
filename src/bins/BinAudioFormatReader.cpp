/*
 * Decodes the raw big-endian interleaved frames of one bin sample into JUCE's 32-bit channel
 * layout. readSamples seeks the stream once to the sample's data offset plus the start frame. It
 * then reads up to framesPerBlock whole frames per pass into the preallocated block, pads a short
 * read with zeros and sets dataMissing, and hands each block to convertFrames. convertFrames uses
 * the hand-written 16- and 24-bit loops when each destination channel has its own source channel,
 * and JUCE's ReadHelper otherwise.
 */
#include "BinAudioFormatReader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Big-endian integers of one or two channels into left-aligned 32-bit integers, in one pass over the
// interleaved bytes. The common shapes of bin samples take this path; JUCE's generic converter,
// which walks the data once per channel through a sample-type abstraction, serves the rest.
template <int bytesPerValue, int channels>
void convertIntegers (const unsigned char* source, int* const* destChannels, int startOffsetInDest, int numFrames)
{
    int* destinations[channels];
    for (int channel = 0; channel < channels; ++channel)
        destinations[channel] = destChannels[channel] + startOffsetInDest;

    for (int frame = 0; frame < numFrames; ++frame)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            juce::uint32 value = 0;
            for (int i = 0; i < bytesPerValue; ++i)
                value |= (juce::uint32) source[i] << (24 - 8 * i);
            destinations[channel][frame] = (int) value;
            // The source advances one value per channel, so channel order follows the
            // interleaving.
            source += bytesPerValue;
        }
    }
}

// 16-bit samples, the most common depth, eight values at a time where SSE2 is there: swap the bytes
// of each value, widen it into the upper half of a 32-bit lane and, for stereo, separate the
// channels. The scalar loops finish what is left.
void convert16 (const unsigned char* source, int numChannels, int* const* destChannels, int startOffsetInDest, int numFrames)
{
    int* left = destChannels[0] + startOffsetInDest;
    int* right = numChannels == 2 ? destChannels[1] + startOffsetInDest : nullptr;
    int frame = 0;

#if defined(__SSE2__)
    // Sixteen bytes hold eight 16-bit values: eight mono frames, or four stereo frames, per
    // vector.
    const int framesPerVector = 8 / numChannels;
    const __m128i zero = _mm_setzero_si128();
    for (; frame + framesPerVector <= numFrames; frame += framesPerVector)
    {
        auto bytes = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + 2 * numChannels * frame));
        // Swaps the two bytes inside each 16-bit lane, turning big-endian values into native
        // order.
        auto values = _mm_or_si128 (_mm_slli_epi16 (bytes, 8), _mm_srli_epi16 (bytes, 8));
        // Interleaving with zero puts each value in the upper half of a 32-bit lane, the same left
        // alignment as the scalar path. The float cast only lets the shuffles below pick lanes.
        auto low = _mm_castsi128_ps (_mm_unpacklo_epi16 (zero, values));
        auto high = _mm_castsi128_ps (_mm_unpackhi_epi16 (zero, values));
        if (numChannels == 1)
        {
            _mm_storeu_ps (reinterpret_cast<float*> (left + frame), low);
            _mm_storeu_ps (reinterpret_cast<float*> (left + frame + 4), high);
        }
        else
        {
            // For stereo, low holds L0 R0 L1 R1 and high holds L2 R2 L3 R3. The even lanes give L0
            // L1 L2 L3, and the odd lanes give the right channel.
            _mm_storeu_ps (reinterpret_cast<float*> (left + frame), _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0)));
            _mm_storeu_ps (reinterpret_cast<float*> (right + frame), _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1)));
        }
    }
#endif

    // The scalar tail starts at the first frame the vectors left. Without SSE2, frame is still 0
    // and this converts everything.
    if (numChannels == 1)
        convertIntegers<2, 1> (source + 2 * frame, destChannels, startOffsetInDest + frame, numFrames - frame);
    else
        convertIntegers<2, 2> (source + 4 * frame, destChannels, startOffsetInDest + frame, numFrames - frame);
    // Without SSE2, left and right are never read.
    juce::ignoreUnused (left, right);
}

// True when the fast path can write every destination channel from its own source channel.
bool isPlainLayout (int* const* destChannels, int numDestChannels, int numSourceChannels)
{
    // A channel-count mismatch, more than two channels or a null destination sends the call to the
    // generic converter.
    if (numDestChannels != numSourceChannels || numSourceChannels > 2)
        return false;
    for (int channel = 0; channel < numDestChannels; ++channel)
        if (destChannels[channel] == nullptr)
            return false;
    return true;
}
}  // namespace

BinAudioFormatReader::BinAudioFormatReader (juce::InputStream* stream, const SampleBinSample& sample, int blockBytes)
    : juce::AudioFormatReader (nullptr, "BIN file"), binStream (stream), dataOffset (sample.getDataOffset())
{
    sampleRate = sample.getSampleRate();
    // Negative fields clamp to zero instead of wrapping to huge unsigned values.
    bitsPerSample = (unsigned int) juce::jmax (0, sample.getBitsPerSample());
    lengthInSamples = sample.getLengthInSamples();
    numChannels = (unsigned int) juce::jmax (0, sample.getNumChannels());
    // A 32-bit sample is decoded as float, so this flag tells JUCE that the delivered ints are
    // float bit patterns.
    usesFloatingPointData = sample.getBitsPerSample() == 32;

    // The frame size is at least 1, so the division below cannot be by zero. With the default 96
    // KiB and 24-bit stereo (6 bytes per frame), a block holds 16384 frames.
    bytesPerFrame = juce::jmax ((juce::int64) 1, sample.getBytesPerFrame());
    framesPerBlock = (int) juce::jmax ((juce::int64) 1, blockBytes / bytesPerFrame);
    // The buffer is sized to whole frames once, here, so readSamples allocates nothing.
    block.allocate ((size_t) (framesPerBlock * bytesPerFrame), false);
}

void BinAudioFormatReader::convertFrames (int bits, const void* source, int numSourceChannels, int* const* destChannels,
                                          int numDestChannels, int startOffsetInDest, int numFrames)
{
    using namespace juce;
    // The fast path handles only 16 and 24 bits; 8-bit and float data always go through
    // ReadHelper.
    if ((bits == 16 || bits == 24) && isPlainLayout (destChannels, numDestChannels, numSourceChannels))
    {
        auto bytes = static_cast<const unsigned char*> (source);
        if (bits == 16)
            convert16 (bytes, numSourceChannels, destChannels, startOffsetInDest, numFrames);
        else
            numSourceChannels == 1 ? convertIntegers<3, 1> (bytes, destChannels, startOffsetInDest, numFrames)
                                   : convertIntegers<3, 2> (bytes, destChannels, startOffsetInDest, numFrames);
        return;
    }

    switch (bits)
    {
        case 8: ReadHelper<AudioData::Int32, AudioData::Int8, AudioData::BigEndian>::read (destChannels, startOffsetInDest, numDestChannels, source, numSourceChannels, numFrames); break;
        case 16: ReadHelper<AudioData::Int32, AudioData::Int16, AudioData::BigEndian>::read (destChannels, startOffsetInDest, numDestChannels, source, numSourceChannels, numFrames); break;
        case 24: ReadHelper<AudioData::Int32, AudioData::Int24, AudioData::BigEndian>::read (destChannels, startOffsetInDest, numDestChannels, source, numSourceChannels, numFrames); break;
        case 32: ReadHelper<AudioData::Float32, AudioData::Float32, AudioData::BigEndian>::read (destChannels, startOffsetInDest, numDestChannels, source, numSourceChannels, numFrames); break;
        default:
            // An unknown depth yields silence in every destination channel that is present.
            for (int channel = 0; channel < numDestChannels; ++channel)
                if (destChannels[channel] != nullptr)
                    zeromem (destChannels[channel] + startOffsetInDest, sizeof (int) * (size_t) numFrames);
            break;
    }
}

bool BinAudioFormatReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                        juce::int64 startSampleInFile, int numSamples)
{
    // JUCE's helper clears destination frames past lengthInSamples and shortens numSamples to what
    // remains, so the loop below never reads past the sample.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;

    const auto position = dataOffset + startSampleInFile * bytesPerFrame;
    // The stream is positioned once, and each block continues where the last read stopped. A null
    // stream or failed seek leaves positioned false, so every block reads as zeros and is flagged
    // missing.
    const bool positioned = binStream != nullptr && binStream->setPosition (position);

    while (numSamples > 0)
    {
        const int frames = juce::jmin (numSamples, framesPerBlock);
        const auto bytesWanted = (int) (frames * bytesPerFrame);
        // A negative return from read is treated as nothing read.
        const int bytesRead = positioned ? juce::jmax (0, binStream->read (block.get(), bytesWanted)) : 0;
        if (bytesRead < bytesWanted)
        {
            // Zeroing the unread tail keeps stale bytes of the previous block out of the output.
            juce::zeromem (block.get() + bytesRead, (size_t) (bytesWanted - bytesRead));
            dataMissing.store (true, std::memory_order_relaxed);
        }

        convertFrames ((int) bitsPerSample, block.get(), (int) numChannels, destChannels, numDestChannels,
                       startOffsetInDestBuffer, frames);
        startOffsetInDestBuffer += frames;
        numSamples -= frames;
    }
    // This returns true even when data was missing; callers learn of that through
    // foundDataMissing.
    return true;
}

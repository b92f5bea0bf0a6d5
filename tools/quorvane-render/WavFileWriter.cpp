#include "WavFileWriter.h"

namespace
{
constexpr short formatPcm = 1;
constexpr short formatFloat = 3;
constexpr short formatExtensible = (short) 0xfffe;
// The subformat GUID of PCM in an extensible header: {00000001-0000-0010-8000-00AA00389B71}.
constexpr unsigned char subFormatPcm[] = { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                           0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
// The "ds64" chunk's content: RIFF size, data size and frame count of 8 bytes each, a table length of 4.
constexpr juce::uint32 ds64Size = 28;
constexpr juce::uint32 sizeInDs64 = 0xffffffff;

enum class Layout
{
    pcm,         // 16-bit mono or stereo
    extensible,  // whole numbers of more than 16 bits, or of more than two channels
    floats       // 32-bit floats, of any channel count
};

// Floats keep their own format tag, with an empty extension: readers that resolve an extensible
// header's float subformat then look for a second extension and warn that it is missing.
Layout layoutOf (int numChannels, int bits)
{
    return bits == 32 ? Layout::floats : (numChannels > 2 || bits > 16) ? Layout::extensible
                                                                        : Layout::pcm;
}

// Mono is the front centre speaker, stereo front left and right. The sixteen channels of the eight
// stereo buses are no speaker layout: a mask of 0 says that no channel is given a speaker.
juce::uint32 channelMask (int numChannels)
{
    return numChannels == 1 ? 0x4 : numChannels == 2 ? 0x3
                                                     : 0;
}

void writeChunkHeader (juce::OutputStream& out, const char* id, juce::uint32 size)
{
    out.write (id, 4);
    out.writeInt ((int) size);
}
}  // namespace

WavFileWriter::WavFileWriter (juce::OutputStream* out, double rate, int numChannels, int bits)
    : AudioFormatWriter (out, "WAV file", rate, (unsigned int) numChannels, (unsigned int) bits)
{
    jassert (bits == 16 || bits == 24 || bits == 32);
    usesFloatingPointData = bits == 32;
    headerStart = out->getPosition();
    failed = ! writeHeader();
}

WavFileWriter::~WavFileWriter()
{
    // RIFF chunks are padded to an even length; the data chunk's size leaves the pad byte out.
    if (((framesWritten * numChannels * bitsPerSample / 8) & 1) != 0)
        output->writeByte (0);
    writeHeader();
}

juce::MemoryBlock WavFileWriter::header (double sampleRate, int numChannels, int bits, juce::uint64 numFrames)
{
    const auto layout = layoutOf (numChannels, bits);
    const auto bytesPerFrame = (juce::uint32) (numChannels * bits / 8);
    const juce::uint64 dataSize = numFrames * bytesPerFrame;
    const juce::uint32 fmtSize = layout == Layout::extensible ? 40 : layout == Layout::floats ? 18
                                                                                              : 16;
    const bool hasFact = layout != Layout::pcm;
    const juce::uint64 headerSize = 12 + (8 + ds64Size) + (8 + fmtSize) + (hasFact ? 12 : 0) + 8;
    const juce::uint64 riffSize = headerSize - 8 + dataSize + (dataSize & 1);
    const bool rf64 = riffSize > 0xffffffff;

    juce::MemoryOutputStream out;
    writeChunkHeader (out, rf64 ? "RF64" : "RIFF", rf64 ? sizeInDs64 : (juce::uint32) riffSize);
    out.write ("WAVE", 4);

    // Room for the 64-bit sizes from the start, so that the data never has to move.
    writeChunkHeader (out, rf64 ? "ds64" : "JUNK", ds64Size);
    if (rf64)
    {
        out.writeInt64 ((juce::int64) riffSize);
        out.writeInt64 ((juce::int64) dataSize);
        out.writeInt64 ((juce::int64) numFrames);
        out.writeInt (0);
    }
    else
        out.writeRepeatedByte (0, ds64Size);

    writeChunkHeader (out, "fmt ", fmtSize);
    out.writeShort (layout == Layout::extensible ? formatExtensible : layout == Layout::floats ? formatFloat
                                                                                               : formatPcm);
    out.writeShort ((short) numChannels);
    out.writeInt ((int) sampleRate);
    out.writeInt ((int) (bytesPerFrame * (juce::uint32) sampleRate));
    out.writeShort ((short) bytesPerFrame);
    out.writeShort ((short) bits);
    if (layout == Layout::floats)
        out.writeShort (0);  // no extension
    if (layout == Layout::extensible)
    {
        out.writeShort (22);            // the size of the extension
        out.writeShort ((short) bits);  // valid bits of a sample
        out.writeInt ((int) channelMask (numChannels));
        out.write (subFormatPcm, sizeof (subFormatPcm));
    }
    if (hasFact)
    {
        writeChunkHeader (out, "fact", 4);
        out.writeInt ((int) (rf64 ? sizeInDs64 : (juce::uint32) numFrames));
    }

    writeChunkHeader (out, "data", rf64 ? sizeInDs64 : (juce::uint32) dataSize);
    return out.getMemoryBlock();
}

bool WavFileWriter::writeHeader()
{
    const auto bytes = header (sampleRate, (int) numChannels, (int) bitsPerSample, framesWritten);
    return output->setPosition (headerStart) && output->write (bytes.getData(), bytes.getSize());
}

bool WavFileWriter::write (const int** samples, int numSamples)
{
    if (failed)
        return false;

    const auto bytes = (size_t) numSamples * numChannels * bitsPerSample / 8;
    if (bytes > interleavedSize)
    {
        interleaved.realloc (bytes);
        interleavedSize = bytes;
    }
    using namespace juce;
    switch (bitsPerSample)
    {
        case 16:
            WriteHelper<AudioData::Int16, AudioData::Int32, AudioData::LittleEndian>::write (interleaved, (int) numChannels, samples, numSamples);
            break;
        case 24:
            WriteHelper<AudioData::Int24, AudioData::Int32, AudioData::LittleEndian>::write (interleaved, (int) numChannels, samples, numSamples);
            break;
        default:  // floats, passed on bit for bit
            WriteHelper<AudioData::Int32, AudioData::Int32, AudioData::LittleEndian>::write (interleaved, (int) numChannels, samples, numSamples);
            break;
    }

    failed = ! output->write (interleaved, bytes);
    if (! failed)
        framesWritten += (juce::uint64) numSamples;
    return ! failed;
}

bool WavFileWriter::flush()
{
    const auto end = output->getPosition();
    return writeHeader() && output->setPosition (end);
}

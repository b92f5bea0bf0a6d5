/*
 * Checks WavFileWriter in two ways: a small chunk walker parses the bytes it writes, and JUCE's
 * WAV reader reads them back. The parameterised test writes a sine buffer for each FormatCase into
 * a MemoryOutputStream. It compares the parsed header with the case's expected chunk list, format
 * tag and channel mask, then checks the decoded samples within a tolerance that depends on bit
 * depth. A separate test builds headers alone through WavFileWriter::header to check the RF64
 * layout.
 */
#include "WavFileWriter.h"

#include <gtest/gtest.h>

namespace
{
// What a WAV reader meets in a file: the chunks in order and the fields of "fmt ", "fact" and "ds64".
struct ParsedWav
{
    juce::String riffId;
    juce::uint32 riffSize = 0;
    juce::StringArray chunks;
    int formatTag = 0, channels = 0, bits = 0, extensionSize = -1;
    juce::int64 channelMask = -1, factFrames = -1, dataSize = -1;
    bool pcmSubFormat = false;
    juce::uint64 ds64RiffSize = 0, ds64DataSize = 0, ds64Frames = 0;
    bool endsAtLastChunk = false;  // the chunk sizes lead exactly to the end of the bytes
};

// Reads the RIFF id, its size and the form type. Each chunk then gets its id recorded and only the
// fields of known chunks read, and the stream seeks past the chunk body. The walk ends when fewer
// than 8 bytes remain, or at a data chunk whose size is 0xffffffff, since that size cannot be
// skipped by.
ParsedWav parse (const juce::MemoryBlock& bytes)
{
    ParsedWav wav;
    juce::MemoryInputStream in (bytes, false);
    // Five bytes with the last left zero, so each four-byte id reads as a terminated string; the
    // read at 138 consumes the form type and discards it.
    char id[5] = {};
    in.read (id, 4);
    wav.riffId = id;
    wav.riffSize = (juce::uint32) in.readInt();
    in.read (id, 4);
    while (in.getNumBytesRemaining() >= 8)
    {
        in.read (id, 4);
        const auto size = (juce::uint32) in.readInt();
        const auto start = in.getPosition();
        wav.chunks.add (id);
        if (juce::String (id) == "fmt ")
        {
            wav.formatTag = (juce::uint16) in.readShort();
            wav.channels = in.readShort();
            // Skips sample rate, byte rate and block align (4 + 4 + 2 bytes) to reach bits per
            // sample.
            in.skipNextBytes (10);
            wav.bits = in.readShort();
            // A 16-byte fmt chunk leaves extensionSize at -1. Longer ones carry an extension
            // length, which the table expects to be 0 for float and 22 for extensible headers.
            if (size > 16)
                wav.extensionSize = in.readShort();
            if (wav.extensionSize == 22)
            {
                // Skips the valid-bits field to reach the channel mask. pcmSubFormat is true only
                // when the following 16 bytes match the fixed table exactly.
                in.skipNextBytes (2);
                wav.channelMask = (juce::uint32) in.readInt();
                const unsigned char pcm[] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
                unsigned char guid[16] = {};
                in.read (guid, 16);
                wav.pcmSubFormat = memcmp (guid, pcm, 16) == 0;
            }
        }
        else if (juce::String (id) == "fact")
            wav.factFrames = (juce::uint32) in.readInt();
        else if (juce::String (id) == "ds64")
        {
            wav.ds64RiffSize = (juce::uint64) in.readInt64();
            wav.ds64DataSize = (juce::uint64) in.readInt64();
            wav.ds64Frames = (juce::uint64) in.readInt64();
        }
        else if (juce::String (id) == "data")
        {
            wav.dataSize = size;
            if (size == 0xffffffff)
                break;  // RF64: the real size is in "ds64"
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte. A 303-byte data
        // chunk makes the next read start 304 bytes after start.
        in.setPosition (start + size + (size & 1));
    }
    wav.endsAtLastChunk = in.getPosition() == (juce::int64) bytes.getSize();
    return wav;
}

struct FormatCase
{
    int bits, channels, frames;
    const char* chunks;
    int formatTag;
    juce::int64 channelMask;  // -1: no extensible header
};

void PrintTo (const FormatCase& c, std::ostream* os) { *os << c.bits << " bits, " << c.channels << " channels"; }

class WavFileWriterFormats : public ::testing::TestWithParam<FormatCase>
{
};

// Each format writes the header that outside readers expect, and the samples read back.
TEST_P (WavFileWriterFormats, WritesTheHeaderReadersExpect)
{
    const auto& c = GetParam();
    juce::AudioBuffer<float> audio (c.channels, c.frames);
    for (int channel = 0; channel < c.channels; ++channel)
        for (int i = 0; i < c.frames; ++i)
            audio.setSample (channel, i, 0.5f * std::sin (0.1f * (float) (i + 7 * channel)));

    juce::MemoryBlock bytes;
    {
        WavFileWriter writer (new juce::MemoryOutputStream (bytes, false), 48000.0, c.channels, c.bits);
        ASSERT_TRUE (writer.writeFromAudioSampleBuffer (audio, 0, c.frames));
    }

    const auto wav = parse (bytes);
    EXPECT_EQ (wav.riffId, "RIFF");
    EXPECT_EQ (wav.riffSize, bytes.getSize() - 8);
    EXPECT_EQ (bytes.getSize() % 2, 0u) << "an odd data chunk is padded";
    EXPECT_TRUE (wav.endsAtLastChunk);
    EXPECT_EQ (wav.chunks.joinIntoString (" "), c.chunks);
    EXPECT_EQ (wav.formatTag, c.formatTag);
    EXPECT_EQ (wav.channels, c.channels);
    EXPECT_EQ (wav.bits, c.bits);
    EXPECT_EQ (wav.channelMask, c.channelMask);
    EXPECT_EQ (wav.pcmSubFormat, c.channelMask >= 0);
    EXPECT_EQ (wav.extensionSize, c.formatTag == 1 ? -1 : c.formatTag == 3 ? 0
                                                                           : 22);
    EXPECT_EQ (wav.factFrames, wav.chunks.contains ("fact") ? c.frames : -1);
    // The declared data size excludes any pad byte. For example, 24-bit mono at 101 frames is 101
    // * 1 * 24 / 8 = 303 bytes, while the file itself must still be even in length.
    EXPECT_EQ (wav.dataSize, (juce::int64) c.frames * c.channels * c.bits / 8);

    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (bytes, false), true));
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, c.frames);
    juce::AudioBuffer<float> back (c.channels, c.frames);
    reader->read (&back, 0, c.frames, 0, true, true);
    // Float data must come back exactly. Integer data may be off by two quantisation steps, e.g. 2
    // / 32768 for 16 bits.
    const float tolerance = c.bits == 32 ? 0.0f : 2.0f / (float) (1 << (c.bits - 1));
    for (int channel = 0; channel < c.channels; ++channel)
        for (int i = 0; i < c.frames; ++i)
            ASSERT_NEAR (back.getSample (channel, i), audio.getSample (channel, i), tolerance) << channel << ", " << i;
}

// The 16-bit mono and stereo rows expect plain PCM without fact. The 24-bit rows and the
// 16-channel integer rows expect an extensible header with a mask (0x4 mono, 0x3 stereo, 0 for 16
// channels). The 32-bit rows expect float, tag 3, without a mask.
INSTANTIATE_TEST_SUITE_P (
    Table, WavFileWriterFormats,
    ::testing::Values (FormatCase { 16, 2, 100, "JUNK fmt  data", 1, -1 },
                       FormatCase { 16, 1, 101, "JUNK fmt  data", 1, -1 },
                       FormatCase { 24, 2, 100, "JUNK fmt  fact data", 0xfffe, 0x3 },
                       FormatCase { 24, 1, 101, "JUNK fmt  fact data", 0xfffe, 0x4 },
                       FormatCase { 32, 2, 100, "JUNK fmt  fact data", 3, -1 },
                       FormatCase { 16, 16, 100, "JUNK fmt  fact data", 0xfffe, 0 },
                       FormatCase { 24, 16, 100, "JUNK fmt  fact data", 0xfffe, 0 },
                       FormatCase { 32, 16, 100, "JUNK fmt  fact data", 3, -1 }),
    [] (const auto& testParam) { return std::to_string (testParam.index); });

// Past 4 GB the file is RF64: the 32-bit sizes say "see ds64", which holds the real ones in the room
// that the smaller file's JUNK chunk kept, so the data starts at the same place.
TEST (WavFileWriter, HeaderPastFourGigabytesIsRF64)
{
    // 2^32 bytes / 64 = 2^26 frames; one more frame puts the data at 2^32 + 64 bytes, past what
    // the 32-bit data size can hold.
    const juce::uint64 frames = (juce::uint64 (1) << 32) / 64 + 1;  // 16 float channels: 64 bytes a frame
    const auto small = WavFileWriter::header (48000.0, 16, 32, 1000);
    const auto large = WavFileWriter::header (48000.0, 16, 32, frames);
    // Equal header sizes mean ds64 took the JUNK chunk's room, so samples start at the same
    // offset.
    ASSERT_EQ (large.getSize(), small.getSize());

    const auto wav = parse (large);
    EXPECT_EQ (wav.riffId, "RF64");
    EXPECT_EQ (wav.riffSize, 0xffffffffu);
    EXPECT_EQ (wav.chunks.joinIntoString (" "), "ds64 fmt  fact data");
    EXPECT_EQ (wav.dataSize, 0xffffffff);
    EXPECT_EQ (wav.factFrames, 0xffffffff);
    EXPECT_EQ (wav.ds64DataSize, frames * 64);
    EXPECT_EQ (wav.ds64Frames, frames);
    // The 64-bit RIFF size counts everything after the first 8 bytes, including data the header
    // alone does not contain.
    EXPECT_EQ (wav.ds64RiffSize, large.getSize() - 8 + frames * 64);
}
}  // namespace

/*
 * Checks BinAudioFormat against raw big-endian sample data stored at an offset inside a file. Each
 * fixture test writes the data with writeData, describes it with sample, and then reads it through
 * the reader made from the open stream, the streaming reader made from the file, or both. Values
 * are position-coded, so a read value shows which byte it came from. The tests cover rejection of
 * undecodable shapes, every bit depth, reads past the end of the described sample or of the file,
 * and the report of missing data. The last test compares the hand-written frame converters with
 * JUCE's generic converter.
 */
#include "BinFixtures.h"

#include "bins/BinAudioFormat.h"
#include "bins/BinAudioFormatReader.h"
#include "bins/BinStreamReader.h"

#include <cmath>

namespace
{
// Raw sample data in a file, preceded by some unrelated bytes, as in a bin.
class BinAudioFormatTest : public ::testing::Test
{
protected:
    // The sample data starts 37 bytes into the file. The zero-filled block written before it
    // stands for the rest of a bin, and every sample is described with this offset.
    static constexpr int dataStart = 37;
    juce::TemporaryFile temporary { ".bin" };
    juce::File file = temporary.getFile();
    std::unique_ptr<juce::FileInputStream> stream;

    // Each call rewrites the whole file and opens a new stream on it, which readerFor passes to
    // the format. A test must call this before readerFor.
    void writeData (const juce::MemoryBlock& data)
    {
        juce::MemoryBlock bytes (dataStart, true);
        bytes.append (data.getData(), data.getSize());
        file.replaceWithData (bytes.getData(), bytes.getSize());
        stream = std::make_unique<juce::FileInputStream> (file);
    }

    // Big-endian 16-bit frames whose value is the frame's byte position / 2 (so each value says
    // where it was read from).
    static juce::MemoryBlock positionCodedInt16 (int values)
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < values; ++i)
            out.writeShortBigEndian ((short) i);
        return out.getMemoryBlock();
    }

    // Frames and channels describe the shape of the data. The offset is always dataStart, so
    // decoding starts after the leading bytes.
    static std::unique_ptr<SampleBinSample> sample (int channels, int bits, int frames, int rate = 44100)
    {
        return SampleBinSample::packed ("s", rate, channels, bits, frames, dataStart);
    }

    std::unique_ptr<juce::AudioFormatReader> readerFor (SampleBinSample& s)
    {
        BinAudioFormat format (&s);
        // Passing false means the format must not delete the stream when it cannot open it, so the
        // fixture still owns the stream in that case.
        return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (stream.get(), false));
    }
};

TEST_F (BinAudioFormatTest, NoReaderForSamplesThatCannotBeDecodedAndNoWriterEver)
{
    writeData (positionCodedInt16 (8));
    struct Case
    {
        int channels, bits, rate;
    };
    // The cases are zero channels, a zero rate, a depth of 4 bits and a negative channel count.
    // Each must be refused by both kinds of reader, even though the file holds valid data.
    for (auto [channels, bits, rate] : { Case { 0, 16, 44100 }, Case { 1, 16, 0 }, Case { 1, 4, 44100 }, Case { -1, 16, 44100 } })
    {
        auto s = sample (channels, bits, 4, rate);
        BinAudioFormat format (s.get());
        EXPECT_EQ (readerFor (*s), nullptr) << channels << " " << bits << " " << rate;
        EXPECT_EQ (format.createStreamReader (file), nullptr);
    }

    auto good = sample (1, 16, 4);
    BinAudioFormat format (good.get());
    EXPECT_EQ (format.getFormatName(), "BIN file");
    juce::MemoryOutputStream out;
    // No writer is ever made, whatever the arguments.
    EXPECT_EQ (format.createWriterFor (&out, 44100.0, 1, 16, {}, 0), nullptr);
    EXPECT_EQ (format.createStreamReader (file.getSiblingFile ("missing.bin")), nullptr);
    // A sample of zero frames gets no streaming reader, even on a good file.
    EXPECT_EQ (BinAudioFormat (sample (1, 16, 0).get()).createStreamReader (file), nullptr);
}

TEST_F (BinAudioFormatTest, ReadingPastTheEndClearsTheRemainingFramesOfEveryChannel)
{
    // The file holds 1200 values, which is 600 stereo frames, and the read asks for 1000 frames.
    writeData (positionCodedInt16 (1200));
    auto s = sample (2, 16, 600);
    auto reader = readerFor (*s);
    ASSERT_NE (reader, nullptr);

    juce::AudioBuffer<float> buffer (2, 1000);
    // The buffer is filled with 0.75 first, so frames the reader failed to clear would show up as
    // non-zero.
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.75f, 1000);
    ASSERT_TRUE (reader->read (&buffer, 0, 1000, 0, true, true));

    // Frame 599 is the last real frame. Its channel 0 value is 2 × 599 = 1198, and each 16-bit
    // value is scaled by 1/32768.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 599), 1198.0f / 32768.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 599), 1199.0f / 32768.0f);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (buffer.findMinMax (channel, 600, 400), juce::Range<float> (0.0f, 0.0f)) << channel;
}

TEST_F (BinAudioFormatTest, ReadingFromAFrameStartsThatManyFramesIntoTheData)
{
    writeData (positionCodedInt16 (1200));
    auto s = sample (2, 16, 600);
    auto reader = readerFor (*s);
    juce::AudioBuffer<float> buffer (2, 1);
    ASSERT_TRUE (reader->read (&buffer, 0, 1, 100, true, true));
    // Frame 100 of 16-bit stereo starts 400 bytes in: value index 200.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 200.0f / 32768.0f);
    // The right channel of the same frame holds the next value, 201.
    EXPECT_FLOAT_EQ (buffer.getSample (1, 0), 201.0f / 32768.0f);
}

TEST_F (BinAudioFormatTest, DecodesEveryDepthFromBigEndianData)
{
    struct Case
    {
        int bits;
        std::vector<juce::uint8> bytes;
        float expected;
    };
    // The 32-bit case stores a float. Its bit pattern is taken with memcpy and written most
    // significant byte first, because the data is big-endian.
    const float half = 0.5f;
    juce::uint32 halfBits;
    memcpy (&halfBits, &half, 4);
    // 0xc0 as a signed byte is -64, and -64/128 gives -0.5. 0x4000 is 16384/32768, which is 0.5.
    // 0x8000 is the most negative 16-bit value and gives -1. 0xffffff is -1 in 24 bits, which is
    // one step below zero.
    const Case cases[] = {
        { 8, { 0xc0 }, -0.5f },
        { 16, { 0x40, 0x00 }, 0.5f },
        { 16, { 0x80, 0x00 }, -1.0f },
        { 24, { 0x40, 0x00, 0x00 }, 0.5f },
        { 24, { 0xff, 0xff, 0xff }, -1.0f / 8388608.0f },
        { 32, { (juce::uint8) (halfBits >> 24), (juce::uint8) (halfBits >> 16), (juce::uint8) (halfBits >> 8), (juce::uint8) halfBits }, 0.5f },
    };
    for (auto& testCase : cases)
    {
        writeData (juce::MemoryBlock (testCase.bytes.data(), testCase.bytes.size()));
        auto s = sample (1, testCase.bits, 1);
        auto reader = readerFor (*s);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->usesFloatingPointData, testCase.bits == 32);
        juce::AudioBuffer<float> buffer (1, 1);
        reader->read (&buffer, 0, 1, 0, true, true);
        EXPECT_FLOAT_EQ (buffer.getSample (0, 0), testCase.expected) << testCase.bits;

        auto streamReader = BinAudioFormat (s.get()).createStreamReader (file);
        ASSERT_NE (streamReader, nullptr);
        // The buffer is cleared so that the streamed value cannot be left over from the first
        // reader.
        buffer.clear();
        streamReader->read (&buffer, 0, 1, 0, true, true);
        EXPECT_FLOAT_EQ (buffer.getSample (0, 0), testCase.expected) << "streamed " << testCase.bits;
    }
}

TEST_F (BinAudioFormatTest, DataCutShortByTheFileReadsAsSilence)
{
    // The file holds 10 values, but the sample claims 100 frames.
    writeData (positionCodedInt16 (10));
    auto s = sample (1, 16, 100);
    auto reader = readerFor (*s);
    juce::AudioBuffer<float> buffer (1, 100);
    buffer.clear();
    // The planted 0.3 must be overwritten with silence, which shows that the frames the file does
    // not hold are written to and not skipped.
    buffer.setSample (0, 50, 0.3f);
    ASSERT_TRUE (reader->read (&buffer, 0, 100, 0, true, true));
    EXPECT_FLOAT_EQ (buffer.getSample (0, 9), 9.0f / 32768.0f);
    EXPECT_EQ (buffer.findMinMax (0, 10, 90), juce::Range<float> (0.0f, 0.0f));
}

// The streaming reader reads the file with plain reads of its own: when the bin has become shorter
// than the sample (cut short or replaced while notes stream from it), the frames that are gone read as
// silence and the reader says so, once, instead of the process dying on a vanished page.
TEST_F (BinAudioFormatTest, StreamReaderReadsWhatTheFileHoldsAndReportsTheRestMissingOnce)
{
    writeData (positionCodedInt16 (1200));
    auto s = sample (2, 16, 600);
    auto streamReader = BinAudioFormat (s.get()).createStreamReader (file);
    ASSERT_NE (streamReader, nullptr);

    juce::AudioBuffer<float> buffer (2, 10);
    ASSERT_TRUE (streamReader->read (&buffer, 0, 10, 150, true, true));
    // Frame 150, channel 1 holds value 2 × 150 + 1 = 301.
    EXPECT_FLOAT_EQ (buffer.getSample (1, 0), 301.0f / 32768.0f);
    EXPECT_FALSE (streamReader->foundDataMissing());

    // The file is cut after frame 400 while the reader stays open.
    {
        juce::FileOutputStream out (file);
        // A stereo 16-bit frame is 4 bytes, so cutting at dataStart + 1600 bytes leaves frames 0
        // to 399.
        ASSERT_TRUE (out.setPosition (dataStart + 400 * 4));
        ASSERT_TRUE (out.truncate().wasOk());
    }
    juce::AudioBuffer<float> tail (2, 100);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (tail.getWritePointer (channel), 0.75f, 100);
    // A read of 100 frames from frame 350 finds 50 frames that still exist and 50 that are gone.
    // The read still returns true.
    ASSERT_TRUE (streamReader->read (&tail, 0, 100, 350, true, true));
    // Tail index 49 is frame 399, whose channel 0 value is 798.
    EXPECT_FLOAT_EQ (tail.getSample (0, 49), 798.0f / 32768.0f);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (tail.findMinMax (channel, 50, 50), juce::Range<float> (0.0f, 0.0f)) << channel;

    EXPECT_TRUE (streamReader->foundDataMissing());
    // Taking the report clears it, so a second take returns false.
    EXPECT_TRUE (streamReader->takeDataMissingReport());
    EXPECT_FALSE (streamReader->takeDataMissingReport());
}
}  // namespace

namespace
{
// The one- and two-channel 16- and 24-bit shapes take hand-written converters; they must agree with
// JUCE's generic converter on every value, including the frames after the last full vector.
TEST (BinAudioFormatConversion, FastPathsAgreeWithTheGenericConverter)
{
    // 37 frames is not a multiple of common vector widths, so the converters' leftover-frame paths
    // run. The fixed seed makes every run use the same bytes.
    constexpr int frames = 37;
    juce::Random random (7);
    for (int bits : { 16, 24 })
    {
        for (int channels : { 1, 2 })
        {
            std::vector<unsigned char> source ((size_t) (frames * channels * bits / 8));
            for (auto& byte : source)
                byte = (unsigned char) random.nextInt (256);

            // Each channel gets frames + 1 slots, all filled with the same pattern. The generic
            // result is written from slot 1, so comparing the whole vectors also checks that the
            // fast path writes those same slots and leaves slot 0 untouched.
            std::vector<int> fast ((size_t) (channels * (frames + 1)), 0x5a5a5a5a), generic (fast);
            int* fastChannels[] = { fast.data(), fast.data() + frames + 1 };
            int* genericChannels[] = { generic.data(), generic.data() + frames + 1 };
            BinAudioFormatReader::convertFrames (bits, source.data(), channels, fastChannels, channels, 1, frames);
            using namespace juce;
            using Destination = AudioData::Pointer<AudioData::Int32, AudioData::NativeEndian, AudioData::NonInterleaved, AudioData::NonConst>;
            for (int channel = 0; channel < channels; ++channel)
            {
                Destination destination (genericChannels[channel] + 1);
                // In interleaved data, channel n starts n samples into the first frame, and each
                // next frame lies channels samples further on.
                auto* start = source.data() + channel * bits / 8;
                if (bits == 16)
                    destination.convertSamples (AudioData::Pointer<AudioData::Int16, AudioData::BigEndian, AudioData::Interleaved, AudioData::Const> (start, channels), frames);
                else
                    destination.convertSamples (AudioData::Pointer<AudioData::Int24, AudioData::BigEndian, AudioData::Interleaved, AudioData::Const> (start, channels), frames);
            }
            EXPECT_EQ (fast, generic) << bits << " bits, " << channels << " channels";
        }
    }
}
}  // namespace

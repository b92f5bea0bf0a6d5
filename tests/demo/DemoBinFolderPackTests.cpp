// Packing a bin's content straight from memory and source files must give the very bytes that writing
// the folder and packing it gives: the import relies on it to skip the folder.

#include "bins/SampleBinWriter.h"
#include "demo/DemoDrums.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using quorvane::test::TemporaryFolder;

// Noise reaching full scale on both sides, so that rounding and clipping differences show.
void writeSource (const juce::File& file, juce::AudioFormat& format, int channels, int bits, int frames)
{
    juce::AudioBuffer<float> audio (channels, frames);
    juce::Random random (channels * 100 + bits);
    for (int channel = 0; channel < channels; ++channel)
        for (int frame = 0; frame < frames; ++frame)
            audio.setSample (channel, frame, frame % 50 == 0 ? (frame % 100 == 0 ? 1.0f : -1.0f) : random.nextFloat() * 2.0f - 1.0f);
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 48000, (unsigned int) channels, bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
}
}  // namespace

TEST (DemoBinFolderPack, GivesTheBytesOfTheWrittenFolderPacked)
{
    TemporaryFolder scratch;
    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    const auto stereo24 = scratch.child ("stereo24.wav");
    const auto mono16 = scratch.child ("mono16.flac");
    writeSource (stereo24, wav, 2, 24, 2000);
    writeSource (mono16, flac, 1, 16, 1500);

    // The demo kit's samples from memory, plus stretches of files at kept and changed depths, added out
    // of name order.
    auto content = DemoDrums::build();
    content.addSampleFromFile ("zz stretch", stereo24, 100, 300);
    content.addSampleFromFile ("aa whole deeper", mono16, 0, 1500, 24);
    content.addSampleFromFile ("mm stretch shallower", stereo24, 1000, 1000, 16);

    ErrorInfo errors;
    const auto folder = scratch.child ("BIN_Drums");
    const auto viaFolder = scratch.child ("via-folder.bin");
    const auto direct = scratch.child ("direct.bin");
    ASSERT_TRUE (content.write (folder, errors) && SampleBinWriter::packFolder (folder, viaFolder, errors))
        << errors.messages.joinIntoString ("\n");
    ASSERT_TRUE (content.pack (direct, errors)) << errors.messages.joinIntoString ("\n");

    juce::MemoryBlock expected, actual;
    ASSERT_TRUE (viaFolder.loadFileAsData (expected));
    ASSERT_TRUE (direct.loadFileAsData (actual));
    size_t firstDifference = 0;
    while (firstDifference < juce::jmin (actual.getSize(), expected.getSize()) && actual[firstDifference] == expected[firstDifference])
        ++firstDifference;
    EXPECT_EQ (actual.getSize(), expected.getSize());
    EXPECT_TRUE (actual == expected) << "first difference at byte " << firstDifference;
}

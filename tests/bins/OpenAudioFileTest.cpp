// Sample libraries often name files by the wrong extension; openAudioFile falls back to what the
// content is. Each case writes a short ramp in one format under another format's name.

#include "bins/FileAccessHelpers.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using quorvane::test::TemporaryFolder;

// Four hundred frames keep each file small, and the checks read back the first and last of them.
constexpr int frames = 400;

// Writes one channel of 16-bit, 44.1 kHz audio that ramps upward: frame 0 gives (0 - 200) / 400 =
// -0.5 and frame 399 gives 199 / 400 = 0.4975.
void writeRamp (const juce::File& file, juce::AudioFormat& format)
{
    juce::AudioBuffer<float> audio (1, frames);
    for (int frame = 0; frame < frames; ++frame)
        audio.setSample (0, frame, (float) (frame - frames / 2) / (float) frames);
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 44100, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    // Released only once the writer exists, because the writer then owns the stream; if
    // createWriterFor failed, the early return lets the unique_ptr delete the stream.
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
}
}  // namespace

TEST (OpenAudioFile, ReadsByContentWhenTheExtensionNamesAnotherFormat)
{
    TemporaryFolder scratch;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::AiffAudioFormat aiff;
    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;

    struct Case
    {
        const char* fileName;
        juce::AudioFormat* content;
    };
    // Each name points at another format, or has no extension at all, so a reader can only succeed
    // by looking at the content.
    for (auto [fileName, content] : { Case { "aiff-named.wav", &aiff }, Case { "flac-named.aif", &flac },
                                      Case { "wav-named.flac", &wav }, Case { "wav-unnamed", &wav } })
    {
        SCOPED_TRACE (fileName);
        const auto file = scratch.child (fileName);
        writeRamp (file, *content);
        auto reader = FileAccessHelpers::openAudioFile (formats, file);
        ASSERT_NE (reader, nullptr);
        // The format name shows which format actually read the file, not just that something
        // opened it.
        EXPECT_EQ (reader->getFormatName(), content->getFormatName());
        ASSERT_EQ (reader->lengthInSamples, frames);
        juce::AudioBuffer<float> audio (1, frames);
        reader->read (&audio, 0, frames, 0, true, false);
        EXPECT_NEAR (audio.getSample (0, 0), -0.5f, 1.0e-4f);
        EXPECT_NEAR (audio.getSample (0, frames - 1), 0.4975f, 1.0e-4f);
    }

    // Text under a .wav name matches no registered format, so no reader is returned.
    const auto text = scratch.child ("notes.wav");
    text.replaceWithText ("not audio at all");
    EXPECT_EQ (FileAccessHelpers::openAudioFile (formats, text), nullptr);
}

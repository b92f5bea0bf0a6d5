#include "RenderToolFixture.h"

// The worked example of docs/instrument-format.md, built exactly as written: its shell blocks run in
// order with the tools of this build on the path, its file blocks are written where they say, between
// them; the samples and the MIDI file the text starts from are made here.

namespace
{
struct Block
{
    juce::String kind;  // "sh" or a file path
    juce::String text;
};

// The fenced blocks after the worked example's heading: "```sh" and "```xml file="<path>"".
std::vector<Block> exampleBlocks (const juce::String& markdown)
{
    std::vector<Block> blocks;
    auto lines = juce::StringArray::fromLines (markdown.fromFirstOccurrenceOf ("## Worked example", false, false));
    for (int i = 0; i < lines.size(); ++i)
    {
        if (! lines[i].startsWith ("```") || lines[i] == "```")
            continue;
        Block block;
        block.kind = lines[i] == "```sh" ? juce::String ("sh") : lines[i].fromFirstOccurrenceOf ("file=\"", false, false).upToLastOccurrenceOf ("\"", false, false);
        while (++i < lines.size() && lines[i] != "```")
            block.text << lines[i] << "\n";
        blocks.push_back (block);
    }
    return blocks;
}

void writeDrum (const juce::File& file, double frequency)
{
    juce::AudioBuffer<float> audio (1, 9600);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.5f * (float) (std::sin (i * frequency * juce::MathConstants<double>::twoPi / 48000.0) * std::exp (-i / 2000.0)));
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (file.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

TEST (InstrumentFormatDoc, WorkedExampleBuildsAPlayableInstrument)
{
    const auto markdown = juce::File (QUORVANE_SOURCE_DIR "/docs/instrument-format.md").loadFileAsString();
    const auto blocks = exampleBlocks (markdown);
    ASSERT_EQ (blocks.size(), 4u) << "two shell blocks around two file blocks";

    quorvane::test::TemporaryFolder folder;
    folder.child ("samples").createDirectory();
    writeDrum (folder.child ("samples/kick.wav"), 60.0);
    writeDrum (folder.child ("samples/snare.wav"), 200.0);
    juce::MidiMessageSequence beat;
    beat.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 110), 0);
    beat.addEvent (juce::MidiMessage::noteOff (10, 36), 1);  // let go at once: the one-shot drums ring on
    beat.addEvent (juce::MidiMessage::noteOn (10, 37, (juce::uint8) 110), 480);
    beat.addEvent (juce::MidiMessage::noteOff (10, 37), 481);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (beat);
    {
        juce::FileOutputStream out (folder.child ("beat.mid"));
        midi.writeTo (out);
    }

    const juce::String path = QUORVANE_BINARY_DIR "/tools/quorvane-bin:" QUORVANE_BINARY_DIR "/tools/quorvane-render:/usr/bin:/bin";
    for (auto& block : blocks)
    {
        if (block.kind != "sh")
        {
            ASSERT_TRUE (folder.child (block.kind).replaceWithText (block.text)) << block.kind;
            continue;
        }
        juce::ChildProcess shell;
        ASSERT_TRUE (shell.start (juce::StringArray { "/bin/sh", "-c", "cd " + rendertool::quoted (folder.get().getFullPathName()) + " && PATH=" + path + " && exec 2>&1 && " + block.text.trim().replace ("\n", " && ") }));
        const auto output = shell.readAllProcessOutput();
        shell.waitForProcessToFinish (60000);
        ASSERT_EQ (shell.getExitCode(), 0u) << block.text << output;
    }

    auto read = [&folder] (const char* name) {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (folder.child (name)));
        juce::AudioBuffer<float> samples (2, reader != nullptr ? (int) reader->lengthInSamples : 0);
        if (reader != nullptr)
            reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
        return samples;
    };
    const auto fromFolder = read ("folder.wav");
    const auto fromPacked = read ("packed.wav");
    ASSERT_GT (fromFolder.getNumSamples(), 48000);
    // The snare at half a second sounds although its key was let go one tick after it was struck.
    EXPECT_GT (fromFolder.getMagnitude (0, 24000 + 480, 4000), 0.05f);
    EXPECT_TRUE (rendertool::sameSamples (fromFolder, 0, fromPacked, 0, 2));
}
}  // namespace

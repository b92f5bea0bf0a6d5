/*
 * Drives the quorvane-bin tool end to end through runQuorvaneBin, with every input and output in
 * one TemporaryFolder. writeSample and writeNote put audio files and a one-note MIDI file on disk.
 * The first test has "new" turn a folder of mixed-format samples into a BIN_ folder, runs "check"
 * and "pack" on it, then renders the note through quorvane-render under both names the instrument
 * can be asked by. The second test gives "new" inputs it must refuse, and checks the exit status,
 * the message, and that no target is left behind.
 */
#include "RenderToolFixture.h"
#include "bins/BinFixtures.h"

using binfixtures::runQuorvaneBin;

namespace
{
void writeSample (const juce::File& file, juce::AudioFormat&& format, int bits, float level)
{
    juce::AudioBuffer<float> audio (1, 4800);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, level * (float) std::sin (i * 0.05));
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (file.createOutputStream().release(), 48000.0, 1, bits, {}, 0));
    // In a void helper, ASSERT_NE only returns from this function; the calling test goes on and
    // fails later.
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// A MIDI file of one note on the given key.
void writeNote (const juce::File& file, int key)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, key), 480);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    // The stream flushes when it goes out of scope at the end of the function, so the file is
    // complete once this returns.
    juce::FileOutputStream out (file);
    midi.writeTo (out);
}

// A folder of a WAV, a FLAC and an AIFF file becomes an instrument that checks clean, packs, and plays
// each sample on its own key from 36 in name order.
TEST (QuorvaneBinNew, FolderOfSamplesBecomesAPlayableInstrument)
{
    quorvane::test::TemporaryFolder folder;
    auto samples = folder.child ("samples");
    samples.createDirectory();
    writeSample (samples.getChildFile ("a-quiet.wav"), juce::WavAudioFormat(), 16, 0.01f);
    writeSample (samples.getChildFile ("b-loud.flac"), juce::FlacAudioFormat(), 24, 0.5f);
    writeSample (samples.getChildFile ("c-mid.aif"), juce::AiffAudioFormat(), 16, 0.1f);
    // A file that is not audio; the "3 sounds" in the check output shows that it is skipped.
    samples.getChildFile ("notes.txt").replaceWithText ("not a sample");

    const auto bins = folder.child ("bins");
    const auto made = runQuorvaneBin ({ "new", samples.getFullPathName(), bins.getChildFile ("BIN_Sines").getFullPathName() });
    ASSERT_EQ (made.exitCode, 0) << made.output;

    const auto check = runQuorvaneBin ({ "check", bins.getChildFile ("BIN_Sines").getFullPathName() });
    EXPECT_EQ (check.exitCode, 0);
    EXPECT_EQ (check.output, "1 patches, 3 sounds, 1 sound groups, 1 layouts, patterns not played\n");
    EXPECT_EQ (runQuorvaneBin ({ "pack", bins.getChildFile ("BIN_Sines").getFullPathName(), bins.getChildFile ("Sines.bin").getFullPathName() }).exitCode, 0);

    // Key 37 plays the second sample by name: the loud one, near -6 dBFS before the patch's gain and pan.
    writeNote (folder.child ("note.mid"), 37);
    // Each pass overwrites note.wav, so each reads back only its own render, and both names must
    // play key 37.
    for (auto* instrument : { "Sines", "*Sines" })
    {
        const auto render = rendertool::runRender (folder.get(), { "--bins", "bins", "--instrument", instrument, "--midi", "note.mid",
                                                                   "--out", "note.wav", "--tail", "0.5" });
        ASSERT_EQ (render.exitCode, 0) << render.output;
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (folder.child ("note.wav")));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> out (2, (int) reader->lengthInSamples);
        reader->read (&out, 0, out.getNumSamples(), 0, true, true);
        // The loud sample peaks at 0.5 and the quiet one at 0.01, so passing 0.2 shows that key 37
        // picked the second file in name order, even after the patch's gain and pan.
        EXPECT_GT (out.getMagnitude (0, out.getNumSamples()), 0.2f) << instrument;
    }
}

TEST (QuorvaneBinNew, RefusesWhatCannotBecomeAnInstrument)
{
    quorvane::test::TemporaryFolder folder;
    auto samples = folder.child ("samples");
    samples.createDirectory();
    auto empty = folder.child ("empty");
    empty.createDirectory();
    writeSample (samples.getChildFile ("one.wav"), juce::WavAudioFormat(), 16, 0.5f);
    // Two formats with the same base name "one" set up the duplicate-name case.
    writeSample (samples.getChildFile ("one.aif"), juce::AiffAudioFormat(), 16, 0.5f);

    struct Case
    {
        juce::File samples;
        const char* target;
        int exitCode;
        const char* message;
    };
    // A target not starting with "BIN_" gives exit status 2, as a usage error; samples that cannot
    // be used give 1.
    const Case cases[] = {
        { samples, "Plain", 2, "starts with \"BIN_\"" },
        { empty, "BIN_Empty", 1, "No AIFF, WAV or FLAC samples" },
        { samples, "BIN_Twice", 1, "Two samples are named one" },
        { folder.child ("none"), "BIN_None", 1, "does not exist" },
    };
    for (auto& c : cases)
    {
        const auto run = runQuorvaneBin ({ "new", c.samples.getFullPathName(), folder.child (c.target).getFullPathName() });
        EXPECT_EQ (run.exitCode, c.exitCode) << c.target;
        EXPECT_TRUE (run.output.contains (c.message)) << c.target << ": " << run.output;
        EXPECT_FALSE (folder.child (c.target).exists()) << c.target;
    }
    // Only "samples" and "empty" may remain: no case created its target, and "none" never existed.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "nothing partial left";
}
}  // namespace

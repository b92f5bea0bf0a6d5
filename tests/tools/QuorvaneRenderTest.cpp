/*
 * Tests quorvane-render at two levels. First, RenderOptions::parse is driven directly by a
 * parameterised table of command lines; each case either parses, checked through describe's
 * one-line summary, or is refused with an exit status and message. Then the tool runs as a process
 * through the DemoLibrary fixture (runRender, renderSong, samplesOf, filesLeft) against a demo
 * library and song, and its output files are compared sample by sample or byte by byte. A second
 * parameterised suite makes writes fail under a shell file-size limit or /dev/full and requires an
 * empty folder afterwards. Last, RenderOutputs is driven directly with a non-finite sample.
 */
#include "RenderToolFixture.h"

#include "RenderOutputs.h"

#include <juce_audio_processors/juce_audio_processors.h>

using namespace rendertool;

namespace
{
// ---- Option parsing --------------------------------------------------------------------------

struct ParseCase
{
    // Shown by PrintTo in place of the raw bytes when a case fails.
    const char* label;
    std::vector<const char*> arguments;  // after the program's name
    int exitCode;                        // -1: parsed into options
    const char* expectedText;            // part of the printed text, or of describe() when parsed
};

// gtest finds this overload by argument-dependent lookup, because it lives in the same namespace
// as ParseCase.
void PrintTo (const ParseCase& c, std::ostream* os) { *os << c.label; }

// A few chosen fields of parsed options, so that a case can say what it expects in one string.
juce::String describe (const RenderOptions& o)
{
    juce::StringArray channels, settings;
    for (auto channel : o.channels)
        channels.add (juce::String (channel));
    for (auto& [id, value] : o.parameterSettings)
        settings.add (id + "=" + juce::String (value));
    return "rate " + juce::String (o.sampleRate) + ", " + (o.fileType == RenderOptions::FileType::flac ? "flac" : "wav") + " "
           + juce::String (o.bitsPerSample) + ", stdin " + juce::String ((int) o.midiFromStandardInput) + ", stdout "
           + juce::String ((int) o.outToStandardOutput) + ", buses " + juce::String ((int) o.buses) + ", channels "
           + channels.joinIntoString (",") + ", set " + settings.joinIntoString (",") + ", list " + juce::String ((int) o.list)
           + juce::String ((int) o.json);
}

class RenderOptionsParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P (RenderOptionsParse, ParsesOrRefusesWithAMessage)
{
    // parse expects a main-style argv, with the program's name first.
    std::vector<const char*> argv { "quorvane-render" };
    argv.insert (argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const auto result = RenderOptions::parse ((int) argv.size(), argv.data());

    // A negative exitCode marks the cases that must parse.
    if (GetParam().exitCode < 0)
    {
        ASSERT_TRUE (result.options.has_value()) << result.text;
        EXPECT_EQ (describe (*result.options), GetParam().expectedText);
        return;
    }
    EXPECT_FALSE (result.options.has_value());
    EXPECT_EQ (result.exitCode, GetParam().exitCode);
    // Only part of the refusal text is matched, so the wording around it can change.
    EXPECT_TRUE (juce::String (result.text).contains (GetParam().expectedText)) << result.text;
}

// The three options every rendering case needs. As a macro it expands into each brace list.
#define BASE "--bins", "b", "--instrument", "i", "--midi", "m.mid"
// Cases are named by index because gtest test names cannot hold the spaces in the labels. The
// ".FLAC" case shows that the extension is matched without regard to case.
INSTANTIATE_TEST_SUITE_P (
    Table, RenderOptionsParse,
    ::testing::Values (
        ParseCase { "defaults", { BASE, "--out", "o.wav" }, -1, "rate 48000, wav 32, stdin 0, stdout 0, buses 0, channels , set , list 00" },
        ParseCase { "equals sign and FLAC by extension", { BASE, "--out=o.FLAC", "--rate=44100", "--format=int16" }, -1, "rate 44100, flac 16, stdin 0, stdout 0, buses 0, channels , set , list 00" },
        ParseCase { "FLAC defaults to 24 bits", { BASE, "--out", "o.flac" }, -1, "rate 48000, flac 24, stdin 0, stdout 0, buses 0, channels , set , list 00" },
        ParseCase { "dashes for standard input and output; --type for the output",
                    { "--bins", "b", "--instrument", "i", "--midi", "-", "--out", "-", "--type", "flac" },
                    -1,
                    "rate 48000, flac 24, stdin 1, stdout 1, buses 0, channels , set , list 00" },
        ParseCase { "channels and settings accumulate", { BASE, "--out", "o.wav", "--channel", "1,10", "--channel", "3", "--set", "gain=2", "--set", "pan=-0.5", "--buses", "split" }, -1, "rate 48000, wav 32, stdin 0, stdout 0, buses 2, channels 1,10,3, set gain=2,pan=-0.5, list 00" },
        ParseCase { "listing needs only the library", { "--bins", "b", "--list", "--json" }, -1, "rate 48000, wav 32, stdin 0, stdout 0, buses 0, channels , set , list 11" },
        ParseCase { "help", { "--help" }, 0, "--buses" },
        ParseCase { "version", { "--version" }, 0, "quorvane-render " },
        ParseCase { "a repeated single option", { BASE, "--out", "a.wav", "--out", "b.wav" }, 2, "--out" },
        ParseCase { "an unknown option", { BASE, "--out", "a.wav", "--gain", "2" }, 2, "--gain" },
        ParseCase { "a missing value", { BASE, "--out" }, 2, "--out" },
        ParseCase { "an unknown extension", { BASE, "--out", "a.mp3" }, 2, "needs a .wav or .flac file name" },
        ParseCase { "no extension", { BASE, "--out", "a" }, 2, "needs a .wav or .flac file name" },
        ParseCase { "a type against the extension", { BASE, "--out", "a.wav", "--type", "flac" }, 2, "does not agree" },
        ParseCase { "floats in FLAC", { BASE, "--out", "a.flac", "--format", "float32" }, 2, "FLAC stores whole numbers" },
        ParseCase { "a rate out of range", { BASE, "--out", "a.wav", "--rate", "100" }, 2, "8000 to 384000" },
        ParseCase { "a channel out of range", { BASE, "--out", "a.wav", "--channel", "0,17" }, 2, "1 to 16" },
        ParseCase { "a setting without a number", { BASE, "--out", "a.wav", "--set", "gain=loud" }, 2, "--set needs" },
        ParseCase { "a wrong signature", { BASE, "--out", "a.wav", "--sig", "4/3" }, 2, "--sig needs" },
        ParseCase { "split buses to standard output", { BASE, "--out", "-", "--buses", "split" }, 2, "cannot write to standard output" },
        ParseCase { "no output", { BASE }, 2, "--out is required" },
        ParseCase { "no library", { "--instrument", "i", "--midi", "m.mid", "--out", "o.wav" }, 2, "--bins is required" },
        ParseCase { "JSON without listing", { BASE, "--out", "o.wav", "--json" }, 2, "--json goes with --list" }),
    [] (const auto& testParam) { return std::to_string (testParam.index); });
#undef BASE

// ---- Rendering as a user does ----------------------------------------------------------------

using QuorvaneRender = DemoLibrary;

TEST_F (QuorvaneRender, StandardInputAndOutputGiveTheSameFileAsNamedFiles)
{
    const auto named = renderSong ("named.wav");
    ASSERT_EQ (named.exitCode, 0) << named.output;
    EXPECT_TRUE (named.output.startsWith ("rendered 18.00 s to ")) << named.output;

    // The fourth argument is shell text placed after the command, here the redirections of
    // song.mid in and piped.wav out.
    const auto piped = runRender (folder.get(), { "--bins", "bins", "--instrument", DemoInstruments::keysName, "--midi", "-", "--out", "-" },
                                  "< song.mid > piped.wav");
    ASSERT_EQ (piped.exitCode, 0) << piped.output;
    EXPECT_TRUE (piped.output.contains ("to standard output")) << "the summary goes to standard error then";

    juce::MemoryBlock a, b;
    folder.child ("named.wav").loadFileAsData (a);
    folder.child ("piped.wav").loadFileAsData (b);
    EXPECT_GT (a.getSize(), 1000u);
    // A byte comparison, so the header, length and every sample must match.
    EXPECT_TRUE (a == b);
}

TEST_F (QuorvaneRender, FlacDecodesToTheSameSamplesAsWav)
{
    // int24 matches the 24 bits that FLAC defaults to, so both files hold the same quantised
    // samples.
    ASSERT_EQ (renderSong ("song.wav", { "--format", "int24" }).exitCode, 0);
    ASSERT_EQ (renderSong ("song.flac").exitCode, 0);

    juce::MemoryBlock flac;
    folder.child ("song.flac").loadFileAsData (flac);
    ASSERT_GT (flac.getSize(), 4u);
    // Every FLAC stream starts with these four bytes.
    EXPECT_EQ (memcmp (flac.getData(), "fLaC", 4), 0);
    const auto wavSamples = samplesOf ("song.wav");
    EXPECT_GT (wavSamples.getMagnitude (0, wavSamples.getNumSamples()), 0.1f);
    EXPECT_TRUE (sameSamples (wavSamples, 0, samplesOf ("song.flac"), 0, 2));
}

// The lead key group is sent to the fourth bus: split rendering writes the buses that sound, each the
// same as its two channels of the 16-channel render.
TEST_F (QuorvaneRender, SplitBusesEqualTheChannelsOfAllBuses)
{
    // The bus index counts from 0, so 3 is the fourth bus. Sixteen channels are eight stereo
    // buses, which puts bus 4 in channels 6 and 7.
    ASSERT_EQ (renderSong ("all.wav", { "--buses", "all", "--set", "kg1OutputBus=3" }).exitCode, 0);
    const auto split = renderSong ("split.wav", { "--buses", "split", "--set", "kg1OutputBus=3" });
    ASSERT_EQ (split.exitCode, 0) << split.output;

    // Split output is named after --out with "-busN" numbered from 1, and only buses that sound
    // get a file, here 1 and 4.
    EXPECT_EQ (filesLeft(), juce::StringArray ({ "all.wav", "split-bus1.wav", "split-bus4.wav" }));
    const auto all = samplesOf ("all.wav");
    ASSERT_EQ (all.getNumChannels(), 16);
    EXPECT_TRUE (sameSamples (all, 0, samplesOf ("split-bus1.wav"), 0, 2));
    // Two channels of the full render starting at channel 6 must equal the bus-4 file's two
    // channels starting at 0.
    EXPECT_TRUE (sameSamples (all, 6, samplesOf ("split-bus4.wav"), 0, 2));
}

TEST_F (QuorvaneRender, ChannelsChooseWhatPlays)
{
    ASSERT_EQ (renderSong ("every.wav").exitCode, 0);
    ASSERT_EQ (renderSong ("first.wav", { "--channel", "1" }).exitCode, 0);
    const auto others = renderSong ("others.wav", { "--channel", "2-16" });
    // "2-16" is refused while parsing, hence status 2, and no file is expected from it.
    EXPECT_EQ (others.exitCode, 2) << "a range is no channel number";
    const auto silent = renderSong ("silent.wav", { "--channel", "2,3", "--channel", "16" });
    ASSERT_EQ (silent.exitCode, 0);

    // Channel 1 alone sounds the same as all channels, and 2, 3 and 16 are silent, so the demo
    // song plays only on channel 1.
    EXPECT_TRUE (sameSamples (samplesOf ("every.wav"), 0, samplesOf ("first.wav"), 0, 2));
    const auto quiet = samplesOf ("silent.wav");
    ASSERT_GT (quiet.getNumSamples(), 0);
    EXPECT_EQ (quiet.getMagnitude (0, quiet.getNumSamples()), 0.0f);
}

TEST_F (QuorvaneRender, ListsInstrumentsPatchesAndParameters)
{
    const auto text = runRender (folder.get(), { "--bins", "bins", "--list" });
    EXPECT_EQ (text.exitCode, 0);
    juce::StringArray names;
    // Each line starts with the instrument's name up to a tab. The expected order puts folder
    // instruments first and starred names after.
    for (auto& line : juce::StringArray::fromLines (text.output.trimEnd()))
        names.add (line.upToFirstOccurrenceOf ("\t", false, false));
    EXPECT_EQ (names, juce::StringArray ({ "Demo Drums", "Demo Keys", "*Demo Drums", "*Demo Keys" }));

    const auto json = runRender (folder.get(), { "--bins", "bins", "--list", "--instrument", "*Demo Keys", "--json" });
    ASSERT_EQ (json.exitCode, 0) << json.output;
    const auto parsed = juce::JSON::parse (json.output);
    EXPECT_EQ (*parsed["patches"].getArray(), juce::Array<juce::var> ({ "Keys", "Pad" }));
    bool foundGain = false;
    for (auto& parameter : *parsed["parameters"].getArray())
        if (parameter["id"] == "gain")
        {
            foundGain = true;
            EXPECT_EQ ((double) parameter["min"], 0.0);
            EXPECT_GT ((double) parameter["max"], 1.0);
            EXPECT_EQ ((double) parameter["default"], 1.0);
        }
    EXPECT_TRUE (foundGain) << json.output;

    // An unknown instrument is a run-time failure with status 1, not a parse error with status 2.
    const auto missing = runRender (folder.get(), { "--bins", "bins", "--list", "--instrument", "Tuba" });
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_TRUE (missing.output.contains ("no instrument named \"Tuba\"")) << missing.output;
}

TEST_F (QuorvaneRender, SettingOutsideTheRangeIsReportedAndClamped)
{
    const auto loud = renderSong ("loud.wav", { "--set", "gain=1000" });
    // Out of range is a warning: the render still succeeds with the clamped value.
    EXPECT_EQ (loud.exitCode, 0);
    EXPECT_TRUE (loud.output.contains ("--set gain=1000 is outside 0 to ")) << loud.output;
    EXPECT_TRUE (loud.output.contains ("clamped to ")) << loud.output;
    // gain=2 prints no warning, which also shows that the range reaches at least 2.
    EXPECT_FALSE (renderSong ("fine.wav", { "--set", "gain=2" }).output.contains ("outside"));
}

// What scanning the library collected is printed once, whatever the run goes on to do.
TEST_F (QuorvaneRender, LibraryMessagesArePrintedOnceOnEveryPath)
{
    // Saves a state for the --state-in run below; the empty BIN_Broken folder then makes every
    // scan report a meta.xml that cannot be loaded.
    ASSERT_EQ (renderSong ("saved.wav", { "--state-out", "state.bin" }).exitCode, 0);
    ASSERT_TRUE (bins.getChildFile ("BIN_Broken").createDirectory());
    const juce::StringArray runs[] = {
        { "--bins", "bins", "--list" },
        { "--bins", "bins", "--instrument", DemoInstruments::keysName, "--midi", "song.mid", "--out", "a.wav" },
        { "--bins", "bins", "--state-in", "state.bin", "--midi", "song.mid", "--out", "b.wav" },
    };
    for (auto& arguments : runs)
    {
        const auto run = runRender (folder.get(), arguments);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        // The scan message must be the very first line, before anything the chosen path prints.
        EXPECT_EQ (juce::StringArray::fromLines (run.output).indexOf ("Can't load meta.xml(a): " + bins.getFullPathName() + "/BIN_Broken/meta.xml"), 0)
            << arguments.joinIntoString (" ") << ":\n" << run.output;
        // The first and last positions are equal only if the message appears once.
        EXPECT_EQ (run.output.indexOf ("Can't load"), run.output.lastIndexOf ("Can't load")) << run.output;
    }
}

// ---- Failures: each a message, exit status 1, and nothing under the asked names ------------------

struct FailureCase
{
    const char* label;
    const char* shellPrefix;        // e.g. a limit on the size of written files
    std::vector<const char*> more;  // arguments after the demo song's
    // The --out value; "-" is standard output.
    const char* out;
    // Shell text after the command, such as a redirection of standard output.
    const char* shellSuffix;
    const char* expectedMessage;
};

void PrintTo (const FailureCase& c, std::ostream* os) { *os << c.label; }

// The demo library fixture with a FailureCase parameter.
class RenderFailure : public DemoLibrary, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P (RenderFailure, SaysWhyAndLeavesNothingBehind)
{
    juce::StringArray more;
    for (auto* argument : GetParam().more)
        more.add (argument);
    juce::StringArray arguments { "--bins", "bins", "--instrument", DemoInstruments::keysName, "--midi", "song.mid", "--out", GetParam().out };
    arguments.addArray (more);
    // The prefix runs in the same shell before the command, so a ulimit applies to the render
    // process.
    const auto run = runRender (folder.get(), arguments, GetParam().shellSuffix, GetParam().shellPrefix);

    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains (GetParam().expectedMessage)) << run.output;
    // Every failure must remove what it began writing, including temporary files.
    EXPECT_EQ (filesLeft(), juce::StringArray()) << "no partial file, no temporary file";
}

// The shell ignores the signal that a process gets when it writes past the file size limit (in blocks
// of 512 bytes), so that the writes fail as they do on a full disk.
#define FILE_LIMIT(blocks) "trap '' XFSZ; ulimit -f " #blocks ";"
// 64 blocks is 32768 bytes, far less than 18 s of audio, so writing fails partway. A limit of 0
// blocks stops the state file, while the audio goes to /dev/null. /dev/full fails every write to
// standard output.
INSTANTIATE_TEST_SUITE_P (
    FullDisk, RenderFailure,
    ::testing::Values (
        FailureCase { "the audio file", FILE_LIMIT (64), {}, "song.wav", "", "could not write all of" },
        FailureCase { "one of the split files", FILE_LIMIT (64), { "--buses", "split" }, "song.flac", "", "could not write all of" },
        FailureCase { "the state file", FILE_LIMIT (0), { "--state-out", "state.bin" }, "-", "> /dev/null", "could not write the state file" },
        FailureCase { "standard output", "", {}, "-", "> /dev/full", "could not write all of the audio to standard output" }),
    [] (const auto& testParam) { return std::to_string (testParam.index); });
#undef FILE_LIMIT

// A state that does not restore an instrument says why, whether or not the processor collected a message.
TEST_F (QuorvaneRender, FailingStatesSayWhy)
{
    ASSERT_EQ (renderSong ("saved.wav", { "--state-out", "state.bin" }).exitCode, 0);
    juce::MemoryBlock state;
    ASSERT_TRUE (folder.child ("state.bin").loadFileAsData (state));
    // Half of the bytes gives a truncated state.
    folder.child ("cut.bin").replaceWithData (state.getData(), state.getSize() / 2);
    folder.child ("garbage.bin").replaceWithText ("not a state at all");
    // The state is AudioProcessor's binary-wrapped XML. Changing the instrument attribute and
    // re-wrapping it gives a well-formed state that names an instrument the library lacks.
    // nothing.bin is never created.
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("instrument", "Tuba");
    juce::MemoryBlock missing;
    juce::AudioProcessor::copyXmlToBinary (*xml, missing);
    folder.child ("missing.bin").replaceWithData (missing.getData(), missing.getSize());

    const std::pair<const char*, const char*> cases[] = {
        { "garbage.bin", "is not a saved plug-in state" },
        { "cut.bin", "is not a saved plug-in state" },
        { "missing.bin", "names instrument \"Tuba\", which is not in" },
        { "nothing.bin", "cannot read state file" },
    };
    for (auto& [file, message] : cases)
    {
        const auto run = runRender (folder.get(), { "--bins", "bins", "--state-in", file, "--midi", "song.mid", "--out", "x.wav" });
        EXPECT_EQ (run.exitCode, 1) << file;
        EXPECT_TRUE (run.output.contains (message)) << file << ": " << run.output;
        EXPECT_FALSE (folder.child ("x.wav").exists()) << file;
    }
    // The untouched state still restores, so each failure above comes from its edit alone.
    const auto restored = runRender (folder.get(), { "--bins", "bins", "--state-in", "state.bin", "--midi", "song.mid", "--out", "x.wav" });
    EXPECT_EQ (restored.exitCode, 0) << restored.output;
}

// An instrument that puts NaN or infinity into its output fails the render: nothing is kept.
TEST (RenderOutputs, SamplesThatAreNotFiniteFailTheRender)
{
    // RenderOutputs is used without a process: one pass for NaN and one for infinity.
    quorvane::test::TemporaryFolder folder;
    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        RenderOptions options;
        options.outFile = folder.child ("out.wav");
        options.buses = RenderOptions::Buses::mix;
        juce::AudioBuffer<float> block (16, options.blockSize);
        block.clear();
        {
            RenderOutputs outputs;
            juce::String error;
            // Opened for 16 input channels mixed to one output file.
            ASSERT_TRUE (outputs.open (options, 16, error)) << error;
            // An all-zero block writes without error before the bad sample is added.
            EXPECT_TRUE (outputs.write (options, block, options.blockSize, error));
            // A single bad sample in one channel is enough to fail the write.
            block.setSample (9, 100, bad);
            EXPECT_FALSE (outputs.write (options, block, options.blockSize, error));
            EXPECT_TRUE (error.contains ("not finite")) << error;
        }
        // The inner scope has destroyed outputs, and with it the partly written out.wav, so the
        // folder must be empty.
        EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}
}  // namespace

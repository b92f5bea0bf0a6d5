/*
 * Runs the tool's check command on bin folders and packed bins built under temporary folders, then
 * compares the printed lines and the exit status. runCheck puts "check" in front of the arguments,
 * runs the tool through runQuorvaneBin and splits the trimmed output into lines, so each test
 * compares whole line lists. CheckCommand cases cover the messages a load collects and the summary
 * line that always comes last. CheckWarnings cases show that each "warning: " line leaves the
 * status at 0 and fails it with 1 under --strict, with unchanged output. The remaining tests cover
 * the demo instruments, a sample kept only as WAV, JSON output for a packed bin, and wrong usage
 * exiting with 2.
 */
#include "BinFixtures.h"

#include "demo/DemoInstruments.h"

using namespace binfixtures;

namespace
{
struct CheckRun
{
    int exitCode = -1;
    juce::StringArray lines;  // standard output and standard error together
};

CheckRun runCheck (const juce::StringArray& arguments)
{
    juce::StringArray command ("check");
    command.addArray (arguments);
    const auto run = runQuorvaneBin (command);
    // The exit status is copied as it is, and the lines are filled in below.
    CheckRun check { run.exitCode, {} };
    // Trimming the end first keeps a final newline from adding an empty last line to the list.
    check.lines.addLines (run.output.trimEnd());
    return check;
}

// One sound "c" uses both cello and bass, which are the samples the folder holds, as the
// unused-sample warnings in the second case show. One patch with a Setup plays that sound, so a
// load counts 1 patch, 1 sound and 1 sound group.
const juce::String validSetup = "<Instrument><Sounds><Sound name=\"c\"><SoundElement sample=\"cello\"/><SoundElement sample=\"bass\"/></Sound></Sounds>"
                                "<Patches><Patch name=\"p\"><Setup/><Sounds><Sound name=\"c\"/></Sounds></Patch></Patches>"
                                "</Instrument>";
// Each Patch element counts as a layout, so these two give the "2 layouts" of the summary.
const juce::String validLayout = "<UI version=\"1.0\"><Patch name=\"p\"/><Patch name=\"q\"/></UI>";
const juce::String plainMeta = "<Meta><Instrument>Strings</Instrument></Meta>";
// With playsPatterns set, the summary reports on the pattern file ("not found", "not read")
// instead of "patterns not played".
const juce::String playingMeta = "<Meta><Instrument>Strings</Instrument><Properties playsPatterns=\"1\"/></Meta>";

struct CheckCase
{
    const char* label;
    juce::String meta, setup, layout;
    juce::String patternFile;  // written as "Strings.ptn" when not empty
    std::vector<const char*> expectedLines;
    // This is 0 when the output holds only the summary, and 1 once the load collected a message.
    int exitCode;
};

// Lets gtest print the case label in failure output instead of the raw bytes of the struct.
void PrintTo (const CheckCase& c, std::ostream* os) { *os << c.label; }

class CheckCommand : public ::testing::TestWithParam<CheckCase>
{
protected:
    juce::File root = juce::File::createTempFile ("check");
    // Removes the whole temporary tree, including the bin folder the case builds inside it.
    void TearDown() override { root.deleteRecursively(); }
};

TEST_P (CheckCommand, PrintsWhatALoadCollectsThenASummary)
{
    auto folder = makeBinFolder (root.getChildFile ("BIN_Strings"));
    // The three XML files are written after makeBinFolder so that the case's text replaces
    // whatever the folder already held.
    folder.getChildFile ("meta.xml").replaceWithText (GetParam().meta);
    folder.getChildFile ("setup.xml").replaceWithText (GetParam().setup);
    folder.getChildFile ("ui.xml").replaceWithText (GetParam().layout);
    if (GetParam().patternFile.isNotEmpty())
        folder.getChildFile ("Strings.ptn").replaceWithText (GetParam().patternFile);

    const auto run = runCheck ({ folder.getFullPathName() });
    juce::StringArray expected;
    for (auto* line : GetParam().expectedLines)
        expected.add (line);
    EXPECT_EQ (run.lines, expected);
    EXPECT_EQ (run.exitCode, GetParam().exitCode);
}

// Tests are named by index, because labels with spaces are not valid test names. In the second
// case the patch has no Setup and no name, and it plays viola, which the folder lacks, so cello
// and bass go unused. The load stops before the layout: its empty-named Element gives no message
// and the summary counts 0 layouts.
INSTANTIATE_TEST_SUITE_P (
    BinFolders, CheckCommand,
    ::testing::Values (
        CheckCase { "clean bin", plainMeta, validSetup, validLayout, {}, { "1 patches, 1 sounds, 1 sound groups, 2 layouts, patterns not played" }, 0 },
        CheckCase { "setup messages and a missing sample end the load before the layout", plainMeta, "<Instrument><Sounds><Sound name=\"v\"><SoundElement sample=\"viola\"/></Sound></Sounds>"
                                                                                                     "<Patches><Patch><Sounds/></Patch></Patches></Instrument>",
                    "<UI><Element/></UI>",
                    {},
                    { "1632658147: <Patch> XML <Setup> element does not exist", "missing sample: viola", "warning: sample cello is in the folder but no sound uses it", "warning: sample bass is in the folder but no sound uses it", "1 patches, 1 sounds, 1 sound groups, 0 layouts, patterns not played" },
                    1 },
        CheckCase { "layout messages", plainMeta, validSetup, "<UI><Element/><Draw type=\"Box\"/></UI>", {}, { "<UI> XML Element has empty name !", "<Draw> Draw element has invalid type: Box", "1 patches, 1 sounds, 1 sound groups, 1 layouts, patterns not played" }, 1 },
        CheckCase { "plays patterns without a pattern file", playingMeta, validSetup, validLayout, {}, { "1 patches, 1 sounds, 1 sound groups, 2 layouts, patterns not found" }, 0 },
        CheckCase { "plays patterns with a broken pattern file", playingMeta, validSetup, validLayout, "<Pattern/>", { "Pattern file expected tag <Patterns> got: Pattern", "1 patches, 1 sounds, 1 sound groups, 2 layouts, patterns not read" }, 1 }),
    [] (const auto& testParam) { return std::to_string (testParam.index); });

// Each warning: printed without failing the check, failing it under --strict.
struct WarningCase
{
    const char* label;
    juce::String setup;
    const char* extraFile;  // written into the folder, holding extraText, when not empty
    const char* expectedWarning;
    // This default is used only by cases that pass no text of their own; every case that names an
    // extra file gives full XML instead.
    const char* extraText = "RIFF";
};

// Shows the case label in gtest failure output.
void PrintTo (const WarningCase& c, std::ostream* os) { *os << c.label; }

class CheckWarnings : public ::testing::TestWithParam<WarningCase>
{
protected:
    juce::File root = juce::File::createTempFile ("warn");
    void TearDown() override { root.deleteRecursively(); }
};

// Uses both folder samples, so no unused-sample warning adds a line; this keeps the lenient run at
// exactly one warning plus the summary.
const juce::String soundsOfBoth = "<Sounds><Sound name=\"c\"><SoundElement sample=\"cello\"/><SoundElement sample=\"bass\"/></Sound></Sounds>";

TEST_P (CheckWarnings, AreReportedAndFailOnlyUnderStrict)
{
    auto folder = makeBinFolder (root.getChildFile ("BIN_Strings"));
    folder.getChildFile ("setup.xml").replaceWithText (GetParam().setup);
    folder.getChildFile ("ui.xml").replaceWithText (validLayout);
    // An empty C string starts with its terminating zero, so this reads "a file name was given".
    if (*GetParam().extraFile != 0)
        folder.getChildFile (GetParam().extraFile).replaceWithText (GetParam().extraText);

    const auto lenient = runCheck ({ folder.getFullPathName() });
    EXPECT_EQ (lenient.exitCode, 0);
    // Two lines are expected: the case's warning, then the summary.
    EXPECT_EQ (lenient.lines.size(), 2) << lenient.lines.joinIntoString ("\n");
    EXPECT_EQ (lenient.lines[0], juce::String ("warning: ") + GetParam().expectedWarning);

    // The strict run must print the same lines; only the exit status changes from 0 to 1.
    const auto strict = runCheck ({ "--strict", folder.getFullPathName() });
    EXPECT_EQ (strict.exitCode, 1);
    EXPECT_EQ (strict.lines, lenient.lines);
}

INSTANTIATE_TEST_SUITE_P (
    BinFolders, CheckWarnings,
    ::testing::Values (
        WarningCase { "no voices", "<Instrument>" + soundsOfBoth + "<Patches><Patch name=\"p\"><Setup numVoices=\"0\"/><Sounds><Sound name=\"c\"/></Sounds></Patch></Patches></Instrument>",
                      "", "<Setup> in <Patch name=\"p\">: numVoices 0 plays no note" },
        WarningCase { "reversed note range", "<Instrument>" + soundsOfBoth + "<Patches><Patch name=\"p\"><Setup/><Sounds><Sound name=\"c\" noteRangeFrom=\"70\" noteRangeTo=\"60\"/></Sounds></Patch></Patches></Instrument>",
                      "", "<Sound name=\"c\">: noteRangeFrom 70 is above noteRangeTo 60; the range is empty" },
        WarningCase { "reversed velocity range", "<Instrument><Sounds><Sound name=\"c\"><SoundElement sample=\"cello\" velocityRangeFrom=\"0.8\" velocityRangeTo=\"0.2\"/><SoundElement sample=\"bass\"/></Sound></Sounds><Patches><Patch name=\"p\"><Setup/><Sounds><Sound name=\"c\"/></Sounds></Patch></Patches></Instrument>",
                      "", "<SoundElement>: velocityRangeFrom 0.8 is above velocityRangeTo 0.2; the range is empty" },
        WarningCase { "misspelt attribute", "<Instrument>" + soundsOfBoth + "<Patches><Patch name=\"p\"><Setup/><Sounds><Sound name=\"c\" centreNote=\"60\"/></Sounds></Patch></Patches></Instrument>",
                      "", "setup.xml: <Sound name=\"c\">: unknown attribute centreNote: did you mean centerNote?" },
        WarningCase { "unknown element", "<Instrument>" + soundsOfBoth + "<Patches><Patch name=\"p\"><Setup/><Envelope/><Sounds><Sound name=\"c\"/></Sounds></Patch></Patches></Instrument>",
                      "", "setup.xml: <Patch name=\"p\">: unknown element Envelope" },
        WarningCase { "misspelt metadata element", validSetup, "meta.xml", "meta.xml: <Meta>: unknown element Manufacturor: did you mean Manufacturer?",
                      "<Meta><Instrument>Strings</Instrument><Manufacturor>Me</Manufacturor></Meta>" },
        WarningCase { "misspelt metadata attribute", validSetup, "meta.xml", "meta.xml: <Properties>: unknown attribute playPatterns: did you mean playsPatterns?",
                      "<Meta><Instrument>Strings</Instrument><Properties playPatterns=\"1\"/></Meta>" },
        WarningCase { "misspelt layout attribute", validSetup, "ui.xml", "ui.xml: <Element name=\"SlGain\">: unknown attribute visibel: did you mean visible?",
                      "<UI version=\"1.0\"><Patch name=\"p\"><Element name=\"SlGain\" visibel=\"1\"/></Patch><Patch name=\"q\"/></UI>" },
        WarningCase { "misspelt layout colour", validSetup, "ui.xml", "ui.xml: <LookAndFeel name=\"dark\">: unknown attribute SliderThumbColor: did you mean SliderThumbColour?",
                      "<UI version=\"1.0\"><Patch name=\"p\"><LookAndFeels><LookAndFeel name=\"dark\" SliderThumbColor=\"0xff000000\"/></LookAndFeels></Patch><Patch name=\"q\"/></UI>" },
        WarningCase { "unknown layout element", validSetup, "ui.xml", "ui.xml: <Patch name=\"p\">: unknown element Knob",
                      "<UI version=\"1.0\"><Patch name=\"p\"><Knob/></Patch><Patch name=\"q\"/></UI>" },
        WarningCase { "no patches", "<Instrument>" + soundsOfBoth + "</Instrument>", "", "the setup has no patch: the instrument cannot be played" },
        WarningCase { "mismatched closing tag in the setup", "<Instrument>" + soundsOfBoth + "<Patches><Patch name=\"p\"><Setup/><Sounds><Sound name=\"c\"/></Sounds></Patches></Patches></Instrument>",
                      "", "setup.xml: </Patches> on line 1 closes <Patch>; the reader guessed where that element ends" },
        WarningCase { "mismatched closing tag in the layout", validSetup, "ui.xml",
                      "ui.xml: </Element> on line 2 closes <Patch>; the reader guessed where that element ends",
                      "<UI version=\"1.0\">\n<!-- </Patch> --><Patch name=\"p\" w=\"640\"></Element>\n<Patch name=\"q\"/></UI>" },
        WarningCase { "mismatched closing tag in the metadata", validSetup, "meta.xml",
                      "meta.xml: </Instrumnet> on line 1 closes <Instrument>; the reader guessed where that element ends",
                      "<Meta><Properties playsPatterns='0 > 1'/><Instrument>Strings</Instrumnet></Meta>" }),
    [] (const auto& testParam) { return std::to_string (testParam.index); });

// The demo instruments use only names that the readers know and nothing they would warn about.
TEST (CheckWarningsDemo, DemoFoldersAreCleanUnderStrict)
{
    auto root = juce::File::createTempFile ("demo");
    ErrorInfo errors;
    // writeAll fills the temporary folder with every demo instrument; folderOf then finds each one
    // by name.
    ASSERT_TRUE (DemoInstruments::writeAll (root, errors));
    for (auto* name : { DemoInstruments::keysName, DemoInstruments::drumsName })
    {
        const auto run = runCheck ({ "--strict", DemoInstruments::folderOf (root, name).getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << name;
        // A single line means only the summary was printed, with no message or warning.
        EXPECT_EQ (run.lines.size(), 1) << run.lines.joinIntoString ("\n");
    }
    root.deleteRecursively();
}

// A sample that the folder holds only as WAV is missing, and the warning says why.
TEST (CheckWarningsMissing, SampleOnlyAsWavIsMissingWithTheReason)
{
    auto root = juce::File::createTempFile ("wav");
    auto folder = makeBinFolder (root.getChildFile ("BIN_Strings"));
    folder.getChildFile ("setup.xml").replaceWithText ("<Instrument><Sounds><Sound name=\"c\"><SoundElement sample=\"cello\"/><SoundElement sample=\"bass\"/>"
                                                       "<SoundElement sample=\"harp\"/></Sound></Sounds><Patches><Patch name=\"p\"><Setup/><Sounds><Sound name=\"c\"/>"
                                                       "</Sounds></Patch></Patches></Instrument>");
    folder.getChildFile ("ui.xml").replaceWithText (validLayout);
    // The file holds only the text "RIFF", so the warning comes from the .wav name alone; a bin
    // folder counts only AIFF samples.
    folder.getChildFile ("samples/harp.wav").replaceWithText ("RIFF");

    const auto run = runCheck ({ folder.getFullPathName() });
    // The output is already captured, so the folder is removed before the checks run.
    root.deleteRecursively();
    // The status is 1 because the missing sample is a message; the WAV hint only adds a warning
    // line.
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_EQ (run.lines, juce::StringArray ({ "missing sample: harp",
                                               "warning: sample harp exists only as harp.wav; bin folders hold AIFF samples "
                                               "(\"quorvane-bin new\" converts WAV and FLAC)",
                                               "1 patches, 1 sounds, 1 sound groups, 2 layouts, patterns not played" }));
}

TEST (CheckCommandPacked, BinWithoutSetupChapterAndJsonOutput)
{
    juce::TemporaryFile file (".bin");
    PackedBinBuilder builder;
    // Every "true" in the builder's metadata becomes "false", and the expected "not played" shows
    // that patterns are then off. There is no [SETUP] chapter at all.
    builder.header().chapter ("[META]", PackedBinBuilder::metaXml.replace ("true", "false")).chapter ("[KEY]", "");
    builder.text ("[ICON]").image (makePng()).chapter ("[UI]", "<UI/>").text ("[SAMPLES]").integer (0);
    builder.writeTo (file.getFile());

    // The --json option is accepted after the path.
    const auto run = runCheck ({ file.getFile().getFullPathName(), "--json" });
    EXPECT_EQ (run.exitCode, 1);
    // runCheck split the output into lines, so they are joined again before parsing.
    const auto json = juce::JSON::parse (run.lines.joinIntoString ("\n"));
    ASSERT_TRUE (json.isObject()) << run.lines.joinIntoString ("\n");
    ASSERT_TRUE (json["messages"].isArray());
    EXPECT_EQ (*json["messages"].getArray(),
               juce::Array<juce::var> { "1632660714: No Setup configuration available in bin." });
    // The [UI] chapter is just <UI/> with no Patch element, so no layout is counted.
    EXPECT_EQ ((int) json["layouts"], 0);
    EXPECT_EQ (json["patterns"].toString(), "not played");
}

TEST (CheckCommandUsage, WrongUsageGivesStatusTwo)
{
    // The three calls give no path, two paths, and an option with no path.
    EXPECT_EQ (runCheck ({}).exitCode, 2);
    EXPECT_EQ (runCheck ({ "a.bin", "b.bin" }).exitCode, 2);
    EXPECT_EQ (runCheck ({ "--verbose" }).exitCode, 2);
}
}  // namespace

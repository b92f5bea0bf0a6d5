#include "BinFixtures.h"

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
    CheckRun check { run.exitCode, {} };
    check.lines.addLines (run.output.trimEnd());
    return check;
}

const juce::String validSetup = "<Instrument><Sounds><Sound name=\"c\"><SoundElement sample=\"cello\"/></Sound></Sounds>"
                                "<Patches><Patch name=\"p\"><Setup/><Sounds><Sound name=\"c\"/></Sounds></Patch></Patches>"
                                "</Instrument>";
const juce::String validLayout = "<UI version=\"1.0\"><Patch name=\"p\"/><Patch name=\"q\"/></UI>";
const juce::String plainMeta = "<Meta><Instrument>Strings</Instrument></Meta>";
const juce::String playingMeta = "<Meta><Instrument>Strings</Instrument><Properties playsPatterns=\"1\"/></Meta>";

struct CheckCase
{
    const char* label;
    juce::String meta, setup, layout;
    juce::String patternFile;  // written as "Strings.ptn" when not empty
    std::vector<const char*> expectedLines;
    int exitCode;
};

void PrintTo (const CheckCase& c, std::ostream* os) { *os << c.label; }

class CheckCommand : public ::testing::TestWithParam<CheckCase>
{
protected:
    juce::File root = juce::File::createTempFile ("check");
    void TearDown() override { root.deleteRecursively(); }
};

TEST_P (CheckCommand, PrintsWhatALoadCollectsThenASummary)
{
    auto folder = makeBinFolder (root.getChildFile ("BIN_Strings"));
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

INSTANTIATE_TEST_SUITE_P (
    BinFolders, CheckCommand,
    ::testing::Values (
        CheckCase { "clean bin", plainMeta, validSetup, validLayout, {},
                    { "1 patches, 1 sounds, 1 sound groups, 2 layouts, patterns not played" }, 0 },
        CheckCase { "setup messages and a missing sample end the load before the layout", plainMeta,
                    "<Instrument><Sounds><Sound name=\"v\"><SoundElement sample=\"viola\"/></Sound></Sounds>"
                    "<Patches><Patch><Sounds/></Patch></Patches></Instrument>",
                    "<UI><Element/></UI>", {},
                    { "1632658147: <Patch> XML <Setup> element does not exist", "missing sample: viola",
                      "1 patches, 1 sounds, 1 sound groups, 0 layouts, patterns not played" },
                    1 },
        CheckCase { "layout messages", plainMeta, validSetup, "<UI><Element/><Draw type=\"Box\"/></UI>", {},
                    { "<UI> XML Element has empty name !", "<Draw> Draw element has invalid type: Box",
                      "1 patches, 1 sounds, 1 sound groups, 1 layouts, patterns not played" },
                    1 },
        CheckCase { "plays patterns without a pattern file", playingMeta, validSetup, validLayout, {},
                    { "1 patches, 1 sounds, 1 sound groups, 2 layouts, patterns not found" }, 0 },
        CheckCase { "plays patterns with a broken pattern file", playingMeta, validSetup, validLayout, "<Pattern/>",
                    { "Pattern file expected tag <Patterns> got: Pattern",
                      "1 patches, 1 sounds, 1 sound groups, 2 layouts, patterns not read" },
                    1 }),
    [] (const auto& testParam) { return std::to_string (testParam.index); });

TEST (CheckCommandPacked, BinWithoutSetupChapterAndJsonOutput)
{
    juce::TemporaryFile file (".bin");
    PackedBinBuilder builder;
    builder.header().chapter ("[META]", PackedBinBuilder::metaXml.replace ("true", "false")).chapter ("[KEY]", "");
    builder.text ("[ICON]").image (makePng()).chapter ("[UI]", "<UI/>").text ("[SAMPLES]").integer (0);
    builder.writeTo (file.getFile());

    const auto run = runCheck ({ file.getFile().getFullPathName(), "--json" });
    EXPECT_EQ (run.exitCode, 1);
    const auto json = juce::JSON::parse (run.lines.joinIntoString ("\n"));
    ASSERT_TRUE (json.isObject()) << run.lines.joinIntoString ("\n");
    ASSERT_TRUE (json["messages"].isArray());
    EXPECT_EQ (*json["messages"].getArray(),
               juce::Array<juce::var> { "1632660714: No Setup configuration available in bin." });
    EXPECT_EQ ((int) json["layouts"], 0);
    EXPECT_EQ (json["patterns"].toString(), "not played");
}

TEST (CheckCommandUsage, WrongUsageGivesStatusTwo)
{
    EXPECT_EQ (runCheck ({}).exitCode, 2);
    EXPECT_EQ (runCheck ({ "a.bin", "b.bin" }).exitCode, 2);
    EXPECT_EQ (runCheck ({ "--verbose" }).exitCode, 2);
}
} // namespace

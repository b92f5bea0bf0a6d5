#include "PatternTestTrees.h"

#include "patterns/PatternExchangeFile.h"
#include "patterns/PatternXml.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace patterntest;

namespace
{
juce::String document (const juce::String& body, const juce::String& rootAttributes = "key=\"46\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Patterns " + rootAttributes + ">" + body + "</Patterns>";
}

juce::String branch (const juce::String& variants, const juce::String& partAttributes = "name=\"P\" bars=\"1\" key=\"40\"")
{
    return "<Genre name=\"G\" key=\"36\"><Style name=\"S\" key=\"38\"><Part " + partAttributes + ">" + variants
           + "</Part></Style></Genre>";
}

PatternsDefinition readDocument (const juce::String& text, ErrorInfo& errors)
{
    PatternsDefinition patterns;
    patterns.readText (text, errors);
    return patterns;
}

const PatternVariantDefinition& firstVariant (const PatternsDefinition& patterns)
{
    return patterns.genres.at (0).styles.at (0).parts.at (0).variants.at (0);
}

juce::String writtenVariant (const PatternVariantDefinition& variant)
{
    juce::XmlElement parent ("Part");
    variant.write (&parent);
    return parent.getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
} // namespace

TEST (PatternFile, rootKeysDefaultFromThePatternKey)
{
    struct Case
    {
        juce::String attributes;
        int key, stopKey, muteKey;
    };
    const Case cases[] = {
        { "", 46, 45, 47 },
        { "key=\"60\"", 60, 59, 61 },
        { "key=\"60\" stopKey=\"10\" muteKey=\"11\"", 60, 10, 11 },
        { "key=\" 62abc\"", 62, 61, 63 },  // C integer rules: leading blanks, trailing junk ignored
        { "key=\"2147483647\"", 2147483647, 2147483646, 2147483647 },  // damaged keys: no overflow
        { "key=\"-2147483648\"", -2147483647 - 1, -2147483647 - 1, -2147483647 },
    };
    for (auto& c : cases)
    {
        ErrorInfo errors;
        auto patterns = readDocument (document ("", c.attributes), errors);
        EXPECT_FALSE (errors.error);
        EXPECT_EQ (patterns.key, c.key) << c.attributes;
        EXPECT_EQ (patterns.stopKey, c.stopKey) << c.attributes;
        EXPECT_EQ (patterns.muteKey, c.muteKey) << c.attributes;
        EXPECT_EQ (patterns.version, "1.0");
        EXPECT_FALSE (patterns.needsSaving());
    }
}

TEST (PatternFile, stepStringsAreReadTenCharactersAtATime)
{
    ErrorInfo errors;
    // 25 characters: two references, the tail of five is ignored, the rest is padded to 4 steps.
    auto patterns = readDocument (document (branch (
        "<Variant name=\"V\" prob=\"0.5\" beats=\"4\"><Track id=\"3\" beats=\"036127005----------03612\"/></Variant>")), errors);
    ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("|");
    const auto& track = firstVariant (patterns).tracks.at (0);
    ASSERT_EQ (track.beatList.size(), 4u);
    EXPECT_EQ (track.beatList[0].note, 36);
    EXPECT_FLOAT_EQ (track.beatList[0].velocity, 1.0f);
    EXPECT_DOUBLE_EQ (track.beatList[0].length, 0.05);
    for (size_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ (track.beatList[i].note, 0) << i;
        EXPECT_EQ (track.beatList[i].velocity, 0.0f) << i;
    }
    EXPECT_FALSE (patterns.needsSaving());
}

TEST (PatternFile, aBadStepReportsItsWholePath)
{
    ErrorInfo errors;
    readDocument (document (branch (
        "<Variant name=\"V\" beats=\"2\"><Track id=\"7\" beats=\"03612700501281000050\"/></Variant>")), errors);
    const juce::StringArray expected { "Pattern note invalid:  128", "at Track 7", "at Variant V", "at Variant P", "at Style S", "at Genre G" };
    EXPECT_TRUE (errors.error);
    EXPECT_EQ (errors.messages, expected) << errors.messages.joinIntoString ("|");
}

TEST (PatternFile, structuralProblemsGiveTheirMessages)
{
    struct Case
    {
        juce::String text;
        juce::String firstMessage;
    };
    const Case cases[] = {
        { "<Pattern/>", "Pattern file expected tag <Patterns> got: Pattern" },
        { document ("<Gerne/>"), "Pattern Genre expected tag <Genre> got: Gerne" },
        { document ("<Genre><Stile/></Genre>"), "Pattern Style expected tag <Style> got: Stile" },
        { document (branch ("<Varient/>")), "Pattern Variant expected tag <Variant> got: Varient" },
        { document (branch ("<Variant beats=\"4\"><Trak/></Variant>")), "Pattern Track expected tag <Track> got: Trak" },
        { document (branch ("<Variant beats=\"4\"><Track beats=\"----------\"/></Variant>")), "Pattern Track id invalid: -1" },
        { document (branch ("<Variant beats=\"4\"><Track id=\"1\"/></Variant>")), "Pattern Track empty beats" },
        { document (branch ("<Variant beats=\"4\"><Track id=\"1\" beats=\"036200005\x30\"/></Variant>")), "Pattern velocity invalid:  200" },
        // A step variant needs a usable step count to size its tracks.
        { document (branch ("<Variant name=\"V\"><Track id=\"1\" beats=\"----------\"/></Variant>")),
          "Pattern Variant beats invalid: -1 (steps per bar must be 1 to 256)" },
        { document (branch ("<Variant beats=\"0\"/>")), "Pattern Variant beats invalid: 0 (steps per bar must be 1 to 256)" },
        { document (branch ("<Variant beats=\"100000000\"/>")), "Pattern Variant beats invalid: 100000000 (steps per bar must be 1 to 256)" },
        { document (branch ("", "bars=\"1000000\"")), "Pattern Part bars invalid: 1000000 (must be 1 to 16)" },
        { document (branch ("<Variant midi=\"true\" sigNum=\"3\" sigDenum=\"0\"/>")), "Pattern Variant time signature invalid: 3/0" },
    };
    for (auto& c : cases)
    {
        ErrorInfo errors;
        readDocument (c.text, errors);
        ASSERT_TRUE (errors.error) << c.text;
        EXPECT_EQ (errors.messages[0], c.firstMessage) << c.text;
    }
}

TEST (PatternFile, unreadableOrUnparsableFiles)
{
    quorvane::test::TemporaryFolder folder;
    PatternsDefinition missing;
    missing.filePath = folder.child ("missing.ptn").getFullPathName();
    ErrorInfo errors;
    missing.readFile (errors);
    EXPECT_EQ (errors.messages, juce::StringArray ("Pattern could not be loaded from .ptn file."));

    // Not XML, a declared document type, or absurd nesting: no error, empty tree that needs saving.
    juce::String deep;
    for (int i = 0; i < 5000; ++i)
        deep << "<Genre>";
    for (auto text : { juce::String ("not xml at all <"),
                       juce::String ("<!DOCTYPE Patterns [<!ENTITY a \"aaaa\">]><Patterns key=\"&a;\"/>"),
                       document (deep) })
    {
        ErrorInfo parseErrors;
        auto patterns = readDocument (text, parseErrors);
        EXPECT_FALSE (parseErrors.error);
        EXPECT_TRUE (patterns.genres.empty());
        EXPECT_TRUE (patterns.needsSaving());
    }
}

TEST (PatternFile, midiVariantsAndProbabilityDefaults)
{
    ErrorInfo errors;
    auto patterns = readDocument (document (branch (
        "<Variant midi=\"true\" name=\"M\" sigNum=\"6\" sigDenum=\"8\"><Events>0.000,36,0.500,0.250;1.0,38,1.0;2.5,40,0.25,1e999;3,42,1,0.5;</Events></Variant>")), errors);
    ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("|");
    const auto& variant = firstVariant (patterns);
    EXPECT_TRUE (variant.midi);
    EXPECT_EQ (variant.beats, 3);
    EXPECT_DOUBLE_EQ (variant.prob, -1.0);
    // The three-field entry and the one with an infinite length are skipped.
    ASSERT_EQ (variant.events.size(), 2u);
    EXPECT_EQ (variant.events[0].note, 36);
    EXPECT_FLOAT_EQ (variant.events[0].velocity, 0.5f);
    EXPECT_DOUBLE_EQ (variant.events[0].length, 0.25);
    EXPECT_EQ (variant.events[1].note, 42);

    const auto written = writtenVariant (variant);
    EXPECT_EQ (written, "<Variant midi=\"true\" name=\"M\" prob=\"-1.00\" sigNum=\"6\" sigDenum=\"8\"><Events>0.000,36,0.500,0.250;3.000,42,1.000,0.500</Events></Variant>");
}

TEST (PatternFile, stepVariantsAreWrittenAsFixedWidthReferences)
{
    auto variant = stepVariant (4, 1, { step (36, 1.0f, 0.5), step (0), step (38, 0.5f, 120.0), step (127, 0.0f, 0.0) }, 0.25);
    variant.name = "V";
    EXPECT_EQ (writtenVariant (variant),
               "<Variant name=\"V\" prob=\"0.25\" beats=\"4\"><Track id=\"1\" beats=\"0361270050----------03806499991270000000\"/></Variant>");

    // A variant whose bars grew without its tracks: the missing steps are written silent.
    variant.bars = 2;
    EXPECT_EQ (writtenVariant (variant),
               "<Variant name=\"V\" prob=\"0.25\" beats=\"4\"><Track id=\"1\" beats=\"0361270050----------0380649999127000000"
               "0----------------------------------------\"/></Variant>");
}

TEST (PatternFile, aWrittenTreeReadsBackTheSame)
{
    auto patterns = tree ({ part (40, { stepVariant (4, 2, { step (36, 1.0f, 1.5), step (0), step (38, 0.5f) }, 0.75),
                                         midiVariant (3, 4, { { 0.5, 42, 0.25f, 0.125 } }) }, 2) });
    patterns.genres[0].fromMan = false;
    patterns.version = "2.0";
    const auto text = PatternXml::toDocumentText (*patterns.createXml());
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    ErrorInfo errors;
    auto reread = readDocument (text, errors);
    ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("|");
    EXPECT_EQ (PatternXml::toDocumentText (*reread.createXml()), text);
    EXPECT_FALSE (reread.genres[0].fromMan);
    EXPECT_EQ (reread.genres[0].styles[0].parts[0].variants[0].tracks[0].beatList.size(), 8u);
    EXPECT_EQ (reread.genres[0].styles[0].parts[0].variants[1].bars, 2);
}

TEST (PatternFile, trackEditing)
{
    PatternTrackDefinition track;
    track.beats = 2;
    track.bars = 2;
    track.beatList = { step (36), step (0), step (36), step (38) };
    track.modified = false;
    track.swapBars();
    EXPECT_EQ (track.beatList[0].note, 36);
    EXPECT_FALSE (track.beatList[0].modified);  // unchanged by the swap
    EXPECT_EQ (track.beatList[1].note, 38);
    EXPECT_TRUE (track.beatList[1].modified);
    EXPECT_EQ (track.beatList[3].note, 0);
    EXPECT_TRUE (track.modified);

    track.bars = 1;
    track.modified = false;
    track.swapBars();
    EXPECT_FALSE (track.modified);  // only two-bar tracks swap

    track.bars = 4;
    track.beatList.resize (3);
    track.repair();
    EXPECT_EQ (track.beatList.size(), 8u);
    track.reset();
    EXPECT_EQ (track.beatList.size(), 8u);
    EXPECT_EQ (track.beatList[1].note, 0);
}

namespace
{
struct SavedTree
{
    quorvane::test::TemporaryFolder folder;
    juce::File file = folder.child ("Drums.ptn");
    juce::File backup = folder.child ("Drums.ptx");
    PatternsDefinition patterns = tree ({ part (40, { stepVariant (4, 1, { step (36) }) }) });

    SavedTree()
    {
        file.replaceWithText ("previous");
        patterns.filePath = file.getFullPathName();
    }
};

// Limits the size of files this process may write, as a full disk would.
struct FileSizeLimit
{
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }
    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

TEST (PatternFileSave, savesOnlyChangesAndKeepsOneBackup)
{
    SavedTree saved;
    ASSERT_TRUE (saved.patterns.save());
    EXPECT_EQ (saved.backup.loadFileAsString(), "previous");
    const auto firstText = saved.file.loadFileAsString();
    EXPECT_TRUE (firstText.contains ("<Patterns key=\"46\" stopKey=\"45\" muteKey=\"47\""));
    EXPECT_TRUE (firstText.contains ("\r\n"));
    EXPECT_FALSE (saved.patterns.needsSaving());

    // Nothing changed: nothing is written, not even over a file changed behind our back.
    saved.file.replaceWithText ("changed on disk");
    ASSERT_TRUE (saved.patterns.save());
    EXPECT_EQ (saved.file.loadFileAsString(), "changed on disk");
    EXPECT_EQ (saved.backup.loadFileAsString(), "previous");

    // A step edit makes the tree dirty; the new save backs up what was there.
    auto& edited = saved.patterns.genres[0].styles[0].parts[0].variants[0].tracks[0].beatList[1];
    edited.setNote (38);
    edited.setVelocity (1.0f);
    EXPECT_TRUE (saved.patterns.needsSaving());
    ASSERT_TRUE (saved.patterns.save());
    EXPECT_EQ (saved.backup.loadFileAsString(), "changed on disk");
    EXPECT_TRUE (saved.file.loadFileAsString().contains ("038127"));
    EXPECT_FALSE (saved.patterns.needsSaving());
}

TEST (PatternFileSave, aFailedWriteKeepsThePreviousFileAndTheChanges)
{
    SavedTree saved;
    {
        FileSizeLimit limit (64);
        EXPECT_FALSE (saved.patterns.save());
    }
    EXPECT_EQ (saved.file.loadFileAsString(), "previous");
    EXPECT_FALSE (saved.backup.exists());
    EXPECT_TRUE (saved.patterns.needsSaving());
    // No temporary file is left behind.
    EXPECT_EQ (saved.folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (saved.folder.get().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);

    EXPECT_TRUE (saved.patterns.save());
    EXPECT_EQ (saved.backup.loadFileAsString(), "previous");
}

TEST (PatternFileSave, aTreeWithoutAPathIsNeverSaved)
{
    PatternsDefinition patterns;
    EXPECT_TRUE (patterns.save());
    EXPECT_TRUE (patterns.needsSaving());
}

TEST (PatternExchange, branchesTravelBetweenTrees)
{
    quorvane::test::TemporaryFolder folder;
    auto source = tree ({ part (40, { stepVariant (4, 1, { step (36), step (38) }) }) });
    const auto file = folder.child ("branch.pxc");

    ASSERT_TRUE (PatternExchangeFile::exportStyle (source.genres[0].styles[0], file));
    EXPECT_TRUE (file.loadFileAsString().contains ("<PatternExport Type=\"Style\">"));

    PatternGenreDefinition target;
    target.modified = false;
    ErrorInfo errors;
    ASSERT_TRUE (PatternExchangeFile::importStyle (file, target, errors));
    EXPECT_FALSE (errors.error);
    ASSERT_EQ (target.styles.size(), 1u);
    EXPECT_TRUE (target.modified);
    EXPECT_EQ (target.styles[0].parts[0].variants[0].tracks[0].beatList[1].note, 38);

    // A one-bar variant joining a two-bar part spans two bars, its tracks padded to match.
    ASSERT_TRUE (PatternExchangeFile::exportVariant (source.genres[0].styles[0].parts[0].variants[0], file));
    auto twoBars = part (41, {}, 2);
    ASSERT_TRUE (PatternExchangeFile::importVariant (file, twoBars, errors));
    const auto& imported = twoBars.variants.at (0);
    EXPECT_EQ (imported.bars, 2);
    EXPECT_EQ (imported.tracks[0].bars, 2);
    EXPECT_EQ (imported.tracks[0].beatList.size(), 8u);
    EXPECT_TRUE (imported.modified);

    PatternsDefinition root;
    root.modified = false;
    ASSERT_TRUE (PatternExchangeFile::exportGenre (source.genres[0], file));
    ASSERT_TRUE (PatternExchangeFile::importGenre (file, root, errors));
    EXPECT_TRUE (root.modified);
    EXPECT_EQ (root.genres.at (0).key, 36);
}

TEST (PatternExchange, wrongFilesAreRefused)
{
    quorvane::test::TemporaryFolder folder;
    const auto file = folder.child ("x.pxc");
    struct Case
    {
        juce::String text;
        juce::StringArray messages;
    };
    const Case cases[] = {
        { "garbage", { "Could not parse ptn file" } },
        { juce::String::fromUTF8 ("\xEF\xBB\xBF"), { "Could not parse ptn file" } },  // a byte-order mark alone
        { "<PatternExport Type=\"Genre\"><Part/></PatternExport>", { "Not a valid Part import file" } },
        { "<PatternExport Type=\"part\"><Part/></PatternExport>", { "Not a valid Part import file" } },
        { "<Patterns Type=\"Part\"><Part/></Patterns>", { "Not a valid Part import file" } },
        { "<PatternExport Type=\"Part\"/>", {} },
        { "<PatternExport Type=\"Part\"><Style/></PatternExport>", {} },
        { "<PATTERNEXPORT Type=\"Part\"><part name=\"x\"><Variant beats=\"0\"/></part></PATTERNEXPORT>",
          { "Pattern Variant beats invalid: 0 (steps per bar must be 1 to 256)", "at Variant x" } },
    };
    for (auto& c : cases)
    {
        file.replaceWithText (c.text);
        PatternStyleDefinition target;
        ErrorInfo errors;
        EXPECT_FALSE (PatternExchangeFile::importPart (file, target, errors)) << c.text;
        EXPECT_EQ (errors.messages, c.messages) << c.text;
        EXPECT_TRUE (target.parts.empty());
    }
    ErrorInfo errors;
    PatternStyleDefinition target;
    EXPECT_FALSE (PatternExchangeFile::importPart (folder.child ("none.pxc"), target, errors));
    EXPECT_EQ (errors.messages, juce::StringArray ("Could not parse ptn file"));
}

TEST (PatternXmlParse, textThatIsNotUtf8IsRefused)
{
    // The XML parser would step past the end of these bytes.
    const char bytes[] = "<PatternExport Type=\"Part\"><Part name=\"\xff\xff\xff\xff\"/></Patt\xff";
    EXPECT_EQ (PatternXml::parse (juce::String::fromUTF8 (bytes, (int) sizeof (bytes) - 1)), nullptr);
    EXPECT_NE (PatternXml::parse ("<Patterns name=\"\u00e9\"/>"), nullptr);
}

TEST (PatternXmlParse, malformedReferencesAreRefused)
{
    // The XML parser reads past the end of the text after an unfinished character number, and puts
    // characters that are no characters into the text.
    for (auto text : { "<Patterns key=\"&#x", "<Patterns name=\"&#0;\"/>", "<Patterns name=\"&#x110000;\"/>" })
        EXPECT_EQ (PatternXml::parse (text), nullptr) << text;
    EXPECT_NE (PatternXml::parse ("<Patterns key=\"&#x41;&amp;\"/>"), nullptr);
}

TEST (PatternXmlParse, processingInstructionsInsideTheDocumentAreRefused)
{
    // The XML parser never returns from a processing instruction followed by text in an element.
    EXPECT_EQ (PatternXml::parse ("<Patterns><?x?>text</Patterns>"), nullptr);
    EXPECT_EQ (PatternXml::parse ("<Patterns><Genre a=\"1\" b<?x?>=\"2\">text</Genre></Patterns>"), nullptr);
    EXPECT_NE (PatternXml::parse ("<?xml version=\"1.0\"?>\r\n<Patterns><Genre/></Patterns>"), nullptr);
}

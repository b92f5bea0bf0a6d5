#include "PatternTestTrees.h"

#include "demo/DemoDrums.h"
#include "patterns/PatternExchangeFile.h"
#include "patterns/PatternXml.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace patterntest;

namespace
{
// Wraps a body in a Patterns root; by default the root has only key 46, so stopKey and muteKey
// come from the defaults.
juce::String document (const juce::String& body, const juce::String& rootAttributes = "key=\"46\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Patterns " + rootAttributes + ">" + body + "</Patterns>";
}

// One Genre/Style/Part chain with keys 36, 38 and 40 around the given variants; each part defaults
// to one bar.
juce::String branch (const juce::String& variants, const juce::String& partAttributes = "name=\"P\" bars=\"1\" key=\"40\"")
{
    return "<Genre name=\"G\" key=\"36\"><Style name=\"S\" key=\"38\"><Part " + partAttributes + ">" + variants
           + "</Part></Style></Genre>";
}

// The tree is returned even when reading failed, so tests can check both the errors and what was
// read.
PatternsDefinition readDocument (const juce::String& text, ErrorInfo& errors)
{
    PatternsDefinition patterns;
    patterns.readText (text, errors);
    return patterns;
}

const PatternVariantDefinition& firstVariant (const PatternsDefinition& patterns)
{
    // at() throws if any level is empty, so a missing variant fails the test instead of reading
    // past the end.
    return patterns.genres.at (0).styles.at (0).parts.at (0).variants.at (0);
}

juce::String writtenVariant (const PatternVariantDefinition& variant)
{
    juce::XmlElement parent ("Part");
    variant.write (&parent);
    // The variant writes itself as a child of a throwaway Part element; its first child is the
    // variant, printed on one line without an XML header.
    return parent.getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
}  // namespace

TEST (PatternFile, rootKeysDefaultFromThePatternKey)
{
    struct Case
    {
        juce::String attributes;
        int key, stopKey, muteKey;
    };
    // Without their own attributes, stopKey is key − 1 and muteKey is key + 1. For example, key 60
    // gives 59 and 61. At the int limits the value that would overflow stays at the limit instead.
    const Case cases[] = {
        { "", 46, 45, 47 },
        { "key=\"60\"", 60, 59, 61 },
        { "key=\"60\" stopKey=\"10\" muteKey=\"11\"", 60, 10, 11 },
        { "key=\" 62abc\"", 62, 61, 63 },                              // C integer rules: leading blanks, trailing junk ignored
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
        // A fresh read sets version 1.0 and leaves the tree clean, so opening a file never marks
        // it changed.
        EXPECT_EQ (patterns.version, "1.0");
        EXPECT_FALSE (patterns.needsSaving());
    }
}

TEST (PatternFile, stepStringsAreReadTenCharactersAtATime)
{
    ErrorInfo errors;
    // 25 characters: two references, the tail of five is ignored, the rest is padded to 4 steps.
    auto patterns = readDocument (document (branch (
                                      "<Variant name=\"V\" prob=\"0.5\" beats=\"4\"><Track id=\"3\" beats=\"036127005----------03612\"/></Variant>")),
                                  errors);
    ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("|");
    const auto& track = firstVariant (patterns).tracks.at (0);
    ASSERT_EQ (track.beatList.size(), 4u);
    // The first reference reads as note 036 and velocity 127. Velocity 127 is full velocity, 1.0.
    EXPECT_EQ (track.beatList[0].note, 36);
    EXPECT_FLOAT_EQ (track.beatList[0].velocity, 1.0f);
    // The length field reads its digits as an integer, so the trailing dash is ignored; 5
    // hundredths of a step gives 0.05.
    EXPECT_DOUBLE_EQ (track.beatList[0].length, 0.05);
    // Steps 1 to 3 read as silent, with note 0 and velocity 0.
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
                      "<Variant name=\"V\" beats=\"2\"><Track id=\"7\" beats=\"03612700501281000050\"/></Variant>")),
                  errors);
    // The second reference holds note 128, past the MIDI range. The message is followed by one
    // line per enclosing node, innermost first, using each node's name or id.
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
    // Only the first message is checked; later lines give the path to the problem.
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
    // ASSERT stops the whole test at the first case that reads without error, since messages[0]
    // would not exist.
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
    // The file does not exist, so readFile gives its single load message and no path lines.
    missing.filePath = folder.child ("missing.ptn").getFullPathName();
    ErrorInfo errors;
    missing.readFile (errors);
    EXPECT_EQ (errors.messages, juce::StringArray ("Pattern could not be loaded from .ptn file."));

    // Not XML, a declared document type, or absurd nesting: no error, empty tree that needs saving.
    juce::String deep;
    // Five thousand nested Genre tags, one more way for the parser to refuse the text.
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
        // Text the parser refuses leaves an empty tree marked as needing a save, unlike a good
        // read.
        EXPECT_TRUE (patterns.needsSaving());
    }
}

TEST (PatternFile, midiVariantsAndProbabilityDefaults)
{
    ErrorInfo errors;
    auto patterns = readDocument (document (branch (
                                      "<Variant midi=\"true\" name=\"M\" sigNum=\"6\" sigDenum=\"8\"><Events>0.000,36,0.500,0.250;1.0,38,1.0;2.5,40,0.25,1e999;1e300,41,1,1;3,42,1,0.5;0,43,1,-1e300</Events></Variant>")),
                                  errors);
    ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("|");
    const auto& variant = firstVariant (patterns);
    EXPECT_TRUE (variant.midi);
    // With no beats attribute, a MIDI variant's grid is the metre's quarter notes: 6/8 holds 6 × 4
    // / 8 = 3.
    EXPECT_EQ (variant.beats, 3);
    // A variant without a prob attribute reads as -1.
    EXPECT_DOUBLE_EQ (variant.prob, -1.0);
    // The three-field entry and those with an infinite or absurdly large time are skipped.
    ASSERT_EQ (variant.events.size(), 2u);
    EXPECT_EQ (variant.events[0].note, 36);
    EXPECT_FLOAT_EQ (variant.events[0].velocity, 0.5f);
    EXPECT_DOUBLE_EQ (variant.events[0].length, 0.25);
    EXPECT_EQ (variant.events[1].note, 42);

    const auto written = writtenVariant (variant);
    // Events are written as time, note, velocity and length with three decimals each, separated by
    // semicolons, and prob with two decimals.
    EXPECT_EQ (written, "<Variant midi=\"true\" name=\"M\" prob=\"-1.00\" sigNum=\"6\" sigDenum=\"8\" beats=\"3\"><Events>0.000,36,0.500,0.250;3.000,42,1.000,0.500</Events></Variant>");
}

TEST (PatternFile, stepVariantsAreWrittenAsFixedWidthReferences)
{
    // Each step is written as ten digits: a three-digit note, a three-digit velocity from 0 to
    // 127, and the length in hundredths of a step. For example, 0.5 becomes 0050 and 120.0 stops
    // at 9999. A step with note 0 is written as ten dashes, and velocity 0.5 becomes 064.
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
    // A two-bar part holding a step variant and a MIDI variant gives the writer both kinds of
    // variant in one tree.
    auto patterns = tree ({ part (40, { stepVariant (4, 2, { step (36, 1.0f, 1.5), step (0), step (38, 0.5f) }, 0.75), midiVariant (3, 4, { { 0.5, 42, 0.25f, 0.125 } }) }, 2) });
    // fromMan and version are set away from what a fresh read gives, so the round trip shows they
    // are written and read back.
    patterns.genres[0].fromMan = false;
    patterns.version = "2.0";
    const auto text = PatternXml::toDocumentText (*patterns.createXml());
    // Documents start with the XML declaration and use CRLF line ends.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    ErrorInfo errors;
    auto reread = readDocument (text, errors);
    ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("|");
    // Writing the reread tree must give the same text byte for byte.
    EXPECT_EQ (PatternXml::toDocumentText (*reread.createXml()), text);
    EXPECT_FALSE (reread.genres[0].fromMan);
    // Four steps per bar over two bars gives eight steps, though only three were given.
    EXPECT_EQ (reread.genres[0].styles[0].parts[0].variants[0].tracks[0].beatList.size(), 8u);
    // The MIDI variant reads back with the part's two bars.
    EXPECT_EQ (reread.genres[0].styles[0].parts[0].variants[1].bars, 2);
}

TEST (PatternFile, everyStepLengthReadsAndWritesBackUnchanged)
{
    // Three tracks of 16 bars x 250 steps hold the lengths 0 to 9999 (the rest of the last is silent).
    constexpr int stepsPerTrack = 16 * 250;
    juce::StringArray stepTexts;
    juce::String tracks;
    for (int t = 0; t < 3; ++t)
    {
        juce::String text;
        for (int i = 0; i < stepsPerTrack; ++i)
        {
            const int length = t * stepsPerTrack + i;
            // Each step is note 36 at velocity 100, with the length padded to four digits.
            text << (length <= 9999 ? "036100" + juce::String (length).paddedLeft ('0', 4) : juce::String ("----------"));
        }
        stepTexts.add (text);
        tracks << "<Track id=\"" << t + 1 << "\" beats=\"" << text << "\"/>";
    }
    ErrorInfo errors;
    auto patterns = readDocument (document (branch ("<Variant name=\"V\" prob=\"1\" beats=\"250\">" + tracks + "</Variant>",
                                                    "name=\"P\" bars=\"16\" key=\"40\"")),
                                  errors);
    ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("|");

    const auto written = patterns.createXml();
    // Patterns → Genre → Style → Part → Variant: the variant is the first child four levels down.
    const auto* variant = written->getChildElement (0)->getChildElement (0)->getChildElement (0)->getChildElement (0);
    ASSERT_EQ (variant->getNumChildElements(), 3);
    for (int t = 0; t < 3; ++t)
    {
        const auto text = variant->getChildElement (t)->getStringAttribute ("beats");
        ASSERT_EQ (text.length(), stepTexts[t].length());
        // Steps are compared ten characters at a time, and only the first mismatch of a track is
        // reported, to keep the output short.
        for (int i = 0; i < stepsPerTrack; ++i)
            if (text.substring (i * 10, i * 10 + 10) != stepTexts[t].substring (i * 10, i * 10 + 10))
            {
                ADD_FAILURE() << "length " << t * stepsPerTrack + i << " written as " << text.substring (i * 10, i * 10 + 10);
                break;
            }
    }
}

TEST (PatternFile, aMidiVariantKeepsItsQuantiseGrid)
{
    quorvane::test::TemporaryFolder folder;
    auto source = midiVariant (6, 8, { { 0.5, 42, 1.0f, 0.25 } });
    // Twelve steps per bar overrides the 3 that 6/8 would give.
    source.beats = 12;

    // Through the pattern file's writer and reader, and through an export and import.
    ErrorInfo errors;
    auto reread = readDocument (document (branch (writtenVariant (source))), errors);
    ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("|");
    EXPECT_EQ (firstVariant (reread).beats, 12);

    const auto file = folder.child ("variant.pxc");
    ASSERT_TRUE (PatternExchangeFile::exportVariant (source, file));
    auto target = part (40, {});
    // The exported variant is added to the part, so it is the part's first variant.
    ASSERT_TRUE (PatternExchangeFile::importVariant (file, target, errors));
    EXPECT_EQ (target.variants.at (0).beats, 12);

    // A file without the attribute reads the metre's quarter notes as before.
    auto withoutBeats = readDocument (document (branch ("<Variant midi=\"true\" sigNum=\"6\" sigDenum=\"8\"/>")), errors);
    // The same errors object is reused; only the value read is checked here.
    EXPECT_EQ (firstVariant (withoutBeats).beats, 3);
}

TEST (PatternFile, variantWeightsAreBoundedSoTheyWriteAndReadBack)
{
    struct Case
    {
        juce::String prob, written;
    };
    // prob is limited to ±1000000 and written with two decimals. NaN becomes 0, and 1e99999 reads
    // as infinity and is limited like 1e308.
    const Case cases[] = {
        { "0.25", "0.25" },
        { "0.333", "0.33" },
        { "-1", "-1.00" },
        { "1000000", "1000000.00" },
        { "1e308", "1000000.00" },
        { "-1e308", "-1000000.00" },
        { "1e99999", "1000000.00" },
        { "nan", "0.00" },
    };
    for (auto& c : cases)
    {
        ErrorInfo errors;
        auto patterns = readDocument (document (branch ("<Variant name=\"V\" prob=\"" + c.prob + "\" beats=\"1\"><Track id=\"1\" beats=\"----------\"/></Variant>")), errors);
        ASSERT_FALSE (errors.error) << c.prob;
        const auto written = PatternXml::toDocumentText (*patterns.createXml());
        EXPECT_TRUE (written.contains ("prob=\"" + c.written + "\"")) << c.prob << ": " << written;
        // Reading the written text and writing it again must give the same text, so a limited
        // value stays stable.
        EXPECT_EQ (PatternXml::toDocumentText (*readDocument (written, errors).createXml()), written) << c.prob;
    }
}

TEST (PatternFile, trackEditing)
{
    PatternTrackDefinition track;
    track.beats = 2;
    track.bars = 2;
    // Two bars of two steps: bar 0 holds 36 and silence, bar 1 holds 36 and 38.
    track.beatList = { step (36), step (0), step (36), step (38) };
    track.modified = false;
    // swapBars exchanges the two bars step by step. Steps whose note does not change keep their
    // modified flag, while changed steps and the track are flagged.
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
    // repair pads the list to beats × bars, here 2 × 4 = 8 steps.
    track.repair();
    EXPECT_EQ (track.beatList.size(), 8u);
    // reset keeps the size but silences every step.
    track.reset();
    EXPECT_EQ (track.beatList.size(), 8u);
    EXPECT_EQ (track.beatList[1].note, 0);
}

TEST (PatternFile, changingStepsPerBarKeepsEachStepNearItsPlaceInTheBar)
{
    struct Placed
    {
        int index;
        int note;
        double length;
    };
    struct Case
    {
        const char* what;
        int beats, bars, heldBars;  // a track may hold more bars than its variant plays
        std::vector<Placed> steps;  // steps before, length in old steps
        int newBeats;
        size_t expectedSize;
        std::vector<Placed> expected;  // every sounding step after
    };
    // A step at index i within its bar moves to i × newBeats / oldBeats, rounded down, and its
    // length in steps is scaled by the same ratio. For example, with 16 to 12 steps, step 15 goes
    // to 11.25 → 11 and length 1 becomes 0.75.
    const Case cases[] = {
        { "halved", 16, 1, 1, { { 0, 36, 1.0 }, { 4, 38, 2.0 }, { 14, 42, 1.0 } }, 8, 8, { { 0, 36, 0.5 }, { 2, 38, 1.0 }, { 7, 42, 0.5 } } },
        { "quadrupled", 4, 1, 1, { { 1, 36, 1.0 }, { 3, 38, 0.5 } }, 16, 16, { { 4, 36, 4.0 }, { 12, 38, 2.0 } } },
        { "to triplets, halves round down", 16, 1, 1, { { 2, 36, 1.0 }, { 4, 38, 1.0 }, { 15, 42, 1.0 } }, 12, 12,
          { { 1, 36, 0.75 }, { 3, 38, 0.75 }, { 11, 42, 0.75 } } },
        { "collisions keep the earlier", 4, 1, 1, { { 0, 36, 1.0 }, { 1, 38, 1.0 } }, 1, 1, { { 0, 36, 0.25 } } },
        { "a later sounding step beats a silent one", 4, 1, 1, { { 0, 0, 1.0 }, { 1, 38, 1.0 } }, 1, 1, { { 0, 38, 0.25 } } },
        { "each bar keeps its own steps", 4, 2, 2, { { 2, 36, 1.0 }, { 6, 38, 1.0 } }, 8, 16, { { 4, 36, 2.0 }, { 12, 38, 2.0 } } },
        { "bars held beyond the variant stay", 4, 1, 2, { { 5, 38, 1.0 } }, 8, 16, { { 10, 38, 2.0 } } },
    };
    for (auto& c : cases)
    {
        PatternTrackDefinition track;
        track.beats = c.beats;
        track.bars = c.bars;
        track.beatList.resize ((size_t) (c.beats * c.heldBars));
        for (auto& s : c.steps)
        {
            track.beatList[(size_t) s.index] = step (s.note, 1.0f, s.length);
            // learn is set on every placed step, so the check below shows that a moved step keeps
            // it.
            track.beatList[(size_t) s.index].learn = true;
        }
        track.changeStepsPerBar (c.newBeats);

        EXPECT_EQ (track.beats, c.newBeats) << c.what;
        ASSERT_EQ (track.beatList.size(), c.expectedSize) << c.what;
        std::vector<int> sounding;
        for (size_t i = 0; i < track.beatList.size(); ++i)
            if (track.beatList[i].isSounding())
                sounding.push_back ((int) i);
        ASSERT_EQ (sounding.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            const auto& moved = track.beatList[(size_t) c.expected[i].index];
            EXPECT_EQ (sounding[i], c.expected[i].index) << c.what;
            EXPECT_EQ (moved.note, c.expected[i].note) << c.what;
            EXPECT_DOUBLE_EQ (moved.length, c.expected[i].length) << c.what;
            // Every sounding step after the change is both still marked learn and flagged
            // modified.
            EXPECT_TRUE (moved.learn && moved.modified) << c.what;
        }
    }
}

namespace
{
// A tree whose file already holds the text "previous", with its backup path beside it under the
// .ptx extension.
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
        // The old limit and handler are saved so that the destructor can restore both once the
        // test scope ends.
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
}  // namespace

TEST (PatternFileSave, savesOnlyChangesAndKeepsOneBackup)
{
    SavedTree saved;
    // The first save moves the old text into the backup and writes the tree.
    ASSERT_TRUE (saved.patterns.save());
    EXPECT_EQ (saved.backup.loadFileAsString(), "previous");
    const auto firstText = saved.file.loadFileAsString();
    EXPECT_TRUE (firstText.contains ("<Patterns key=\"46\" stopKey=\"45\" muteKey=\"47\""));
    // Saved files use CRLF line ends.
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
    // The backup holds whatever was on disk at the time of the save, even text the tree never
    // wrote.
    EXPECT_EQ (saved.backup.loadFileAsString(), "changed on disk");
    EXPECT_TRUE (saved.file.loadFileAsString().contains ("038127"));
    EXPECT_FALSE (saved.patterns.needsSaving());
}

TEST (PatternFileSave, aFailedWriteKeepsThePreviousFileAndTheChanges)
{
    SavedTree saved;
    {
        FileSizeLimit limit (64);
        // With a 64-byte limit the write fails, so save must report it.
        EXPECT_FALSE (saved.patterns.save());
    }
    EXPECT_EQ (saved.file.loadFileAsString(), "previous");
    EXPECT_FALSE (saved.backup.exists());
    EXPECT_TRUE (saved.patterns.needsSaving());
    // No temporary file is left behind.
    EXPECT_EQ (saved.folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (saved.folder.get().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);

    // Once the limit is lifted the changes are still pending, and they save with the untouched
    // previous text as the backup.
    EXPECT_TRUE (saved.patterns.save());
    EXPECT_EQ (saved.backup.loadFileAsString(), "previous");
}

TEST (PatternFileSave, aBackupThatCannotBeWrittenFailsTheSaveAndKeepsBothFiles)
{
    // The previous file is larger than the new text; room for the new text but not for its copy.
    for (bool withOlderBackup : { false, true })
    {
        SavedTree saved;
        // "previous " nine bytes × 1000 gives 9000 bytes, larger than the 4096-byte limit below.
        const auto previous = juce::String::repeatedString ("previous ", 1000);
        saved.file.replaceWithText (previous);
        if (withOlderBackup)
            saved.backup.replaceWithText ("older backup");
        const auto newSize = PatternXml::toDocumentText (*saved.patterns.createXml()).getNumBytesAsUTF8();
        // The new text must fit within the limit, so that only copying the previous file can fail.
        ASSERT_LT (newSize, 4096u);
        {
            FileSizeLimit limit (4096);
            EXPECT_FALSE (saved.patterns.save()) << withOlderBackup;
        }
        EXPECT_TRUE (saved.file.loadFileAsString() == previous) << withOlderBackup;
        // An older backup is kept as it was; without one, no backup file is created.
        EXPECT_EQ (saved.backup.exists(), withOlderBackup);
        if (withOlderBackup)
        {
            EXPECT_EQ (saved.backup.loadFileAsString(), "older backup");
        }
        EXPECT_TRUE (saved.patterns.needsSaving());
        EXPECT_EQ (saved.folder.get().getNumberOfChildFiles (juce::File::findFiles, "*"), withOlderBackup ? 2 : 1);

        ASSERT_TRUE (saved.patterns.save());
        // With the limit lifted, the previous text becomes the backup.
        EXPECT_TRUE (saved.backup.loadFileAsString() == previous);
    }
}

TEST (PatternFileSave, aTreeWithoutAPathIsNeverSaved)
{
    PatternsDefinition patterns;
    // With no file path nothing is written, yet save reports success and the tree stays in need of
    // saving.
    EXPECT_TRUE (patterns.save());
    EXPECT_TRUE (patterns.needsSaving());
}

TEST (PatternExchange, branchesTravelBetweenTrees)
{
    quorvane::test::TemporaryFolder folder;
    auto source = tree ({ part (40, { stepVariant (4, 1, { step (36), step (38) }) }) });
    const auto file = folder.child ("branch.pxc");

    ASSERT_TRUE (PatternExchangeFile::exportStyle (source.genres[0].styles[0], file));
    // An export file's root names what kind of branch it holds.
    EXPECT_TRUE (file.loadFileAsString().contains ("<PatternExport Type=\"Style\">"));

    PatternGenreDefinition target;
    target.modified = false;
    ErrorInfo errors;
    ASSERT_TRUE (PatternExchangeFile::importStyle (file, target, errors));
    EXPECT_FALSE (errors.error);
    ASSERT_EQ (target.styles.size(), 1u);
    // Importing a branch marks its new parent as modified.
    EXPECT_TRUE (target.modified);
    EXPECT_EQ (target.styles[0].parts[0].variants[0].tracks[0].beatList[1].note, 38);

    // A one-bar variant joining a two-bar part spans two bars, its tracks padded to match.
    ASSERT_TRUE (PatternExchangeFile::exportVariant (source.genres[0].styles[0].parts[0].variants[0], file));
    auto twoBars = part (41, {}, 2);
    ASSERT_TRUE (PatternExchangeFile::importVariant (file, twoBars, errors));
    const auto& imported = twoBars.variants.at (0);
    EXPECT_EQ (imported.bars, 2);
    EXPECT_EQ (imported.tracks[0].bars, 2);
    // Four steps per bar over two bars gives eight steps, up from four.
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
    // Text that does not parse gives one message; so does a wrong root element or a wrong Type.
    // Element names match in any case, while the Type value must match exactly. A right root with
    // no Part in it fails without a message.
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
    // A missing file gives the same message as one that does not parse.
    EXPECT_EQ (errors.messages, juce::StringArray ("Could not parse ptn file"));
}

TEST (PatternXmlParse, textThatIsNotUtf8IsRefused)
{
    // The XML parser would step past the end of these bytes.
    const char bytes[] = "<PatternExport Type=\"Part\"><Part name=\"\xff\xff\xff\xff\"/></Patt\xff";
    // The string is cut to the exact byte count, leaving out the closing nul.
    EXPECT_EQ (PatternXml::parse (juce::String::fromUTF8 (bytes, (int) sizeof (bytes) - 1)), nullptr);
    // Valid UTF-8 outside ASCII is still accepted.
    EXPECT_NE (PatternXml::parse ("<Patterns name=\"\u00e9\"/>"), nullptr);
}

TEST (PatternXmlParse, malformedReferencesAreRefused)
{
    // The XML parser reads past the end of the text after an unfinished character number, and puts
    // characters that are no characters into the text.
    for (auto text : { "<Patterns key=\"&#x", "<Patterns name=\"&#0;\"/>", "<Patterns name=\"&#x110000;\"/>" })
        EXPECT_EQ (PatternXml::parse (text), nullptr) << text;
    // Well-formed numeric and named references still parse.
    EXPECT_NE (PatternXml::parse ("<Patterns key=\"&#x41;&amp;\"/>"), nullptr);
}

TEST (PatternXmlParse, processingInstructionsInsideTheDocumentAreRefused)
{
    // The XML parser never returns from a processing instruction followed by text in an element.
    EXPECT_EQ (PatternXml::parse ("<Patterns><?x?>text</Patterns>"), nullptr);
    EXPECT_EQ (PatternXml::parse ("<Patterns><Genre a=\"1\" b<?x?>=\"2\">text</Genre></Patterns>"), nullptr);
    // A processing instruction in the prolog is accepted, as in a normal document header.
    EXPECT_NE (PatternXml::parse ("<?xml version=\"1.0\"?>\r\n<Patterns><Genre/></Patterns>"), nullptr);
}

namespace
{
// Every value of a branch, doubles with all their digits, one node per line. Of a track only the
// steps of the variant's grid count: steps beyond it are neither played nor written.
juce::String describe (const PatternVariantDefinition& v)
{
    // Seventeen significant digits show any difference between two doubles.
    auto number = [] (double value) { return juce::String (value, 17); };
    juce::String text;
    text << "Variant " << v.name << " midi " << (int) v.midi << " beats " << v.beats << " bars " << v.bars << " prob " << number (v.prob)
         << " sig " << v.sigNum << "/" << v.sigDenum << "\n";
    for (auto& track : v.tracks)
    {
        text << " Track " << track.id << " " << track.beats << "x" << track.bars << ":";
        // stepAt returns nothing for some indexes, and those are skipped, so steps missing from a
        // track print the same as silent ones.
        for (int i = 0; i < v.bars * track.beats; ++i)
            if (const auto* step = track.stepAt (i))
                text << " " << step->note << "/" << number (step->velocity) << "/" << number (step->length);
        text << "\n";
    }
    for (auto& event : v.events)
        text << " Event " << number (event.ppq) << " " << event.note << " " << number (event.velocity) << " " << number (event.length) << "\n";
    return text;
}

juce::String describe (const PatternPartDefinition& p)
{
    juce::String text;
    text << "Part " << p.name << " bars " << p.bars << " key " << p.key << "\n";
    for (auto& v : p.variants)
        text << describe (v);
    return text;
}

juce::String describe (const PatternStyleDefinition& s)
{
    juce::String text;
    text << "Style " << s.name << " key " << s.key << "\n";
    for (auto& p : s.parts)
        text << describe (p);
    return text;
}

juce::String describe (const PatternGenreDefinition& g)
{
    juce::String text;
    text << "Genre " << g.name << " key " << g.key << " fromMan " << (int) g.fromMan << "\n";
    for (auto& s : g.styles)
        text << describe (s);
    return text;
}

juce::String describe (const PatternsDefinition& patterns)
{
    juce::String text;
    text << "Patterns " << patterns.key << " " << patterns.stopKey << " " << patterns.muteKey << " " << patterns.version << "\n";
    for (auto& g : patterns.genres)
        text << describe (g);
    return text;
}

// Reads a pattern file, saves it and reads it again; the two readings as text.
std::pair<juce::String, juce::String> readSaveRead (const juce::File& source, const quorvane::test::TemporaryFolder& folder)
{
    const auto file = folder.child ("round trip.ptn");
    source.copyFileTo (file);
    PatternsDefinition first;
    first.filePath = file.getFullPathName();
    ErrorInfo errors;
    first.readFile (errors);
    EXPECT_FALSE (errors.error) << errors.messages.joinIntoString ("|");
    // Marking the tree modified forces save to write, since an unchanged tree is not saved.
    first.modified = true;
    EXPECT_TRUE (first.save());

    PatternsDefinition second;
    second.filePath = file.getFullPathName();
    // The errors object is shared with the first read, so an error from either read fails the
    // second check.
    second.readFile (errors);
    EXPECT_FALSE (errors.error) << errors.messages.joinIntoString ("|");
    return { describe (first), describe (second) };
}

// Imports an export file, exports the branch and imports it again; the two imports as text.
template <typename Target, typename Import, typename Export>
std::pair<juce::String, juce::String> importExportImport (const juce::File& source, const quorvane::test::TemporaryFolder& folder,
                                                          Import import, Export exportBranch)
{
    ErrorInfo errors;
    Target first, second;
    // The first import goes into an empty target, so it becomes the target's first branch, which
    // the export lambdas below pick with at(0).
    EXPECT_TRUE (import (source, first, errors)) << errors.messages.joinIntoString ("|");
    const auto file = folder.child ("round trip.pxc");
    EXPECT_TRUE (exportBranch (first, file));
    EXPECT_TRUE (import (file, second, errors)) << errors.messages.joinIntoString ("|");
    return { describe (first), describe (second) };
}
}  // namespace

// Every pattern file and export file the project holds reads the same after a save or an export.
TEST (PatternFileRoundTrip, everyHeldPatternFileReadsBackItsValues)
{
    quorvane::test::TemporaryFolder folder;
    // The fuzzer corpus in the source tree supplies the pattern and export files.
    const juce::File corpus (QUORVANE_SOURCE_DIR "/fuzz/corpus/PatternFileFuzzer");
    const auto demoFile = folder.child ("Demo Drums.ptn");
    ErrorInfo errors;
    ASSERT_TRUE (DemoDrums::writePatternFile (demoFile, errors));

    std::vector<juce::File> patternFiles { demoFile };
    for (auto& file : corpus.findChildFiles (juce::File::findFiles, false, "*.ptn"))
        patternFiles.push_back (file);
    // At least one corpus file beside the demo file, so the loop does more than check the demo.
    ASSERT_GE (patternFiles.size(), 2u);
    for (auto& file : patternFiles)
    {
        const auto [first, second] = readSaveRead (file, folder);
        EXPECT_EQ (first, second) << file.getFileName();
    }

    const auto exportFiles = corpus.findChildFiles (juce::File::findFiles, false, "*.pxc");
    ASSERT_FALSE (exportFiles.isEmpty());
    for (auto& file : exportFiles)
    {
        // The root's Type attribute chooses the matching import and export pair.
        const auto type = PatternXml::parse (file.loadFileAsString())->getStringAttribute ("Type");
        std::pair<juce::String, juce::String> readings;
        if (type == "Genre")
            readings = importExportImport<PatternsDefinition> (file, folder, PatternExchangeFile::importGenre,
                                                               [] (const PatternsDefinition& root, const juce::File& f) { return PatternExchangeFile::exportGenre (root.genres.at (0), f); });
        else if (type == "Style")
            readings = importExportImport<PatternGenreDefinition> (file, folder, PatternExchangeFile::importStyle,
                                                                   [] (const PatternGenreDefinition& g, const juce::File& f) { return PatternExchangeFile::exportStyle (g.styles.at (0), f); });
        else if (type == "Part")
            readings = importExportImport<PatternStyleDefinition> (file, folder, PatternExchangeFile::importPart,
                                                                   [] (const PatternStyleDefinition& s, const juce::File& f) { return PatternExchangeFile::exportPart (s.parts.at (0), f); });
        else
            readings = importExportImport<PatternPartDefinition> (file, folder, PatternExchangeFile::importVariant,
                                                                  [] (const PatternPartDefinition& p, const juce::File& f) { return PatternExchangeFile::exportVariant (p.variants.at (0), f); });
        // An empty description would mean nothing was imported, and two empty readings would match
        // trivially.
        EXPECT_FALSE (readings.first.isEmpty()) << file.getFileName();
        EXPECT_EQ (readings.first, readings.second) << file.getFileName();
    }
}

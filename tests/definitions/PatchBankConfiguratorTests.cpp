/*
 * Tests that the patch bank reader turns setup XML into a PatchBank and reports each problem as a
 * coded message. readDocument parses text with juce::parseXML and hands the root to readPatchBank;
 * the parameterised SetupMessages cases pair a document with the exact, ordered list of messages
 * it must produce, while the plain tests check the fields read from documents that produce none.
 * Further tests cover auto distribution of velocity layers, strokes, key displacement, the bounds
 * placed on sizes, counts, gains and centre keys, and the file-level entry points that refuse
 * malformed text.
 */
#include "definitions/PatchBankConfigurator.h"

#include "support/MessageCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using quorvane::test::MessageCase;
using quorvane::test::Messages;
using quorvane::test::messagesOf;

// Holds the bank and the error info filled by one read, so a test can check both.
struct ReadResult
{
    PatchBank bank;
    ErrorInfo errors;
};

// Parses the document text and reads it the way an instrument load does.
ReadResult readDocument (const std::string& text)
{
    ReadResult result;
    auto root = juce::parseXML (juce::String (text));
    // A document that is not well-formed leaves root null, and readPatchBank then gets null, which
    // reports a "No Setup configuration" message.
    EXPECT_NE (root, nullptr) << "test document is not well-formed: " << text;
    PatchBankConfigurator::readPatchBank (root.get(), result.bank, result.errors);
    return result;
}

// Lists a layer's sample names in stored order, so a layer can be compared with a vector of
// strings.
std::vector<std::string> sampleNames (const VelocityLayerDefinition& layer)
{
    std::vector<std::string> names;
    for (auto& sample : layer.samples)
        names.push_back (sample.sample);
    return names;
}

// Defines sound "s" with one element on sample "s1", giving patches and strokes a sound they can
// refer to.
const std::string oneSound = R"(<Sounds><Sound name="s"><SoundElement sample="s1"/></Sound></Sounds>)";

//==============================================================================
class SetupMessages : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P (SetupMessages, ReportsExactlyTheseMessages)
{
    const auto result = readDocument (GetParam().document);
    // The messages must match exactly and in order, and the error flag must be set exactly when
    // any message is expected.
    EXPECT_EQ (messagesOf (result.errors), GetParam().expected);
    EXPECT_EQ (result.errors.error, ! GetParam().expected.empty());
}

// Document level: root, version and which elements the version allows.
INSTANTIATE_TEST_SUITE_P (
    Document, SetupMessages,
    ::testing::Values (
        MessageCase { "wrong root", "<Setup/>", { "1632658388: <Setup> XML expected <Instrument>, got: Setup" } },
        MessageCase { "version 3.0 stops before the sounds",
                      "<Instrument version=\"3.0\"><Sounds><Bad/></Sounds></Instrument>",
                      { "1632647682: Invalid version in <Instrument>" } },
        MessageCase { "sound groups in version 1.0", "<INSTRUMENT><SoundGroups/></INSTRUMENT>", { "1632658387: SoundGroups are not supported in version < 2.0" } },
        MessageCase { "unknown top-level elements are ignored", "<Instrument version=\"2.0\"><Whatever/></Instrument>", {} },
        MessageCase { "reference before definition",
                      "<Instrument><Patches><Patch name=\"p\"><Setup/><Sounds><Sound name=\"s\"/></Sounds></Patch>"
                      "</Patches>"
                          + oneSound + "</Instrument>",
                      { "1632658405: <Sounds> XML: s has not been defined." } }),
    [] (const auto& testParam) { return std::to_string (testParam.index); });

// Sounds and their velocity layers.
INSTANTIATE_TEST_SUITE_P (
    Sounds, SetupMessages,
    ::testing::Values (
        MessageCase { "stray child of Sounds", "<Instrument><Sounds><Sund name=\"x\"/></Sounds></Instrument>", { "1632658389: <Sounds> XML expected <Sound>, got: Sund" } },
        MessageCase { "stray child of Sound",
                      "<Instrument><Sounds><Sound name=\"x\"><Layer/></Sound></Sounds></Instrument>",
                      { "1632658421: <Sound> XML expected <SoundElement>, got:Layer" } },
        MessageCase { "round robin words are case-sensitive",
                      "<Instrument><Sounds><Sound name=\"x\"><SoundElement roundRobinType=\"cycle\"/></Sound>"
                      "</Sounds></Instrument>",
                      { "1632658420: <SoundElement> XML invalid RoundRobin Type:cycle" } },
        MessageCase { "auto distribution beyond the layer limit",
                      "<Instrument><Sounds><Sound name=\"x\" autoDistribution=\"1\" autoVelLayers=\"128\"/></Sounds>"
                      "</Instrument>",
                      { "1632658422: <Sound> XML too many auto distribution layers:x" } }),
    [] (const auto& testParam) { return std::to_string (testParam.index); });

// Sound groups of a version 2.0 document.
INSTANTIATE_TEST_SUITE_P (
    SoundGroups, SetupMessages,
    ::testing::Values (
        MessageCase { "stray child of SoundGroups",
                      "<Instrument version=\"2.0\"><SoundGroups><Group/></SoundGroups></Instrument>",
                      { "1632658390: <SoundGroups> XML expected <SoundGroup>, got: Group" } },
        MessageCase { "group without name, variations or strokes",
                      "<Instrument version=\"2.0\"><SoundGroups><SoundGroup/></SoundGroups></Instrument>",
                      { "1632658430: SoundGroup has no name", "1632658392: <SoundGroup> XML expected <Variations>",
                        "1632658395: <SoundGroup> XML expected <Sounds>" } },
        MessageCase { "bad variations",
                      "<Instrument version=\"2.0\"><SoundGroups><SoundGroup name=\"g\"><Variations><Var/>"
                      "<Variation/></Variations><Strokes/></SoundGroup></SoundGroups></Instrument>",
                      { "1632658391: <Variations> XML expected <Variation>, got: Var", "1632658431: Variation has no name" } },
        MessageCase { "unknown sound and unknown variation in strokes",
                      "<Instrument version=\"2.0\">" + oneSound
                          + "<SoundGroups><SoundGroup name=\"g\"><Variations><Variation name=\"v\"/></Variations>"
                            "<Strokes><Stroke centerNote=\"36\"><Sound name=\"nope\" varRef=\"v\"/>"
                            "<Sound name=\"s\" varRef=\"w\"/></Stroke></Strokes></SoundGroup></SoundGroups></Instrument>",
                      { "1630272604: <Sound> with unknown namenope", "1630272562: <Sound> Unknown variation reference:w" } }),
    [] (const auto& testParam) { return std::to_string (testParam.index); });

// Patches.
const std::string v1Patch = "<Instrument>" + oneSound + "<Patches><Patch name=\"p\"><Setup/>";
// Closes a version 1.0 patch with an empty Sounds list; v1Patch opens it after oneSound with an
// empty Setup, so a case puts its patch elements between the two.
const std::string v1End = "<Sounds/></Patch></Patches></Instrument>";
// Opens a version 2.0 document with group "g" holding variation "v" and no strokes, then an
// unnamed patch with an empty Setup.
const std::string v2Patch = "<Instrument version=\"2.0\">" + oneSound
                            + "<SoundGroups><SoundGroup name=\"g\"><Variations><Variation name=\"v\"/></Variations>"
                              "<Strokes/></SoundGroup></SoundGroups><Patches><Patch><Setup/>";
// Closes the patch without any SoundGroups element of its own, which the "version 2.0 without
// SoundGroups" case relies on.
const std::string v2End = "</Patch></Patches></Instrument>";

INSTANTIATE_TEST_SUITE_P (
    Patches, SetupMessages,
    ::testing::Values (
        MessageCase { "stray child of Patches", "<Instrument><Patches><Program/></Patches></Instrument>", { "1632658396: <Patches> XML expected <Patch>, got: Program" } },
        MessageCase { "patch without Setup and Sounds", "<Instrument><Patches><Patch/></Patches></Instrument>", { "1632658147: <Patch> XML <Setup> element does not exist", "1632658407: <Patch> XML <Sounds> not available." } },
        MessageCase { "stray child of Layers", v1Patch + "<Layers><Lyr/></Layers>" + v1End, { "1632658397: <Layers> XML expected <Layer>, got: Lyr" } },
        MessageCase { "unknown modes, in reading order",
                      v1Patch + "<Legato mode=\"FAST\"/><Pitchwheel mode=\"Continuous\"/><Pressure mode=\"AFTER\"/>" + v1End,
                      { "1632658398: invalid Pressure Mode in setup:AFTER",
                        "1632658399: invalid PitchWheel Mode in setup:Continuous",
                        "1632658400: invalid Legato Mode in setup:FAST" } },
        MessageCase { "keyswitches", v1Patch + "<Keyswitches><Key/><Keyswitch type=\"TOGGLE\"/></Keyswitches>" + v1End, { "1632658402: <Keyswitches> XML <Keyswitch> expected, got:Key", "1632658401: Invalid Keyswitch Type: TOGGLE" } },
        MessageCase { "stray child of KeyGroups", v1Patch + "<KeyGroups><Group/></KeyGroups>" + v1End, { "1632658403: <KeyGroups> XML <KeyGroup> expected, got: Group" } },
        MessageCase { "version 1.0 sounds", v1Patch + "<Sounds><Snd/><Sound name=\"q\"/></Sounds></Patch></Patches></Instrument>", { "1632658406: <Sounds> XML <Sound> expected, got:Snd", "1632658405: <Sounds> XML: q has not been defined." } },
        MessageCase { "version 2.0 without SoundGroups", v2Patch + v2End, { "1632658411: <Patch> XML <SoundsGroups> not available." } },
        MessageCase { "version 2.0 references",
                      v2Patch + "<SoundGroups><Other/><SoundGroup name=\"g\"/><SoundGroup name=\"h\" variation=\"v\"/>"
                                "<SoundGroup name=\"g\" variation=\"w\"/><SoundGroup name=\"g\" variation=\"v\"/>"
                                "</SoundGroups>"
                          + v2End,
                      { "1632658410: <Patch><SoundGroup> has no name or variation",
                        "1632658409: <Patch><SoundGroup> refers to a non existing SoundGroup:h",
                        "1632658408: <Patch><SoundGroup> refers to a non existing Variation:w" } }),
    [] (const auto& testParam) { return std::to_string (testParam.index); });

//==============================================================================
TEST (SetupDocumentFile, FileLevelMessagesCarryNoCode)
{
    ErrorInfo missing;
    // A missing file gives null and a message with no code that names only setup.xml.
    EXPECT_EQ (PatchBankConfigurator::loadSetupDocument (juce::File ("/nonexistent/setup.xml"), missing), nullptr);
    EXPECT_EQ (messagesOf (missing), Messages { "setup.xml could not be loaded from file." });

    juce::TemporaryFile file (".xml");
    // A lower-case root element is accepted here, as element names are matched in any case when
    // reading.
    ASSERT_TRUE (file.getFile().replaceWithText ("<instrument version=\"2.0\"/>"));
    ErrorInfo fine;
    const auto root = PatchBankConfigurator::loadSetupDocument (file.getFile(), fine);
    ASSERT_NE (root, nullptr);
    EXPECT_FALSE (fine.error);
    EXPECT_EQ (root->getStringAttribute ("version"), "2.0");

    // A hundred thousand nested Infos elements, none closed.
    std::string deepText ("<Instrument>");
    for (int i = 0; i < 100000; ++i)
        deepText += "<Infos>";
    const juce::String deep (deepText);
    // Each text must give null and exactly the one "no Instrument tag" message, whatever is wrong:
    // an unclosed element, another root, empty text, deep nesting, entity declarations, processing
    // instructions, broken or out-of-range character references, or bare ampersands.
    const juce::String refused[] = {
        "<Instrument><Sounds></Instrument>", "<UI/>", "",
        deep,  // would exhaust the parser's stack
        "<!DOCTYPE i [<!ENTITY a \"x\"><!ENTITY b \"&a;&a;\">]><Instrument version=\"&b;\"/>",
        "<Instrument><Infos> <?pi?>text</Infos></Instrument>",  // the parser would never return
        "<Instrument><Sounds><Sound name=\"a\"<?pi?>\n/></Sounds></Instrument>",
        "<Instrument>&#x",  // the parser would read past the end of the text
        "<Instrument name=\"&#x110000;\"/>", "<Instrument name=\"&#0;\"/>", "<Instrument>&#x41</Instrument>",
        "<Instrument>a & b</Instrument>", "<Instrument>&<a x=\"1\">;</Instrument>",  // unknown text parsed as markup
    };
    for (auto& text : refused)
    {
        ErrorInfo errors;
        EXPECT_EQ (PatchBankConfigurator::parseSetupDocument (text, errors), nullptr) << text.substring (0, 80);
        EXPECT_EQ (messagesOf (errors), Messages { "setup.xml has no Instrument tag." });
    }
    ErrorInfo nested;
    // A declaration, comments holding markup-like text, CDATA, an attribute value containing "/>"
    // and &amp;, and numeric and named character references all still parse without error.
    EXPECT_NE (PatchBankConfigurator::parseSetupDocument (
                   "<?xml version=\"1.0\"?><!-- <a><a> --><Instrument><Infos><Licence><Line><![CDATA[<b><b>]]>"
                   "<b a=\"/>&amp;\">x&#x41;&#66;&lt;</b></Line></Licence></Infos><Sounds/></Instrument><!-- a & b -->",
                   nested),
               nullptr);
    EXPECT_FALSE (nested.error);

    ErrorInfo none;
    PatchBank bank;
    // A null root reports one coded message and sets nothing in the bank.
    PatchBankConfigurator::readPatchBank (nullptr, bank, none);
    EXPECT_EQ (messagesOf (none), Messages { "1632660714: No Setup configuration available in bin." });
}

TEST (SetupDocument, GeneralReadingRules)
{
    // Element names in any case, attribute names exact, atoi integers, first "Setup" wins.
    const auto result = readDocument (R"(<INSTRUMENT><sounds><SOUND name="s" Name="t"/></sounds>
        <Patches><patch name="p"><setup numVoices=" +12abc" NumVoices="3" veloSens="0.5x"/><Setup numVoices="2"/>
        <Sounds/></patch></Patches></INSTRUMENT>)");
    // Traced: numVoices " +12abc" reads as 12, as atoi skips leading space, takes the sign and
    // stops at the letters; NumVoices="3" is a different attribute name and is ignored, as is the
    // second Setup with 2; "0.5x" reads as 0.5; Name="t" is ignored, so the sound is stored under
    // "s"; no version attribute gives "1.0".
    EXPECT_TRUE (messagesOf (result.errors).empty());
    ASSERT_EQ (result.bank.sounds.count ("s"), 1u);
    ASSERT_EQ (result.bank.patches.size(), 1u);
    EXPECT_EQ (result.bank.patches[0].numVoices, 12);
    EXPECT_FLOAT_EQ (result.bank.patches[0].veloSens, 0.5f);
    EXPECT_EQ (result.bank.version, "1.0");
}

TEST (SetupDocument, TextThatIsNotUtf8IsReadAsWindows1252)
{
    // A licence line written in a single-byte code page; such bytes must never reach the XML parser
    // as UTF-8, which steps over multi-byte sequences without looking for the end of the text.
    const char bytes[] = "<Instrument><Infos><Licence><Line>caf\xe9</Line></Licence></Infos></Instrument>";
    ErrorInfo errors;
    // The byte after "caf" is not valid UTF-8 on its own.
    auto root = PatchBankConfigurator::parseSetupDocument (juce::String::fromUTF8 (bytes, (int) sizeof (bytes) - 1), errors);
    ASSERT_NE (root, nullptr);
    PatchBank bank;
    PatchBankConfigurator::readPatchBank (root.get(), bank, errors);
    EXPECT_FALSE (errors.error);
    // The expected text holds the same character re-encoded as UTF-8, followed by the newline that
    // ends every licence line.
    EXPECT_EQ (bank.licenceText, "caf\xc3\xa9\n");
}

TEST (SetupDocument, DuplicateSoundKeepsFirstDefinitionSilently)
{
    const auto result = readDocument (R"(<Instrument><Sounds><Sound name="a"><SoundElement sample="first"/></Sound>
        <Sound name="a"><SoundElement sample="second"/></Sound></Sounds></Instrument>)");
    // The second definition of "a" is dropped with no message and no error flag.
    EXPECT_FALSE (result.errors.error);
    ASSERT_EQ (result.bank.sounds.size(), 1u);
    EXPECT_EQ (sampleNames (result.bank.sounds.at ("a").velocityLayers.at (0)), std::vector<std::string> { "first" });
}

TEST (SetupDocument, SoundElementsWithSamplesAndLoops)
{
    const auto result = readDocument (R"(<Instrument><Sounds><Sound name="a" xFade="yes">
        <SoundElement velocityRangeFrom="0.25" velocityRangeTo="0.75" xFadeVelocityTo="0.9" gainDb="-3"
                      roundRobinType="RANDOM" sample="one">
          <Sample name="two" loopMode="1" loopStart="100" loopEnd="200"/><Sample name=""/><Other name="x"/>
        </SoundElement></Sound></Sounds></Instrument>)");
    // The element's own sample attribute comes first, then each Sample child; the Sample with an
    // empty name and the non-Sample child add nothing.
    ASSERT_FALSE (result.errors.error);
    const auto& sound = result.bank.sounds.at ("a");
    EXPECT_TRUE (sound.xFade);
    ASSERT_EQ (sound.velocityLayers.size(), 1u);
    const auto& layer = sound.velocityLayers[0];
    EXPECT_EQ (sampleNames (layer), (std::vector<std::string> { "one", "two" }));
    // loopMode "1" reads as forward, RANDOM gives round robin type 2, and xFade="yes" reads as
    // true.
    EXPECT_EQ (layer.samples[1].loopMode, SampleLoopDefinition::forward);
    EXPECT_EQ (layer.samples[1].loopStart, 100);
    EXPECT_EQ (layer.samples[1].loopEnd, 200);
    EXPECT_FLOAT_EQ (layer.velocityFrom, 0.25f);
    EXPECT_FLOAT_EQ (layer.velocityTo, 0.75f);
    EXPECT_FLOAT_EQ (layer.xFadeVelocityTo, 0.9f);
    EXPECT_FLOAT_EQ (layer.gainDb, -3.0f);
    EXPECT_EQ (layer.roundRobinType, 2);
}

//==============================================================================
struct LayerExpectation
{
    // Expected lower and upper velocity bounds, cross-fade bound and sample names, in order, of
    // one generated layer.
    double from, to, xFadeTo;
    std::vector<std::string> samples;
};

// One auto distribution case: a label, extra attributes for the Sound element, the round robin
// type every layer must have, and the expected layers.
struct AutoCase
{
    const char* label;
    std::string attributes;
    int roundRobinType;
    std::vector<LayerExpectation> layers;
};

// Lets gtest print a failing case by its label.
void PrintTo (const AutoCase& c, std::ostream* os) { *os << c.label; }

class AutoDistribution : public ::testing::TestWithParam<AutoCase>
{
};

TEST_P (AutoDistribution, GeneratesLayersAndSampleNames)
{
    // The written element names sample "ignored"; no expected list contains it, so the generated
    // layers replace the written one.
    const auto result = readDocument ("<Instrument><Sounds><Sound name=\"S\" autoDistribution=\"true\" "
                                      + GetParam().attributes + "><SoundElement sample=\"ignored\"/></Sound>"
                                                                "</Sounds></Instrument>");
    ASSERT_FALSE (result.errors.error) << result.errors.messages.joinIntoString ("\n");
    const auto& layers = result.bank.sounds.at ("S").velocityLayers;
    ASSERT_EQ (layers.size(), GetParam().layers.size());
    for (size_t i = 0; i < layers.size(); ++i)
    {
        const auto& expected = GetParam().layers[i];
        EXPECT_NEAR (layers[i].velocityFrom, expected.from, 1e-6) << "layer " << i;
        EXPECT_NEAR (layers[i].velocityTo, expected.to, 1e-6) << "layer " << i;
        EXPECT_NEAR (layers[i].xFadeVelocityTo, expected.xFadeTo, 1e-6) << "layer " << i;
        EXPECT_EQ (sampleNames (layers[i]), expected.samples) << "layer " << i;
        EXPECT_EQ (layers[i].roundRobinType, GetParam().roundRobinType);
    }
}

// 32/127 rounded through float, so the expected bounds carry the same rounding as the stored
// values; w32 is half of what lies above it.
const double o32 = double (float (32 / 127.0));
const double w32 = (1.0 - o32) / 2;

// "two layers of three" numbers S-01..S-06 across both layers with two digits and the sound's
// name; a custom velocity list whose token count differs from the layer count is ignored; custom
// lower bounds may be quoted and spaced, and each layer's cross-fade bound is the next layer's
// lower bound (1.0 for the last); start 9 step 2 gives B_09, B_11, B_13.
INSTANTIATE_TEST_SUITE_P (
    Sounds, AutoDistribution,
    ::testing::Values (
        AutoCase { "two layers of three", "autoVelLayers=\"2\" autoRRLayers=\"3\"", 1, { { 0.0, 0.5, 1.0, { "S-01", "S-02", "S-03" } }, { 0.5, 1.0, 1.0, { "S-04", "S-05", "S-06" } } } },
        AutoCase { "offset 32 enters twice", "autoVelLayers=\"2\" autoVeloOffset=\"32\"", 0, { { 0.0, w32 + 2 * o32, 1.0, { "S-01" } }, { w32 + 2 * o32, 2 * w32 + 2 * o32, 1.0, { "S-02" } } } },
        AutoCase { "three custom tokens for two layers are ignored",
                   "autoVelLayers=\"2\" customVelocities=\"0 40 80\" autoRoundRobinType=\"RANDOM\"",
                   2,
                   { { 0.0, 0.5, 1.0, { "S-01" } }, { 0.5, 1.0, 1.0, { "S-02" } } } },
        AutoCase { "custom lower bounds, one quoted",
                   "autoVelLayers=\"3\" customVelocities='0  \"32\" 96'",
                   0,
                   { { 0.0, 32 / 127.0, 96 / 127.0, { "S-01" } },
                     { 32 / 127.0, 96 / 127.0, 1.0, { "S-02" } },
                     { 96 / 127.0, 1.0, 1.0, { "S-03" } } } },
        AutoCase { "start 9 step 2 with underscore and base name",
                   "autoVelLayers=\"1\" autoRRLayers=\"3\" autoStartNdx=\"9\" autoIncrement=\"2\" autoSeparator=\"_\" "
                   "autoBaseSample=\"B\" autoRoundRobinType=\"OFF\"",
                   1,
                   { { 0.0, 1.0, 1.0, { "B_09", "B_11", "B_13" } } } }),
    [] (const auto& testParam) { return std::to_string (testParam.index); });

TEST (SetupDocument, VelocityLayersWithoutAutoDistributionSplitEvenlyByChildPosition)
{
    // The split counts every child, so a stray element takes a slot; the written bounds are replaced.
    const auto result = readDocument (R"(<Instrument><Sounds><Sound name="a" autoVelLayers="4">
        <SoundElement velocityRangeFrom="0.9"/><Stray/><SoundElement/></Sound>
        <Sound autoDistribution="1" autoBaseSample=""><SoundElement velocityRangeTo="0.7"/></Sound>
        </Sounds></Instrument>)");
    // Traced: autoVelLayers="4" makes slots 0.25 wide and the second SoundElement is child 2, so
    // it spans 0.5..0.75; each cross-fade bound is one slot above the upper bound (0.5, then 1.0),
    // and the written 0.9 is discarded.
    EXPECT_EQ (messagesOf (result.errors), Messages { "1632658421: <Sound> XML expected <SoundElement>, got:Stray" });
    const auto& layers = result.bank.sounds.at ("a").velocityLayers;
    ASSERT_EQ (layers.size(), 2u);
    EXPECT_FLOAT_EQ (layers[0].velocityFrom, 0.0f);
    EXPECT_FLOAT_EQ (layers[0].velocityTo, 0.25f);
    EXPECT_FLOAT_EQ (layers[0].xFadeVelocityTo, 0.5f);
    EXPECT_FLOAT_EQ (layers[1].velocityFrom, 0.5f);
    EXPECT_FLOAT_EQ (layers[1].velocityTo, 0.75f);
    EXPECT_FLOAT_EQ (layers[1].xFadeVelocityTo, 1.0f);

    // No name and no base: nothing to generate, the written layer is read as it stands.
    ASSERT_EQ (result.bank.sounds.at ("").velocityLayers.size(), 1u);
    EXPECT_FLOAT_EQ (result.bank.sounds.at ("").velocityLayers[0].velocityTo, 0.7f);
}

//==============================================================================
TEST (SetupDocument, StrokesPlaceSoundCopiesIntoVariationsAndStopAtAStrayElement)
{
    const auto result = readDocument ("<Instrument version=\"2.0\">" + oneSound + R"(<SoundGroups><SoundGroup name="g">
        <Variations><Variation name="v"/><Variation name="w"/></Variations>
        <Strokes>
          <Stroke centerNote="36" noteRangeTo="38"><Sound name="s" varRef="w" gainDb="-6" tuneSt="2" layer="1"/>
            <Other/><Sound name="s" varRef="v"/></Stroke>
          <Stray/>
          <Stroke centerNote="40"><Sound name="s" varRef="v"/></Stroke>
        </Strokes></SoundGroup></SoundGroups></Instrument>)");
    // Neither <Other/> inside a stroke nor <Stray/> between strokes produces a message.
    ASSERT_FALSE (result.errors.error) << result.errors.messages.joinIntoString ("\n");
    ASSERT_EQ (result.bank.soundGroups.size(), 1u);
    const auto& group = result.bank.soundGroups[0];
    ASSERT_EQ (group.variations.size(), 2u);
    // Variation "v" stays empty although two Sound entries name it: the one after <Other/> and the
    // whole stroke after <Stray/> are never read.
    EXPECT_TRUE (group.variations[0].sounds.empty());
    ASSERT_EQ (group.variations[1].sounds.size(), 1u);
    const auto& use = group.variations[1].sounds[0];
    EXPECT_EQ (use.centerNote, 36);
    // Without noteRangeFrom the range starts at the centre note.
    EXPECT_EQ (use.noteRangeFrom, 36);
    EXPECT_EQ (use.noteRangeTo, 38);
    EXPECT_FLOAT_EQ (use.gainDb, -6.0f);
    EXPECT_EQ (use.tuneSt, 2);
    EXPECT_EQ (use.layer, 1);
    // Sounds placed by strokes are one-shot.
    EXPECT_TRUE (use.oneShot);
    EXPECT_EQ (use.velocityLayers.size(), 1u);
}

//==============================================================================
TEST (PatchDefinitions, SettingsClampsAndDefaultsOfPresentElements)
{
    const auto result = readDocument (v1Patch + R"(<Dfd dfd="1" preloadFrames="100" loadFrames="2000" loadAtFramesLeft="10"/>
        <Pitchwheel/><Pressure mode="PRESSUREABS"/><Legato mode="SIMPLE_HAMMERPULL" attackTime="0.2"/>
        <Layers><Layer nr="3" gainDb="-3"/><Layer nr="4" gainDb="-9"/><Layer nr="-1" gainDb="-9"/></Layers>
        <AHDSREnvelope attackTime="0.01" sustainDb="-6"/>)"
                                      + v1End);
    // Pitchwheel without a mode reports an invalid mode with empty text; the mode stays 0 and the
    // range keeps 12.
    EXPECT_EQ (messagesOf (result.errors), Messages { "1632658399: invalid PitchWheel Mode in setup:" });
    const auto& patch = result.bank.patches.at (0);
    EXPECT_TRUE (patch.dfd);
    // preloadFrames 100 is raised to 1024 and loadAtFramesLeft 10 to 512, while loadFrames 2000 is
    // kept.
    EXPECT_EQ (patch.preloadFrames, 1024);
    EXPECT_EQ (patch.loadFrames, 2000);
    EXPECT_EQ (patch.loadAtFramesLeft, 512);
    EXPECT_EQ (patch.pitchwheelMode, 0);
    EXPECT_EQ (patch.pitchwheelRangeSt, 12);
    EXPECT_EQ (patch.pressureMode, 1);
    // PRESSUREABS gives mode 1; the controller reads 0 here although a constructed patch holds 1.
    EXPECT_EQ (patch.pressureController, 0);
    EXPECT_EQ (patch.legatoMode, 2);
    EXPECT_FLOAT_EQ (patch.legatoAttackTime, 0.2f);
    // Layer numbers index from 0, so nr 3 sets the fourth gain; nr 4 and -1 fall outside the four
    // slots and change nothing.
    EXPECT_EQ (patch.layerGainsDb, (std::vector<float> { 0.0f, 0.0f, 0.0f, -3.0f }));
    EXPECT_FLOAT_EQ (patch.envelope.attackTime, 0.01f);
    EXPECT_FLOAT_EQ (patch.envelope.sustainDb, -6.0f);
    // An empty "Setup" gives the element defaults, not the constructed values.
    EXPECT_EQ (patch.numVoices, 8);
    EXPECT_FLOAT_EQ (patch.veloSens, 0.75f);
    EXPECT_EQ (patch.rangeFromKey, 0);
    EXPECT_EQ (patch.rangeToKey, 127);
}

TEST (PatchDefinitions, DisplacementShiftsKeyListsButNotKeyswitchKeys)
{
    const auto result = readDocument ("<Instrument>" + oneSound + R"(<Patches>
        <Patch name="p" displaceSemiTones="12" rangeFromKey="24" rangeToKey="96"><Setup/>
        <Keyswitches rangeFromKey="12" rangeToKey="20">
          <Keyswitch name="Open" key="24" parameter="1" permanent="true"/><Keyswitch type="HAMMERPULL" name="hp"/>
        </Keyswitches>
        <KeyGroups><KeyGroup rangeFromKey="-1" midiNotes="36,38, 42,"/><KeyGroup rangeFromKey="40" rangeToKey="50"/>
          <KeyGroup/></KeyGroups>
        <Sounds><Sound name="s" centerNote="48" noteRangeFrom="40"/><Sound name="s"/></Sounds></Patch></Patches></Instrument>)");
    ASSERT_FALSE (result.errors.error) << result.errors.messages.joinIntoString ("\n");
    const auto& patch = result.bank.patches.at (0);
    // Displacement 12 shifts the patch range 24..96 to 36..108 and the keyswitch range 12..20 to
    // 24..32, while the keyswitch key 24 stays 24.
    EXPECT_EQ (patch.rangeFromKey, 36);
    EXPECT_EQ (patch.rangeToKey, 108);
    EXPECT_EQ (patch.keyswitchRangeFrom, 24);
    EXPECT_EQ (patch.keyswitchRangeTo, 32);
    ASSERT_EQ (patch.keyswitches.size(), 2u);
    EXPECT_EQ (patch.keyswitches[0].key, 24);
    EXPECT_EQ (patch.keyswitches[0].type, 0);
    EXPECT_TRUE (patch.keyswitches[0].permanent);
    // A keyswitch without a type reads as 0 and HAMMERPULL as 2.
    EXPECT_EQ (patch.keyswitches[1].type, 2);
    // Only "Open" is listed, not "hp".
    EXPECT_EQ (patch.soundSetNames, juce::StringArray { "Open" });

    ASSERT_EQ (patch.keyGroups.size(), 3u);
    EXPECT_TRUE (patch.keyGroups[0].useMidiNotes);
    // "36,38, 42," gives three notes, the space and trailing comma tolerated, each shifted by 12;
    // the group's rangeFromKey of -1 stays unshifted.
    EXPECT_EQ (patch.keyGroups[0].midiNotes, (std::vector<int32_t> { 48, 50, 54 }));
    EXPECT_EQ (patch.keyGroups[0].rangeFromKey, -1);
    EXPECT_FALSE (patch.keyGroups[1].useMidiNotes);
    // A ranged group is shifted at both ends: 40..50 becomes 52..62.
    EXPECT_EQ (patch.keyGroups[1].rangeFromKey, 52);
    EXPECT_EQ (patch.keyGroups[1].rangeToKey, 62);
    // A KeyGroup with no attributes counts as a key list, and an empty one.
    EXPECT_TRUE (patch.keyGroups[2].useMidiNotes);
    EXPECT_TRUE (patch.keyGroups[2].midiNotes.empty());

    // A version 1.0 patch places its sounds in the first variation of the group it builds.
    const auto& sounds = result.bank.soundGroups.at (0).variations.at (0).sounds;
    ASSERT_EQ (sounds.size(), 2u);
    // centerNote 48 becomes 60 and noteRangeFrom 40 becomes 52; the missing noteRangeTo ends at
    // the shifted centre, 60.
    EXPECT_EQ (std::vector<int> ({ sounds[0].centerNote, sounds[0].noteRangeFrom, sounds[0].noteRangeTo }),
               std::vector<int> ({ 60, 52, 60 }));
    // Defaults of -1 are shifted too.
    EXPECT_EQ (std::vector<int> ({ sounds[1].centerNote, sounds[1].noteRangeFrom, sounds[1].noteRangeTo }),
               std::vector<int> ({ 11, 11, 11 }));
    // Unlike sounds placed by strokes, these are not one-shot.
    EXPECT_FALSE (sounds[1].oneShot);
}

TEST (PatchDefinitions, Version1PatchesBuildOneSoundGroupEach)
{
    const auto result = readDocument ("<Instrument>" + oneSound + R"(<Patches>
        <Patch><Setup/><Sounds><Sound name="s"/></Sounds></Patch>
        <Patch name="twin"><Setup/><Sounds/></Patch><Patch name="twin"><Setup/><Sounds><Sound name="s"/></Sounds></Patch>
        </Patches></Instrument>)");
    ASSERT_FALSE (result.errors.error);
    const auto& groups = result.bank.soundGroups;
    ASSERT_EQ (groups.size(), 3u);
    // A patch without a name builds a group and variation both called "NoName".
    EXPECT_EQ (groups[0].name, "NoName");
    ASSERT_EQ (groups[0].variations.size(), 1u);
    EXPECT_EQ (groups[0].variations[0].name, "NoName");
    EXPECT_EQ (groups[1].name, "twin");
    // Each patch builds its own group even when two share a name.
    EXPECT_EQ (groups[2].name, "twin");
    EXPECT_TRUE (groups[1].variations[0].sounds.empty());
    ASSERT_EQ (result.bank.patches.at (0).soundGroupRefs.size(), 1u);
    EXPECT_EQ (result.bank.patches[0].soundGroupRefs[0].groupName, "NoName");
    EXPECT_EQ (result.bank.patches[0].soundGroupRefs[0].loadVariationName, "NoName");
    // Lookup by the shared name returns the first of the two groups.
    EXPECT_EQ (result.bank.findSoundGroup ("twin"), &groups[1]);
}

TEST (PatchDefinitions, Version2PatchesReferToVariations)
{
    const auto result = readDocument (v2Patch + R"(<SoundGroups><SoundGroup name="g" variation="v"/></SoundGroups>)" + v2End);
    ASSERT_FALSE (result.errors.error);
    const auto& refs = result.bank.patches.at (0).soundGroupRefs;
    ASSERT_EQ (refs.size(), 1u);
    EXPECT_EQ (refs[0].groupName, "g");
    EXPECT_EQ (refs[0].variationName, "v");
    // The patch only refers to g/v; the bank keeps just the group defined in SoundGroups.
    EXPECT_EQ (result.bank.soundGroups.size(), 1u);  // no group of its own
}

TEST (PatchDefinitions, AbsurdCountsAreBounded)
{
    // Cutting eight characters drops v1Patch's trailing "<Setup/>", so the case writes its own
    // Setup ahead of the other elements.
    const auto result = readDocument (v1Patch.substr (0, v1Patch.size() - 8)
                                      + R"(<Setup/><Dfd numBuffers="2147483647" loadFrames="99999999999"
                                         preloadFrames="-5"/><KeyGroups><KeyGroup midiNotes="2147483647"/></KeyGroups>)"
                                      + v1End);
    const auto& patch = result.bank.patches.at (0);
    // A count far beyond the limit is held at maxStreamBuffers rather than reported.
    EXPECT_EQ (patch.numBuffers, PatchBankConfigurator::maxStreamBuffers);
    // A value beyond int range is held at maxStreamFrames.
    EXPECT_EQ (patch.loadFrames, PatchBankConfigurator::maxStreamFrames);
    // A negative preload is raised to the same 1024 as a small positive one.
    EXPECT_EQ (patch.preloadFrames, 1024);
    // Key list entries are not bounded; the largest int is kept as written.
    EXPECT_EQ (patch.keyGroups.at (0).midiNotes, std::vector<int32_t> { 2147483647 });
}

// Up to the limit a setup gets the voices it asks for; above it the setup is refused with a message
// instead of playing with fewer voices than it says.
TEST (PatchDefinitions, VoiceCountsUpToTheLimitAreKeptAndLargerOnesReported)
{
    const auto setupWith = [] (int voices) {
        // Builds a version 1.0 patch whose only Setup asks for the given voice count.
        return readDocument (v1Patch.substr (0, v1Patch.size() - 8) + "<Setup numVoices=\"" + std::to_string (voices) + "\"/>" + v1End);
    };

    const auto atLimit = setupWith (4096);
    EXPECT_FALSE (atLimit.errors.error) << atLimit.errors.messages.joinIntoString ("\n");
    EXPECT_EQ (atLimit.bank.patches.at (0).numVoices, 4096);

    const auto above = setupWith (99999999);
    // Above 4096 the read gives exactly one coded message naming the limit and the value asked
    // for.
    EXPECT_EQ (above.errors.messages, juce::StringArray { "1632658412: <Setup> numVoices is above the engine's limit of 4096: 99999999" });
}

TEST (SetupDocument, LicenceLinesOnlyWhenLicenceComesFirst)
{
    const auto result = readDocument (R"(<Instrument><Infos><Licence><Line>First <b>bold</b></Line><Note>x</Note>
        <Line>Second</Line></Licence></Infos><Infos><About/><Licence><Line>never</Line></Licence></Infos></Instrument>)");
    EXPECT_FALSE (result.errors.error);
    // Text of nested markup is kept without its tags, each Line ends with a newline and the Note
    // is skipped; the second Infos, whose first child is About, adds nothing.
    EXPECT_EQ (result.bank.licenceText, "First bold\nSecond\n");
}
}  // namespace

// Every gain of a document reaches the engine multiplied together; out-of-range values (about 771 dB
// overflowed the float product into infinities and NaNs) are held to the range the engine can carry, and
// a centre key far outside the keyboard (which overflowed the voice's pitch arithmetic) to a key range.
TEST (PatchDefinitions, GainsAndCentreKeysAreBoundedAtReading)
{
    using Reader = PatchBankConfigurator;
    struct Case
    {
        std::string gain;
        float gainDb;
        std::string centre;
        int32_t centerNote;
    };
    // 771 dB and -1e30 are held at the gain bounds; "1e999" lies beyond double range and still
    // lands on the maximum; both int extremes and 300 are held at the centre key bounds; -6 dB and
    // -1 pass unchanged.
    const Case cases[] = { { "771", Reader::maxGainDb, "2147483647", Reader::maxCenterNote },
                           { "-1e30", Reader::minGainDb, "-2147483648", Reader::minCenterNote },
                           { "1e999", Reader::maxGainDb, "300", Reader::maxCenterNote },
                           { "-6", -6.0f, "-1", -1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gain + " dB, centre " + c.centre);
        const auto gain = "gainDb=\"" + c.gain + "\"";
        // The same gain goes on the defined Sound, its SoundElement, the Setup, a Layer, a
        // KeyGroup and the patch's Sound, so every place gains are read is checked.
        const auto result = readDocument ("<Instrument><Sounds><Sound name=\"s\" " + gain + "><SoundElement sample=\"s1\" "
                                          + gain + "/></Sound></Sounds><Patches><Patch name=\"p\"><Setup " + gain
                                          + "/><Layers><Layer nr=\"0\" " + gain + "/></Layers><KeyGroups><KeyGroup "
                                          + gain + "/></KeyGroups><Sounds><Sound name=\"s\" centerNote=\"" + c.centre
                                          + "\" " + gain + "/></Sounds></Patch></Patches></Instrument>");
        ASSERT_FALSE (result.errors.error) << result.errors.messages.joinIntoString ("\n");
        const auto& patch = result.bank.patches.at (0);
        // A version 1.0 patch places its one sound in the first variation of the group it builds.
        const auto& sound = result.bank.soundGroups.at (0).variations.at (0).sounds.at (0);
        EXPECT_EQ (patch.gainDb, c.gainDb);
        EXPECT_EQ (patch.layerGainsDb.at (0), c.gainDb);
        EXPECT_EQ (patch.keyGroups.at (0).gainDb, c.gainDb);
        EXPECT_EQ (sound.gainDb, c.gainDb);
        EXPECT_EQ (sound.velocityLayers.at (0).gainDb, c.gainDb);
        EXPECT_EQ (sound.centerNote, c.centerNote);
    }
}

// quorvane-bin import run as a program: songs become pattern files, what it makes passes
// "quorvane-bin check", a dry run writes nothing, and every failure leaves the library untouched.

#include "ImportFixtures.h"
#include "bins/BinFixtures.h"
#include "bins/SampleBin.h"
#include "patterns/PatternDefinition.h"

using namespace importfixtures;
using binfixtures::runQuorvaneBin;

namespace
{
// Kick (id 0, key 36) and snare (id 1, key 37), each one sample.
juce::File writeTwoPieceKit (const juce::File& folder)
{
    // 200 Hz for the kick and 500 Hz for the snare. Neither instrument has a MIDI note, so they
    // take keys 36 and 37 in kit order.
    writeSine (folder.getChildFile ("kick.wav"), 200.0);
    writeSine (folder.getChildFile ("snare.wav"), 500.0);
    // The snare's randomPitchFactor gives the dry run exactly one dropped feature to report.
    folder.getChildFile ("drumkit.xml").replaceWithText ("<drumkit_info><name>Two Piece</name><instrumentList>"
                                                         "<instrument><id>0</id><name>Kick</name><layer><filename>kick.wav</filename></layer></instrument>"
                                                         "<instrument><id>1</id><name>Snare</name><randomPitchFactor>0.1</randomPitchFactor>"
                                                         "<layer><filename>snare.wav</filename></layer></instrument>"
                                                         "</instrumentList></drumkit_info>");
    return folder;
}

// The position is in song ticks and the velocity a fraction from 0 to 1. The instrument is the
// song's own id, not the kit's.
juce::String note (int position, int instrument, double velocity)
{
    return "<note><position>" + juce::String (position) + "</position><velocity>" + juce::String (velocity)
           + "</velocity><length>-1</length><instrument>" + juce::String (instrument) + "</instrument></note>";
}

// The song numbers its instruments the other way round from the kit: notes find their kit key by the
// instrument's name. "Beat" is on sixteenths; "Fill" needs thirty-seconds.
juce::File writeSong (const juce::File& file)
{
    // At resolution 48 ticks per quarter, size 192 is one 4/4 bar. On a sixteenth grid, 12 ticks
    // make one step, so Beat's kicks at 0 and 96 land on steps 0 and 8 and its snares at 48 and
    // 144 on steps 4 and 12. Fill's snare at tick 6 falls between sixteenths, which forces a
    // 6-tick thirty-second grid.
    file.replaceWithText ("<song><name>Groove</name><resolution>48</resolution><instrumentList>"
                          "<instrument><id>0</id><name>Snare</name></instrument>"
                          "<instrument><id>1</id><name>Kick</name></instrument></instrumentList><patternList>"
                          "<pattern><name>Beat</name><size>192</size><noteList>"
                          + note (0, 1, 1.0) + note (96, 1, 1.0) + note (48, 0, 0.5) + note (144, 0, 0.5)
                          + "</noteList></pattern><pattern><name>Fill</name><size>192</size><noteList>"
                          + note (6, 0, 1.0) + note (180, 0, 1.0)
                          + "</noteList></pattern></patternList><patternSequence>"
                            "<group><patternID>Beat</patternID></group>"
                            "<group><patternID>Beat</patternID><patternID>Fill</patternID></group>"
                            "<group><patternID>Beat</patternID></group></patternSequence></song>");
    return file;
}

juce::StringArray linesOf (const binfixtures::ToolRun& run)
{
    juce::StringArray lines;
    // trimEnd drops the trailing newline, so the last line is not an empty entry.
    lines.addLines (run.output.trimEnd());
    return lines;
}

class ImportCommand : public ::testing::Test
{
protected:
    // Puts the subcommand in front of the arguments, so each test passes only what follows
    // "import".
    binfixtures::ToolRun import (juce::StringArray arguments)
    {
        arguments.insert (0, "import");
        return runQuorvaneBin (arguments);
    }

    // sources receives the written inputs and library is the output root. Both are made new for
    // every test.
    quorvane::test::TemporaryFolder sources, library;
};

TEST_F (ImportCommand, SongGroupsBecomePartsOnTheNeededGrid)
{
    const auto kit = writeTwoPieceKit (sources.child ("kit"));
    const auto song = writeSong (sources.child ("groove.h2song"));
    // The positional arguments are the source and then the library, followed by the song given to
    // --patterns.
    const auto run = import ({ kit.getFullPathName(), library.get().getFullPathName(), "--patterns", song.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    PatternsDefinition patterns;
    // An unpacked import writes a folder named "BIN_" plus the kit's name, with a pattern file
    // named after the kit inside it.
    patterns.filePath = library.child ("BIN_Two Piece/Two Piece.ptn").getFullPathName();
    ErrorInfo errors;
    patterns.readFile (errors);
    ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("\n");
    // The song becomes one genre that carries the song's name.
    ASSERT_EQ (patterns.genres.size(), 1u);
    EXPECT_EQ (patterns.genres[0].name, "Groove");
    const auto& parts = patterns.genres[0].styles.at (0).parts;
    // Sequence groups with the same patterns produce one part, so three groups give two parts.
    ASSERT_EQ (parts.size(), 2u) << "the third group repeats the first";
    EXPECT_EQ (parts[0].name, "Beat");
    // A group that plays several patterns at once becomes one part whose name joins the pattern
    // names with " + ".
    EXPECT_EQ (parts[1].name, "Beat + Fill");

    // Steps that sound in a track: (step, note, MIDI velocity).
    auto sounding = [] (const PatternTrackDefinition& track) {
        std::vector<std::tuple<int, int, int>> steps;
        for (int i = 0; i < (int) track.beatList.size(); ++i)
            if (track.beatList[(size_t) i].note > 0)
                steps.emplace_back (i, track.beatList[(size_t) i].note, (int) std::lround (track.beatList[(size_t) i].velocity * 127));
        return steps;
    };
    const auto& beat = parts[0].variants.at (0);
    // With Beat alone, a sixteenth grid is enough: 192 / 12 = 16 steps.
    EXPECT_EQ (beat.beats, 16);
    ASSERT_EQ (beat.tracks.size(), 2u);
    using Steps = std::vector<std::tuple<int, int, int>>;
    // Track 0 holds the kick's key 36 even though the song numbers the kick as instrument 1. This
    // shows the mapping goes by instrument name.
    EXPECT_EQ (sounding (beat.tracks[0]), (Steps { { 0, 36, 127 }, { 8, 36, 127 } }));
    EXPECT_EQ (sounding (beat.tracks[1]), (Steps { { 4, 37, 64 }, { 12, 37, 64 } }));
    const auto& fill = parts[1].variants.at (0);
    EXPECT_EQ (fill.beats, 32);
    // On the 6-tick grid, Fill's snares at ticks 6 and 180 become steps 1 and 30, and Beat's
    // snares at ticks 48 and 144 move to steps 8 and 24.
    EXPECT_EQ (sounding (fill.tracks.at (1)), (Steps { { 1, 37, 127 }, { 8, 37, 64 }, { 24, 37, 64 }, { 30, 37, 127 } }));
}

TEST_F (ImportCommand, BothFormsPassTheCheckAndADryRunWritesNothing)
{
    const auto kit = writeTwoPieceKit (sources.child ("kit")).getFullPathName();
    const auto song = writeSong (sources.child ("groove.h2song")).getFullPathName();
    const auto out = library.child ("library");

    // The output folder does not exist yet, so any file or folder the dry run made would show up.
    const auto dryRun = import ({ kit, out.getFullPathName(), "--dry-run" });
    EXPECT_EQ (dryRun.exitCode, 0);
    EXPECT_TRUE (linesOf (dryRun).contains ("dropped: random pitch (randomPitchFactor) (1)")) << dryRun.output;
    EXPECT_FALSE (out.exists());

    // The empty form adds no argument and produces a bin folder, while --packed produces a single
    // .bin file. Both share one output folder across the loop.
    for (auto* form : { "", "--packed" })
    {
        SCOPED_TRACE (form);
        // --name replaces the kit's own name, so both forms are named Kit.
        juce::StringArray arguments { kit, out.getFullPathName(), "--patterns", song, "--name", "Kit" };
        if (*form != 0)
            arguments.add (form);
        const auto run = import (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto bin = out.getChildFile (*form != 0 ? "Kit.bin" : "BIN_Kit");
        const auto check = runQuorvaneBin ({ "check", bin.getFullPathName() });
        EXPECT_EQ (check.exitCode, 0) << check.output;
        // The check reports two sounds for kick and snare, and "patterns read" because --patterns
        // was given.
        EXPECT_EQ (linesOf (check), juce::StringArray ("1 patches, 2 sounds, 1 sound groups, 1 layouts, patterns read"));
    }
    // Hidden files are skipped here and included on the next line. Equal counts of 3 mean no
    // hidden staging entry was left behind.
    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 3)
        << "the folder, the packed bin and its pattern file, and no staging left";
    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 3);
}

struct FailureCase
{
    const char* label;
    std::function<juce::String (const juce::File& sources)> writeSource;  // returns the source argument
    juce::String expectedStart;
    juce::StringArray extraArguments;  // "{sources}" stands for the folder of the sources
};

// Lets gtest print a case by its label when it shows a failing parameter.
void PrintTo (const FailureCase& c, std::ostream* os) { *os << c.label; }

// Takes the folders and the import helper from ImportCommand and runs once for each FailureCase.
class ImportFailure : public ImportCommand, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P (ImportFailure, PrintsOneLineAndLeavesTheLibraryUntouched)
{
    const auto source = GetParam().writeSource (sources.get());
    const auto out = library.child ("library");
    // The library already holds a file before the run, so the final count shows whether the failed
    // import added or removed anything.
    out.createDirectory();
    out.getChildFile ("keep.txt").replaceWithText ("untouched");
    juce::StringArray arguments { source, out.getFullPathName() };
    for (auto& argument : GetParam().extraArguments)
        arguments.add (argument.replace ("{sources}", sources.get().getFullPathName()));
    const auto run = import (arguments);

    EXPECT_EQ (run.exitCode, 1);
    const auto lines = linesOf (run);
    // A failure must print exactly two lines: the error itself and the line saying nothing was
    // written.
    ASSERT_EQ (lines.size(), 2) << run.output;
    EXPECT_TRUE (lines[0].startsWith (GetParam().expectedStart)) << lines[0];
    EXPECT_EQ (lines[1], "Nothing was written.");
    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

// tone.wav has 1000 frames at 300 Hz, so its valid frames are 0 to 999. The function returns the
// path of the SFZ file as the source argument.
juce::String writeSfz (const juce::File& sources, const char* name, const juce::String& text)
{
    writeSine (sources.getChildFile ("tone.wav"), 300.0, 1000);
    sources.getChildFile (name).replaceWithText (text);
    return sources.getChildFile (name).getFullPathName();
}

INSTANTIATE_TEST_SUITE_P (
    Sources, ImportFailure,
    ::testing::Values (
        FailureCase { "missing sample",
                      [] (const juce::File& s) {
                          writeTwoPieceKit (s.getChildFile ("kit"));
                          // The kit document still names snare.wav, but the file is removed after
                          // writing.
                          s.getChildFile ("kit/snare.wav").deleteFile();
                          return s.getChildFile ("kit").getFullPathName();
                      },
                      "missing sample: ",
                      {} },
        FailureCase { "malformed kit document",
                      [] (const juce::File& s) {
                          writeTwoPieceKit (s.getChildFile ("kit"));
                          // Overwrites the kit with an element that is never closed.
                          s.getChildFile ("kit/drumkit.xml").replaceWithText ("<drumkit_info><name>Broken</name>");
                          return s.getChildFile ("kit").getFullPathName();
                      },
                      "malformed drum kit document: ",
                      {} },
        FailureCase { "loop outside the sample",
                      [] (const juce::File& s) {
                          // loop_end=1000 lies one frame past tone.wav's last frame, 999.
                          return writeSfz (s, "loop.sfz", "<region> sample=tone.wav loop_mode=loop_continuous loop_start=10 loop_end=1000");
                      },
                      "loop outside the sample: tone.wav in loop.sfz (loop 10-1000, sample frames 0-999)",
                      {} },
        FailureCase { "cyclic include",
                      [] (const juce::File& s) {
                          // b.sfz includes a.sfz back. The reported chain starts at the file given
                          // as the source.
                          s.getChildFile ("b.sfz").replaceWithText ("#include \"a.sfz\"\n");
                          return writeSfz (s, "a.sfz", "<region> sample=tone.wav\n#include \"b.sfz\"\n");
                      },
                      "cyclic #include: a.sfz -> b.sfz -> a.sfz",
                      {} },
        FailureCase { "malformed song",
                      [] (const juce::File& s) {
                          writeTwoPieceKit (s.getChildFile ("kit"));
                          // The kit is valid and only the song passed through --patterns is
                          // truncated, so the failure must come from reading patterns.
                          s.getChildFile ("bad.h2song").replaceWithText ("<song><patternList>");
                          return s.getChildFile ("kit").getFullPathName();
                      },
                      "malformed song or pattern file: ",
                      { "--patterns", "{sources}/bad.h2song" } },
        FailureCase { "#define that doubles itself",
                      [] (const juce::File& s) {
                          // $A0 is 16 characters, and each later $Ai expands to two copies of the
                          // one before it, or 16 × 2^i characters. $A20 alone already reaches 16 ×
                          // 2^20.
                          juce::String text ("#define $A0 xxxxxxxxxxxxxxxx\n");
                          for (int i = 1; i < 40; ++i)
                              text << "#define $A" << i << " $A" << (i - 1) << "$A" << (i - 1) << "\n";
                          return writeSfz (s, "grow.sfz", text + "<region> sample=tone.wav\n");
                      },
                      "#define grows beyond 16 MB in ",
                      {} },
        FailureCase { "neither kit nor SFZ",
                      [] (const juce::File& s) { return s.getFullPathName(); },
                      "not a drum kit folder or an .sfz file: ",
                      {} }));

TEST_F (ImportCommand, AnExistingBinIsReplacedOnlyWithForce)
{
    const auto kit = writeTwoPieceKit (sources.child ("kit")).getFullPathName();
    const auto out = library.get().getFullPathName();
    // The first import creates BIN_Two Piece in the library.
    ASSERT_EQ (import ({ kit, out }).exitCode, 0);
    const auto marker = library.child ("BIN_Two Piece/marker.txt");
    marker.replaceWithText ("old");

    // The same import again, without --force, must refuse because the bin exists.
    const auto refused = import ({ kit, out });
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_TRUE (refused.output.contains ("exists; --force replaces it")) << refused.output;
    // The marker written into the old bin survives, so the refusal wrote nothing.
    EXPECT_TRUE (marker.existsAsFile());

    EXPECT_EQ (import ({ kit, out, "--force" }).exitCode, 0);
    // With --force the old folder is replaced as a whole rather than merged, so the marker
    // disappears and a new setup.xml is written.
    EXPECT_FALSE (marker.existsAsFile());
    EXPECT_TRUE (library.child ("BIN_Two Piece/setup.xml").existsAsFile());
}
}  // namespace

namespace
{
TEST (ImportSampleDepth, DeepSourcesKeep24BitsUnlessBitsSetsTheDepth)
{
    quorvane::test::TemporaryFolder sources;
    // Both samples are 1000 frames long: one at 16 bits and one at 24 bits.
    writeSine (sources.child ("kit/shallow.wav"), 200.0, 1000, 16);
    writeSine (sources.child ("kit/deep.wav"), 300.0, 1000, 24);
    sources.child ("kit/drumkit.xml").replaceWithText ("<drumkit_info><name>Depths</name><instrumentList>"
                                                       "<instrument><id>0</id><name>A</name><layer><filename>shallow.wav</filename></layer></instrument>"
                                                       "<instrument><id>1</id><name>B</name><layer><filename>deep.wav</filename></layer></instrument>"
                                                       "</instrumentList></drumkit_info>");
    struct Case
    {
        int bits;  // 0: the default
        int shallow, deep;
    };
    // By default each sample keeps its own depth (16 stays 16, 24 stays 24). Setting bits to 16
    // lowers the deep sample, and setting bits to 24 raises the shallow one.
    for (auto c : { Case { 0, 16, 24 }, Case { 16, 16, 16 }, Case { 24, 24, 24 } })
    {
        SCOPED_TRACE (c.bits);
        // A new library for each case means every write starts with no BIN_Depths folder.
        quorvane::test::TemporaryFolder library;
        ImportOptions options;
        options.source = sources.child ("kit");
        options.library = library.get();
        options.bits = c.bits;
        ErrorInfo errors;
        // This calls the read and write entry points directly rather than the command, and the bin
        // is then opened as a SampleBin.
        auto instrument = InstrumentImport::read (options, errors);
        ASSERT_NE (instrument, nullptr) << errors.messages.joinIntoString ("\n");
        ASSERT_TRUE (InstrumentImport::write (*instrument, options, errors)) << errors.messages.joinIntoString ("\n");
        SampleBin bin;
        bin.read (library.child ("BIN_Depths").getFullPathName(), true, errors);
        ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("\n");
        // Samples are looked up by their file name without the extension.
        EXPECT_EQ (bin.getSample ("shallow")->getBitsPerSample(), c.shallow);
        EXPECT_EQ (bin.getSample ("deep")->getBitsPerSample(), c.deep);
    }
}

TEST (ImportPatternFile, EachPatternOfAPatternFileIsAPart)
{
    quorvane::test::TemporaryFolder sources;
    const auto kit = writeTwoPieceKit (sources.child ("kit"));
    // 96 ticks at 48 per quarter is half a 4/4 bar. Kit instrument 0 plays at tick 0 and
    // instrument 1 at tick 24, which is step 2 on a 12-tick sixteenth grid.
    sources.child ("beat.h2pattern").replaceWithText ("<drumkit_pattern><drumkit_name>Two Piece</drumkit_name>"
                                                      "<pattern><name>Half</name><size>96</size><noteList>"
                                                      + note (0, 0, 1.0) + note (24, 1, 1.0) + "</noteList></pattern></drumkit_pattern>");
    ImportOptions options;
    options.source = kit;
    options.patterns = sources.child ("beat.h2pattern");
    ErrorInfo errors;
    auto instrument = InstrumentImport::read (options, errors);
    ASSERT_NE (instrument, nullptr) << errors.messages.joinIntoString ("\n");

    PatternsDefinition patterns;
    // Reads the patterns the import holds in memory back as text, without writing a library.
    patterns.readText (instrument->patterns->toString(), errors);
    ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("\n");
    const auto& parts = patterns.genres.at (0).styles.at (0).parts;
    ASSERT_EQ (parts.size(), 1u);
    EXPECT_EQ (parts[0].name, "Half");
    // Half a bar of 4/4 keeps its own length as the bar: eight sixteenth steps.
    const auto& variant = parts[0].variants.at (0);
    EXPECT_EQ (variant.beats, 8);
    ASSERT_EQ (variant.tracks.size(), 2u);
    EXPECT_EQ (variant.tracks[0].beatList.at (0).note, 36) << "instrument 0 of the kit, as the file has no list of its own";
    EXPECT_EQ (variant.tracks[1].beatList.at (2).note, 37);
}
}  // namespace

/*
 * Drives the tool's pack, unpack and info commands through runQuorvaneBin, using folders from
 * makeBinFolder and bins from PackedBinBuilder inside a temporary folder, and reads the results
 * back with SampleBin. sampleBytes finds one sample's data in a packed bin by its data offset and
 * size, so tests can compare raw sample bytes. The tests cover byte-identical pack, unpack and
 * pack round trips and 32-bit float samples. They also cover refusals that must leave no output
 * behind, info as text and as JSON, and the exit codes for usage errors.
 */
#include "BinFixtures.h"

#include "bins/SampleBin.h"

using namespace binfixtures;

namespace
{
class QuorvaneBinToolTest : public ::testing::Test
{
protected:
    juce::File root = juce::File::createTempFile ("tool");

    // createTempFile only picks an unused name, so the folder must be created here.
    void SetUp() override { root.createDirectory(); }
    void TearDown() override { root.deleteRecursively(); }

    juce::String at (const char* name) const { return root.getChildFile (name).getFullPathName(); }

    // The bytes of one sample's data inside a packed bin.
    static juce::MemoryBlock sampleBytes (const juce::File& binFile, const juce::String& name)
    {
        SampleBin bin;
        ErrorInfo errors;
        bin.read (binFile.getFullPathName(), false, errors);
        auto* sample = bin.getSample (name);
        juce::MemoryBlock bytes;
        // If the sample is absent or the seek fails, an empty block is returned, and any
        // comparison with expected bytes then fails.
        if (sample != nullptr && bin.getStream()->setPosition (sample->getDataOffset()))
            bin.getStream()->readIntoMemoryBlock (bytes, (ssize_t) sample->getSizeInBytes());
        return bytes;
    }
};

TEST_F (QuorvaneBinToolTest, PackUnpackPackGivesTheSameBytes)
{
    auto folder = makeBinFolder (root.getChildFile ("BIN_Strings"));
    // Adds a third sample of one channel at 8 bits with three frames, alongside the folder's own
    // cello and bass.
    writeAiff (folder.getChildFile ("samples/pluck.aif"), 1, 8, { 0.5f, -1.0f, 0.25f });

    ASSERT_EQ (runQuorvaneBin ({ "pack", folder.getFullPathName(), at ("first.bin") }).exitCode, 0);
    auto unpacked = runQuorvaneBin ({ "unpack", at ("first.bin"), at ("BIN_Again") });
    ASSERT_EQ (unpacked.exitCode, 0) << unpacked.output;
    ASSERT_EQ (runQuorvaneBin ({ "pack", at ("BIN_Again"), at ("second.bin") }).exitCode, 0);

    juce::MemoryBlock first, second;
    juce::File (at ("first.bin")).loadFileAsData (first);
    juce::File (at ("second.bin")).loadFileAsData (second);
    EXPECT_GT (first.getSize(), 100u);
    // Packing the unpacked folder must rebuild the first bin byte for byte; the size check above
    // keeps two empty outputs from passing as equal.
    EXPECT_TRUE (first == second);

    SampleBin bin;
    ErrorInfo errors;
    bin.read (at ("first.bin"), false, errors);
    ASSERT_TRUE (bin.isReady());
    juce::StringArray order;
    for (auto& sample : bin.getSamples())
        order.add (sample->getName() + "/" + juce::String (sample->getBitsPerSample()));
    // The expected order is alphabetical, not the order in which pluck was added.
    EXPECT_EQ (order.joinIntoString (","), "bass/16,cello/24,pluck/8");

    // 24-bit stereo frames, big-endian: 0.5 is 0x400000, -0.5 is 0xc00000.
    auto cello = sampleBytes (juce::File (at ("first.bin")), "cello");
    // This is 3 frames × 2 channels × 3 bytes = 18. Per the comment above, 0.5 × 2^23 = 4194304 =
    // 0x400000.
    ASSERT_EQ (cello.getSize(), 18u);
    const juce::uint8 expectedStart[] = { 0x40, 0x00, 0x00, 0xc0, 0x00, 0x00 };
    EXPECT_EQ (memcmp (cello.getData(), expectedStart, sizeof (expectedStart)), 0);
}

TEST_F (QuorvaneBinToolTest, ThirtyTwoBitFloatsSurviveUnpackingAndPacking)
{
    // The values 1.5 and -2.0 lie outside ±1 and 1.0e-30 is tiny, so any trip through normalised
    // or integer samples would alter them.
    const float values[] = { 1.5f, -0.25f, 1.0e-30f, -2.0f };
    juce::MemoryOutputStream data;
    for (auto value : values)
    {
        juce::uint32 pattern;
        memcpy (&pattern, &value, 4);
        // Stores each float's bit pattern big-endian, the same byte order as the integer sample
        // data.
        data.writeIntBigEndian ((int) pattern);
    }

    PackedBinBuilder builder;
    builder.header().chapter ("[META]", PackedBinBuilder::metaXml).chapter ("[KEY]", "").text ("[ICON]").image (makePng());
    builder.text ("[IMAGES]").integer (0).chapter ("[SETUP]", "<Instrument/>").chapter ("[UI]", "<UI/>");
    // Declares one sample; its rate and bit depth are read back below from the repacked bin.
    builder.text ("[SAMPLES]").integer (1).sampleHeader ({ "air", 96000, 2, 32, 2, 0 }).raw (data.getMemoryBlock());
    builder.writeTo (root.getChildFile ("float.bin"));

    ASSERT_EQ (runQuorvaneBin ({ "unpack", at ("float.bin"), at ("BIN_Float") }).exitCode, 0);
    ASSERT_EQ (runQuorvaneBin ({ "pack", at ("BIN_Float"), at ("again.bin") }).exitCode, 0);
    // The raw data must come back bit-identical after unpacking to a folder and packing again.
    EXPECT_TRUE (sampleBytes (juce::File (at ("again.bin")), "air") == data.getMemoryBlock());

    SampleBin again;
    ErrorInfo errors;
    again.read (at ("again.bin"), false, errors);
    ASSERT_NE (again.getSample ("air"), nullptr);
    EXPECT_EQ (again.getSample ("air")->getSampleRate(), 96000);
    EXPECT_EQ (again.getSample ("air")->getBitsPerSample(), 32);
}

TEST_F (QuorvaneBinToolTest, RefusesFoldersAndBinsItCannotConvertAndLeavesNothingBehind)
{
    auto folder = makeBinFolder (root.getChildFile ("BIN_NoSetup"));
    folder.getChildFile ("setup.xml").deleteFile();
    auto pack = runQuorvaneBin ({ "pack", folder.getFullPathName(), at ("out.bin") });
    EXPECT_EQ (pack.exitCode, 1);
    // The message may be the first line of the output or a later one.
    EXPECT_TRUE (pack.output.contains ("\nCan't load setup.xml\n") || pack.output.startsWith ("Can't load setup.xml\n")) << pack.output;
    EXPECT_FALSE (juce::File (at ("out.bin")).exists());

    // A setup naming samples that the folder lacks would pack into a bin without them.
    auto missing = makeBinFolder (root.getChildFile ("BIN_Missing"));
    // cello is in the folder but viola and harp are not; the expected output lists them in the
    // order the setup names them.
    missing.getChildFile ("setup.xml").replaceWithText ("<Instrument><Sounds><Sound name=\"a\"><SoundElement sample=\"cello\"/><SoundElement sample=\"viola\"/>"
                                                        "<SoundElement sample=\"harp\"/></Sound></Sounds></Instrument>");
    auto incomplete = runQuorvaneBin ({ "pack", missing.getFullPathName(), at ("out.bin") });
    EXPECT_EQ (incomplete.exitCode, 1);
    EXPECT_EQ (incomplete.output, "missing sample: viola\nmissing sample: harp\nNothing was written.\n");
    EXPECT_FALSE (juce::File (at ("out.bin")).exists());
    // Removed so that the final count of directories sees only BIN_NoSetup.
    missing.deleteRecursively();

    PackedBinBuilder builder;
    // The sample's name "../escape" would place its file outside the output folder if it were used
    // as a path.
    builder.header().chapter ("[META]", "<Meta/>").text ("[SAMPLES]").integer (1).sampleHeader ({ "../escape", 44100, 1, 16, 1, 0 });
    builder.raw ("\0\0", 2).writeTo (root.getChildFile ("escape.bin"));
    auto unpack = runQuorvaneBin ({ "unpack", at ("escape.bin"), at ("BIN_Out") });
    EXPECT_EQ (unpack.exitCode, 1);
    EXPECT_TRUE (unpack.output.contains ("would leave the output folder")) << unpack.output;
    EXPECT_FALSE (juce::File (at ("BIN_Out")).exists());
    EXPECT_FALSE (root.getChildFile ("escape.aif").exists());
    // A single remaining directory shows that unpack did not create BIN_Out before it refused.
    EXPECT_EQ (root.findChildFiles (juce::File::findDirectories, false).size(), 1) << "only BIN_NoSetup";
}

TEST_F (QuorvaneBinToolTest, InfoPrintsSamplesAndJsonAndExitsOneWithEveryMessage)
{
    auto folder = makeBinFolder (root.getChildFile ("BIN_Strings"));
    ASSERT_EQ (runQuorvaneBin ({ "pack", folder.getFullPathName(), at ("s.bin") }).exitCode, 0);

    auto text = runQuorvaneBin ({ "info", at ("s.bin") });
    EXPECT_EQ (text.exitCode, 0);
    EXPECT_TRUE (text.output.contains ("[SAMPLES]"));
    EXPECT_TRUE (text.output.contains ("cello")) << text.output;

    auto json = runQuorvaneBin ({ "info", at ("s.bin"), "--json" });
    ASSERT_EQ (json.exitCode, 0);
    auto parsed = juce::JSON::parse (json.output);
    EXPECT_EQ (parsed["form"].toString(), "packed");
    EXPECT_EQ (parsed["metadata"]["instrument"].toString(), "Strings");
    ASSERT_EQ (parsed["samples"].size(), 2);
    auto cello = parsed["samples"][1];
    EXPECT_EQ (cello["name"].toString(), "cello");
    EXPECT_EQ ((int) cello["sampleRate"], 44100);
    EXPECT_EQ ((int) cello["channels"], 2);
    EXPECT_EQ ((int) cello["bitsPerSample"], 24);
    // Three frames matches the 18 bytes of 24-bit stereo data checked in the round-trip case.
    EXPECT_EQ ((int) cello["frames"], 3);
    EXPECT_GT ((int) cello["dataOffset"], 0);
    EXPECT_EQ (parsed["chapters"].size(), 7);

    PackedBinBuilder damaged;
    // The [ICON] size of 1 << 20 = 1048576 bytes has no data after it, so info reports the bin as
    // corrupted and exits with 1.
    damaged.header().chapter ("[META]", PackedBinBuilder::metaXml).text ("[ICON]").integer (1 << 20);
    damaged.writeTo (root.getChildFile ("damaged.bin"));
    auto report = runQuorvaneBin ({ "info", at ("damaged.bin") });
    EXPECT_EQ (report.exitCode, 1);
    EXPECT_TRUE (report.output.contains ("\nSampleBin is corrupted !\n")) << report.output;
}

TEST_F (QuorvaneBinToolTest, WrongUsageExitsTwoAndHelpExitsZero)
{
    // The usage errors are: no command, an unknown command, pack with no paths, unpack with only
    // one path, and info with two paths.
    for (auto& arguments : { juce::StringArray(), juce::StringArray ("frobnicate"), juce::StringArray ("pack"),
                             juce::StringArray ({ "unpack", "a.bin" }), juce::StringArray ({ "info", "a", "b" }) })
        EXPECT_EQ (runQuorvaneBin (arguments).exitCode, 2) << arguments.joinIntoString (" ");

    auto help = runQuorvaneBin ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    for (auto* command : { "pack", "unpack", "info" })
        EXPECT_TRUE (help.output.contains (command)) << command;
    // --help after a command also exits with 0.
    EXPECT_EQ (runQuorvaneBin ({ "unpack", "--help" }).exitCode, 0);
}
}  // namespace

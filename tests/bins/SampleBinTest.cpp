/*
 * Exercises SampleBin reading in both of its forms: a packed .bin file built byte by byte with
 * PackedBinBuilder, and an unpacked bin folder made by makeBinFolder. Each fixture writes its
 * input to a temporary location and calls read or readLibraryMetaData with the folder flag that
 * matches the form. It then checks the ErrorInfo messages together with isReady and the samples,
 * images and chapters the bin exposes. Damaged packed input must end with the single corrupted
 * message and no samples, while images or sample files that fail to load are reported one by one
 * and the rest of the read goes on.
 */
#include "BinFixtures.h"

#include "bins/FileAccessHelpers.h"
#include "bins/SampleBin.h"

#include <algorithm>
#include <tuple>
#include <limits>

using namespace binfixtures;

namespace
{
class SampleBinTest : public ::testing::Test
{
protected:
    // Each test gets its own temporary file with a .bin extension, so the bin's name comes from
    // that file's name without the extension.
    juce::TemporaryFile temporary { ".bin" };
    juce::File file = temporary.getFile();

    juce::String path() const { return file.getFullPathName(); }

    // Reads the bin fully; returns the messages.
    juce::StringArray readFully (PackedBinBuilder& builder, SampleBin& bin)
    {
        // The builder's bytes overwrite the temporary file before every read, so one test can read
        // several builders in turn, as the magic and version test does.
        builder.writeTo (file);
        ErrorInfo errors;
        // false selects the packed form; the folder tests pass true.
        bin.read (path(), false, errors);
        // The error flag and the message list must agree: any message sets error, and no message
        // leaves it clear. Every test that reads through readFully checks this implicitly.
        EXPECT_EQ (errors.error, ! errors.messages.isEmpty());
        return errors.messages;
    }
};

TEST_F (SampleBinTest, ReadsEveryChapterAndMakesSampleOffsetsAbsolute)
{
    PackedBinBuilder builder;
    // standardChapters writes the six chapters named in the chapter check below, [META] through
    // [UI]. The sample count 2 must match the two sample headers that follow.
    builder.header().standardChapters().text ("[SAMPLES]").integer (2);
    // The fields are name, sample rate, channels, bits per sample, length in samples and offset.
    // The offset is relative to the start of the sample data, so viola's 1000 is expected back as
    // dataStart + 1000.
    builder.sampleHeader ({ "violin", 48000, 2, 24, 10, 0 }).sampleHeader ({ "viola", 44100, 1, 16, 12, 1000 });
    // Taken after the last header and before the raw bytes, this is where the reader must place an
    // offset of zero.
    const auto dataStart = builder.size();
    // 1024 zeroed bytes hold both samples. Violin needs 10 frames x 2 channels x 3 bytes = 60
    // bytes, and viola needs 12 x 1 x 2 = 24 bytes from offset 1000, ending exactly at 1024.
    juce::MemoryBlock data (1024, true);
    builder.raw (data);

    SampleBin bin;
    EXPECT_TRUE (readFully (builder, bin).isEmpty());
    ASSERT_TRUE (bin.isReady());
    EXPECT_EQ (bin.getVersion(), "4.0.0");
    EXPECT_EQ (bin.getName(), file.getFileNameWithoutExtension());
    EXPECT_EQ (bin.getSetupRoot()->getTagName(), "Instrument");
    EXPECT_EQ (bin.getUIRoot()->getTagName(), "UI");

    ASSERT_EQ (bin.getSamples().size(), 2u);
    auto* violin = bin.getSample ("violin");
    auto* viola = bin.getSample ("viola");
    ASSERT_NE (violin, nullptr);
    ASSERT_NE (viola, nullptr);
    EXPECT_EQ (violin->getDataOffset(), dataStart);
    EXPECT_EQ (viola->getDataOffset(), dataStart + 1000);
    EXPECT_EQ (violin->getSampleRate(), 48000);
    EXPECT_EQ (violin->getNumChannels(), 2);
    EXPECT_EQ (violin->getBitsPerSample(), 24);
    EXPECT_EQ (violin->getLengthInSamples(), 10);
    EXPECT_FALSE (violin->isFile());
    // Sample lookup is case-sensitive.
    EXPECT_EQ (bin.getSample ("Violin"), nullptr);

    auto& images = bin.getImages();
    // standardChapters supplies three images keyed icon, knob and back, and the widths checked
    // here come from that fixture.
    ASSERT_EQ (images.size(), 3u);
    EXPECT_EQ (images.at ("icon").getWidth(), 3);
    EXPECT_EQ (images.at ("knob").getWidth(), 4);
    EXPECT_TRUE (images.at ("back").isValid());

    juce::StringArray chapterNames;
    for (auto& chapter : bin.getChapters())
        chapterNames.add (chapter.name);
    EXPECT_EQ (chapterNames.joinIntoString (","), "[META],[KEY],[ICON],[IMAGES],[SETUP],[UI],[SAMPLES]");
    // Chapter positions are byte offsets into the file; the first chapter starts right after the
    // fixed-size header.
    EXPECT_EQ (bin.getChapters().front().position, SampleBin::headerBytes);
    // After a successful packed read the bin holds a stream on the file.
    EXPECT_NE (bin.getStream(), nullptr);
}

TEST_F (SampleBinTest, WrongMagicEndsSilentlyAndUnknownVersionIsReported)
{
    PackedBinBuilder notABin;
    // Fifteen raw bytes that do not begin like a bin header: the reader stops without any message
    // and does not become ready.
    notABin.raw ("RIFF0000004.0.0", 15);
    SampleBin bin;
    EXPECT_TRUE (readFully (notABin, bin).isEmpty());
    EXPECT_FALSE (bin.isReady());

    PackedBinBuilder newer;
    // The layout is valid but the header carries a version string the reader does not accept;
    // unlike the wrong magic, this case is reported.
    newer.header ("4.0.1").standardChapters().text ("[SAMPLES]").integer (0);
    EXPECT_EQ (readFully (newer, bin), juce::StringArray ("Bin file unknown version: 4.0.1"));
    EXPECT_FALSE (bin.isReady());
}

TEST_F (SampleBinTest, MissingFileIsReported)
{
    // Deleting the temporary file first leaves path() pointing at nothing.
    file.deleteFile();
    SampleBin bin;
    ErrorInfo errors;
    bin.read (path(), false, errors);
    EXPECT_EQ (errors.messages, juce::StringArray ("Bin file " + path() + " does not exist."));
    EXPECT_FALSE (bin.isReady());
}

TEST_F (SampleBinTest, DocumentsWithTheWrongRootStopTheRead)
{
    struct Case
    {
        const char* chapter;
        const char* expected;
    };
    // Each case writes only one document chapter, rooted at Other, before [SAMPLES], so the
    // message must name the document whose root is wrong.
    for (auto [chapter, expected] : { Case { "[META]", "meta.xml has no Meta tag." },
                                      Case { "[SETUP]", "setup.xml has no Instrument tag." },
                                      Case { "[UI]", "ui.xml has no UI tag." } })
    {
        PackedBinBuilder builder;
        // header() without an argument writes the default version, which the first test reads back
        // as 4.0.0.
        builder.header().chapter (chapter, "<Other/>").text ("[SAMPLES]").integer (0);
        SampleBin bin;
        EXPECT_EQ (readFully (builder, bin), juce::StringArray (expected)) << chapter;
        EXPECT_FALSE (bin.isReady()) << chapter;
    }
}

// Every way a packed bin can claim more than it holds, or sizes that do not add up.
TEST_F (SampleBinTest, DamagedBinsAreReportedAsCorruptedWithoutTrustingTheirSizes)
{
    // Used as a claimed size or count far beyond anything these small files hold.
    constexpr int intMax = std::numeric_limits<int>::max();
    struct Case
    {
        const char* what;
        std::function<void (PackedBinBuilder&)> build;
    };
    // Each case writes a header and just enough bytes to reach one bad length, count or field. In
    // "data past the end", 100 frames x 2 channels x 2 bytes need 400 bytes but only 399 follow.
    // In "size that overflows 32 bits", intMax frames x 64 channels x 4 bytes exceed 2^32 while
    // only 64 bytes follow. In "position beyond the 32-bit limit", an offset of intMax - 20 plus
    // the data start passes intMax.
    const Case cases[] = {
        { "chapters end before [SAMPLES]", [] (auto& b) { b.header().standardChapters(); } },
        { "unknown chapter", [] (auto& b) { b.header().chapter ("[NOTES]", "x").text ("[SAMPLES]").integer (0); } },
        { "chapter name longer than the file", [] (auto& b) { b.header().integer (intMax).raw ("[META]", 6); } },
        { "text longer than the file", [] (auto& b) { b.header().text ("[META]").integer (1 << 30).raw ("<Meta/>", 7); } },
        { "icon longer than the file", [] (auto& b) { b.header().text ("[ICON]").integer (intMax).raw (makePng()); } },
        { "image count beyond the file", [] (auto& b) { b.header().text ("[IMAGES]").integer (intMax).text ("a").image (makePng()); } },
        { "negative image count", [] (auto& b) { b.header().text ("[IMAGES]").integer (-1).text ("[SAMPLES]").integer (0); } },
        { "image entry cut short", [] (auto& b) { b.header().text ("[IMAGES]").integer (1).text ("a").integer (500).raw ("abc", 3); } },
        { "sample count beyond the file", [] (auto& b) { b.header().text ("[SAMPLES]").integer (intMax).sampleHeader ({ "a" }); } },
        { "negative sample count", [] (auto& b) { b.header().text ("[SAMPLES]").integer (-5); } },
        { "missing sample count", [] (auto& b) { b.header().text ("[SAMPLES]"); } },
        { "sample name longer than the file", [] (auto& b) { b.header().text ("[SAMPLES]").integer (1).integer (intMax).raw ("abcdefghijklmnopqrstuvwxyz", 26); } },
        { "sample header cut short", [] (auto& b) { b.header().text ("[SAMPLES]").integer (1).text ("a-name-long-enough-to-pass-the-count").integer (44100).integer (2).integer (16); } },
        { "negative length", [] (auto& b) { b.header().text ("[SAMPLES]").integer (1).sampleHeader ({ "a", 44100, 1, 16, -1, 0 }); } },
        { "negative channels", [] (auto& b) { b.header().text ("[SAMPLES]").integer (1).sampleHeader ({ "a", 44100, -2, 16, 0, 0 }); } },
        { "negative bits", [] (auto& b) { b.header().text ("[SAMPLES]").integer (1).sampleHeader ({ "a", 44100, 1, -16, 0, 0 }); } },
        { "negative offset", [] (auto& b) { b.header().text ("[SAMPLES]").integer (1).sampleHeader ({ "a", 44100, 1, 16, 0, -4 }); } },
        { "absurd channel count", [] (auto& b) { b.header().text ("[SAMPLES]").integer (1).sampleHeader ({ "a", 44100, 100000, 16, 0, 0 }); } },
        { "absurd bit depth", [] (auto& b) { b.header().text ("[SAMPLES]").integer (1).sampleHeader ({ "a", 44100, 1, 1 << 20, 0, 0 }); } },
        { "data past the end of the file", [] (auto& b) { b.header().text ("[SAMPLES]").integer (1).sampleHeader ({ "a", 44100, 2, 16, 100, 0 }).raw (juce::MemoryBlock (399, true)); } },
        { "size that overflows 32 bits", [] (auto& b) { b.header().text ("[SAMPLES]").integer (1).sampleHeader ({ "a", 44100, 64, 32, intMax, 0 }).raw (juce::MemoryBlock (64, true)); } },
        { "offset past the end of the file", [] (auto& b) { b.header().text ("[SAMPLES]").integer (1).sampleHeader ({ "a", 44100, 1, 16, 0, 4096 }); } },
        { "position beyond the 32-bit limit", [] (auto& b) { b.header().text ("[SAMPLES]").integer (1).sampleHeader ({ "a", 44100, 1, 16, 0, intMax - 20 }); } },
    };

    // Every case gets a fresh builder and bin, and must end with exactly the corrupted message,
    // not ready and with no samples left over from a partial read.
    for (auto& testCase : cases)
    {
        PackedBinBuilder builder;
        testCase.build (builder);
        SampleBin bin;
        EXPECT_EQ (readFully (builder, bin), juce::StringArray (SampleBin::corruptedMessage)) << testCase.what;
        EXPECT_FALSE (bin.isReady()) << testCase.what;
        EXPECT_TRUE (bin.getSamples().empty()) << testCase.what;
    }
}

TEST_F (SampleBinTest, ImagesThatDoNotDecodeAreReportedAndTheReadGoesOn)
{
    // Ten bytes with a GIF signature instead of PNG data, so decoding fails.
    juce::MemoryBlock notPng ("GIF89a....", 10);
    auto damagedPng = makePng (8, 8);
    damagedPng[damagedPng.getSize() - 20] ^= 0x55;  // inside the image data: its checksum no longer matches
    auto hugePng = makePng();
    hugePng[16] = 0x7f;  // the header claims a width of about two billion pixels

    PackedBinBuilder builder;
    // The count of 4 covers the four named images written across both builder statements; only
    // fine decodes.
    builder.header().text ("[IMAGES]").integer (4).text ("broken").image (notPng).text ("fine").image (makePng());
    builder.text ("damaged").image (damagedPng).text ("huge").image (hugePng).text ("[SAMPLES]").integer (0);
    SampleBin bin;
    EXPECT_EQ (readFully (builder, bin), juce::StringArray ({ "Can't load image broken", "Can't load image damaged", "Can't load image huge" }));
    // Undecodable images do not stop the read: the bin still becomes ready and keeps only the
    // image that decoded.
    EXPECT_TRUE (bin.isReady());
    EXPECT_EQ (bin.getImages().count ("fine"), 1u);
    EXPECT_EQ (bin.getImages().count ("broken"), 0u);
    // The default makePng image is filled orange, as this check relies on.
    EXPECT_EQ (bin.getImages().at ("fine").getPixelAt (0, 0), juce::Colours::orange);
}

// A few kilobytes of PNG can claim 4096 x 4096 pixels, 64 MB each once decoded (twenty of them took
// 1.29 GB). The images of one bin share a budget of pixels; an image beyond it is not decoded and is
// reported, in both forms of the bin.
TEST_F (SampleBinTest, ImagesBeyondTheBinsPixelBudgetAreReportedNotDecoded)
{
    // Static so the 4096 x 4096 PNG is encoded only once; the assertion keeps the encoded file
    // under 1 MB while the decoded image is large.
    static const auto largest = makePng (4096, 4096);
    ASSERT_LT (largest.getSize(), 1024 * 1024u);
    // Two 4096 x 4096 images (2 x 16,777,216 pixels) stay within maxBinImagePixels and a third
    // does not, so only c is refused in the packed bin.
    const juce::String refused = "Can't load image c: the bin's images hold more than "
                                 + juce::String (FileAccessHelpers::maxBinImagePixels) + " pixels";

    PackedBinBuilder builder;
    // The chapters are written one by one, leaving out [KEY] and [ICON]; the read still succeeds
    // apart from the refused image.
    builder.header().chapter ("[META]", PackedBinBuilder::metaXml).text ("[IMAGES]").integer (3);
    for (auto* imageName : { "a", "b", "c" })
        builder.text (imageName).image (largest);
    builder.chapter ("[SETUP]", "<Instrument/>").chapter ("[UI]", "<UI/>").text ("[SAMPLES]").integer (0);
    SampleBin packed;
    EXPECT_EQ (readFully (builder, packed), juce::StringArray (refused));
    EXPECT_EQ (packed.getImages().size(), 2u);
    EXPECT_EQ (packed.getImages().count ("c"), 0u);

    juce::TemporaryFile folderHolder;
    auto folder = makeBinFolder (folderHolder.getFile().getChildFile ("BIN_Large"));
    // Removing the fixture's knob image leaves the folder, like the packed bin, with only the
    // three large images.
    folder.getChildFile ("images/knob.png").deleteFile();
    for (auto* imageName : { "a", "b", "c" })
        folder.getChildFile ("images/" + juce::String (imageName) + ".png").replaceWithData (largest.getData(), largest.getSize());
    SampleBin unpacked;
    ErrorInfo errors;
    unpacked.read (folder.getFullPathName(), true, errors);
    // Only one image may be refused, and the message is checked only at its two ends, which leaves
    // open which of a, b and c the folder read refuses.
    ASSERT_EQ (errors.messages.size(), 1);
    EXPECT_TRUE (errors.messages[0].startsWith ("Can't load image ")) << errors.messages[0];
    EXPECT_TRUE (errors.messages[0].endsWith (" pixels")) << errors.messages[0];
    EXPECT_EQ (unpacked.getImages().size(), 2u);
    folderHolder.getFile().deleteRecursively();
}

TEST_F (SampleBinTest, HostileDocumentsAreRejectedWithoutRecursingIntoThem)
{
    // 200000 nested Meta elements: a parser that recursed once per level would need that many
    // stack frames. The read must still end by reporting that no Meta tag was found.
    const juce::String deep = juce::String::repeatedString ("<Meta>", 200000) + juce::String::repeatedString ("</Meta>", 200000);
    // The entity refers to itself twice, so expanding it never ends.
    const juce::String entities = "<!DOCTYPE Meta [<!ENTITY a \"&a;&a;\">]><Meta>&a;</Meta>";
    for (auto& text : { deep, entities })
    {
        PackedBinBuilder builder;
        builder.header().chapter ("[META]", text).text ("[SAMPLES]").integer (0);
        SampleBin bin;
        EXPECT_EQ (readFully (builder, bin), juce::StringArray ("meta.xml has no Meta tag."));
    }
}

//==============================================================================
class LibraryMetaDataTest : public SampleBinTest
{
protected:
    // The same packed-file setup as readFully, but it calls readLibraryMetaData and passes that
    // call's result out through succeeded.
    juce::StringArray readMeta (PackedBinBuilder& builder, Instrument& instrument, bool& succeeded)
    {
        builder.writeTo (file);
        SampleBin bin;
        ErrorInfo errors;
        succeeded = bin.readLibraryMetaData (path(), instrument, false, errors);
        return errors.messages;
    }
};

TEST_F (LibraryMetaDataTest, FillsTheRecordFromTheFirstThreeChaptersInAnyOrder)
{
    PackedBinBuilder builder;
    // [KEY] comes before [META] to show that the three chapters may come in any order. The [NOT
    // READ] chapter after the icon must not affect the result.
    builder.header().chapter ("[KEY]", "k").chapter ("[META]", PackedBinBuilder::metaXml).text ("[ICON]").image (makePng (5, 3));
    builder.text ("[NOT READ]");
    Instrument instrument;
    bool succeeded = false;
    EXPECT_TRUE (readMeta (builder, instrument, succeeded).isEmpty());
    ASSERT_TRUE (succeeded);
    // These values are the ones held in PackedBinBuilder::metaXml.
    EXPECT_EQ (instrument.name, "Strings");
    EXPECT_EQ (instrument.manufacturer, "Glimmerack");
    EXPECT_EQ (instrument.version, "1.2");
    EXPECT_EQ (instrument.type, "Orchestral");
    EXPECT_EQ (instrument.subType, "Ensemble");
    EXPECT_TRUE (instrument.playsPatterns);
    EXPECT_EQ (instrument.icon.getWidth(), 5);
    // The record points at the file that was read, and isFolder follows the false flag passed in.
    EXPECT_EQ (instrument.path, path());
    EXPECT_FALSE (instrument.isFolder);
}

TEST_F (LibraryMetaDataTest, RefusesOtherChaptersBeforeTheIconAndDamage)
{
    struct Case
    {
        const char* what;
        std::function<void (PackedBinBuilder&)> build;
        juce::String expected;
    };
    // Any chapter other than the meta, key or icon chapters among the first three is refused by
    // name. At end of file the name read is empty, which gives the bare "Invalid meta data chapter
    // name: " message.
    const Case cases[] = {
        { "setup before icon", [] (auto& b) { b.header().chapter ("[META]", "<Meta/>").chapter ("[SETUP]", "<Instrument/>").text ("[ICON]").integer (0); },
          "Invalid meta data chapter name: [SETUP]" },
        { "end of file", [] (auto& b) { b.header().chapter ("[META]", "<Meta/>"); }, "Invalid meta data chapter name: " },
        { "no Meta root", [] (auto& b) { b.header().chapter ("[META]", "<meta2/>"); }, "meta.xml has no Meta tag." },
        { "icon cut short", [] (auto& b) { b.header().text ("[ICON]").integer (100).raw ("abc", 3); }, SampleBin::corruptedMessage },
        { "meta text cut short", [] (auto& b) { b.header().text ("[META]").integer (1 << 30); }, SampleBin::corruptedMessage },
    };
    for (auto& testCase : cases)
    {
        PackedBinBuilder builder;
        testCase.build (builder);
        Instrument instrument;
        // Starts as true, so the expectation proves that readMeta set it to false.
        bool succeeded = true;
        EXPECT_EQ (readMeta (builder, instrument, succeeded), juce::StringArray (testCase.expected)) << testCase.what;
        EXPECT_FALSE (succeeded) << testCase.what;
    }
}

//==============================================================================
class FolderBinTest : public ::testing::Test
{
protected:
    // A fresh temporary path; SetUp builds BIN_Strings beneath it, and TearDown removes the whole
    // tree.
    juce::File root = juce::File::createTempFile ("folder-bins");
    juce::File folder = root.getChildFile ("BIN_Strings");

    // Each test starts from a complete folder bin and then damages it.
    void SetUp() override { makeBinFolder (folder); }
    void TearDown() override { root.deleteRecursively(); }

    juce::StringArray read (SampleBin& bin)
    {
        ErrorInfo errors;
        bin.read (folder.getFullPathName(), true, errors);
        return errors.messages;
    }
};

TEST_F (FolderBinTest, ReadsDocumentsImagesAndSampleFormats)
{
    SampleBin bin;
    EXPECT_TRUE (read (bin).isEmpty());
    ASSERT_TRUE (bin.isReady());
    EXPECT_TRUE (bin.isFolder());
    // The name is the folder's name without its BIN_ prefix.
    EXPECT_EQ (bin.getName(), "Strings");
    EXPECT_EQ (bin.getImages().count ("knob"), 1u);
    // The folder's icon is not listed among its images.
    EXPECT_EQ (bin.getImages().count ("icon"), 0u);

    ASSERT_EQ (bin.getSamples().size(), 2u);
    auto* cello = bin.getSample ("cello");
    auto* bass = bin.getSample ("bass");
    ASSERT_NE (cello, nullptr);
    ASSERT_NE (bass, nullptr);
    EXPECT_TRUE (cello->isFile());
    // Folder samples are files on disk rather than offsets into a stream.
    EXPECT_EQ (cello->getFilePath(), folder.getChildFile ("samples/cello.aif").getFullPathName());
    EXPECT_EQ (cello->getNumChannels(), 2);
    EXPECT_EQ (cello->getBitsPerSample(), 24);
    EXPECT_EQ (cello->getLengthInSamples(), 3);
    EXPECT_EQ (cello->getSampleRate(), 44100);
    EXPECT_EQ (bass->getNumChannels(), 1);
    EXPECT_EQ (bass->getBitsPerSample(), 16);
}

TEST_F (FolderBinTest, NamesComeFromTheFolderLessItsPrefix)
{
    EXPECT_EQ (SampleBin::nameOf (juce::File ("/x/BIN_Strings"), true), "Strings");
    // A bare prefix, or a name too short to hold it, gives an empty name.
    EXPECT_EQ (SampleBin::nameOf (juce::File ("/x/BIN_"), true), "");
    EXPECT_EQ (SampleBin::nameOf (juce::File ("/x/BIN"), true), "");
    // For a packed file, the name is the file name without its extension.
    EXPECT_EQ (SampleBin::nameOf (juce::File ("/x/Strings.bin"), false), "Strings");
}

TEST_F (FolderBinTest, MissingImagesFolderIsFineAndMissingSamplesFolderIsReported)
{
    // With no images folder, the read succeeds silently and yields no images.
    folder.getChildFile ("images").deleteRecursively();
    SampleBin bin;
    EXPECT_TRUE (read (bin).isEmpty());
    EXPECT_TRUE (bin.isReady());
    EXPECT_TRUE (bin.getImages().empty());

    folder.getChildFile ("samples").deleteRecursively();
    // The same bin is read again. A missing samples folder is reported, yet the bin stays ready
    // with no samples; note there is no space after the colon in the message.
    EXPECT_EQ (read (bin), juce::StringArray ("samples folder does not exist:" + folder.getFullPathName() + "/samples"));
    EXPECT_TRUE (bin.isReady());
    EXPECT_TRUE (bin.getSamples().empty());
}

TEST_F (FolderBinTest, ReportsTheFirstMissingOrWrongDocument)
{
    // Both reads use the same bin, and each reports only the first problem it meets. The second
    // read still has the wrong ui.xml but reports setup.xml, so setup.xml is checked first.
    SampleBin bin;
    folder.getChildFile ("ui.xml").replaceWithText ("<Layout/>");
    EXPECT_EQ (read (bin), juce::StringArray ("ui.xml has no UI tag."));
    EXPECT_FALSE (bin.isReady());

    folder.getChildFile ("setup.xml").deleteFile();
    EXPECT_EQ (read (bin), juce::StringArray ("Can't load setup.xml"));
    EXPECT_FALSE (bin.isReady());
}

TEST_F (FolderBinTest, BadImagesAndSampleFilesAreReportedAndSkipped)
{
    folder.getChildFile ("images/broken.png").replaceWithText ("not an image");
    folder.getChildFile ("samples/noise.aif").replaceWithText ("not audio");
    SampleBin bin;
    auto messages = read (bin);
    // Sorting makes the comparison independent of the order in which images and samples are
    // loaded.
    messages.sort (false);
    EXPECT_EQ (messages, juce::StringArray ({ "Can't load image broken", "Invalid file format: noise" }));
    EXPECT_TRUE (bin.isReady());
    // Both good samples remain; the noise file is skipped.
    EXPECT_EQ (bin.getSamples().size(), 2u);
}

// An AIFF header may claim any number of frames (its COMM and SSND chunks both); the loading task would
// allocate them all (100 million frames from a file of about a hundred bytes, 8 GiB for 2^31 - 1).
TEST_F (FolderBinTest, SampleFilesClaimingMoreFramesThanTheyHoldAreRefused)
{
    // Two claims are tried: 100 million frames and the largest positive 32-bit count.
    for (const juce::uint32 claimedFrames : { 100000000u, 0x7fffffffu })
    {
        SCOPED_TRACE (juce::String (claimedFrames));
        auto aiff = folder.getChildFile ("samples/liar.aif");
        // A valid three-frame mono 16-bit AIFF is written first, then its header is patched in
        // memory.
        writeAiff (aiff, 1, 16, { 0.5f, 0.25f, 0.0f });
        juce::MemoryBlock bytes;
        ASSERT_TRUE (aiff.loadFileAsData (bytes));
        // COMM chunk: id, size, channels (2 bytes), then the frame count; SSND chunk: id, then the size
        // of its data, which the reader also takes the length from. Both big-endian.
        auto* data = static_cast<char*> (bytes.getData());
        // Stores the value most significant byte first, so 0x7ffffff0 becomes the bytes 7f ff ff
        // f0.
        auto writeBigEndian = [] (char* at, juce::uint32 value) {
            for (int i = 0; i < 4; ++i)
                at[i] = (char) (value >> (24 - 8 * i));
        };
        // Offsets count from each chunk id. The COMM frame count sits at 4 id bytes + 4 size bytes
        // + 2 channel bytes = 10, and the SSND size comes right after its id, at 4.
        for (auto [chunk, offset, value] : { std::tuple<const char*, int, juce::uint32> { "COMM", 10, claimedFrames },
                                             std::tuple<const char*, int, juce::uint32> { "SSND", 4, 0x7ffffff0u } })
        {
            // Finds the first occurrence of the chunk id; the assertion stops the test if the
            // written file lacks that chunk.
            auto* found = std::search (data, data + bytes.getSize(), chunk, chunk + 4);
            ASSERT_NE (found, data + bytes.getSize());
            writeBigEndian (found + offset, value);
        }
        aiff.replaceWithData (bytes.getData(), bytes.getSize());

        SampleBin bin;
        // Only the patched file is refused; the other samples still load.
        EXPECT_EQ (read (bin), juce::StringArray ("Sample file claims more audio than it holds: liar"));
        EXPECT_EQ (bin.getSample ("liar"), nullptr);
        EXPECT_NE (bin.getSample ("cello"), nullptr);
    }
}

TEST_F (FolderBinTest, LibraryMetaDataNeedsMetaAndIcon)
{
    SampleBin bin;
    Instrument instrument;
    ErrorInfo errors;
    // For a folder bin, readLibraryMetaData needs both meta.xml and icon.png.
    ASSERT_TRUE (bin.readLibraryMetaData (folder.getFullPathName(), instrument, true, errors));
    EXPECT_EQ (instrument.name, "Strings");
    EXPECT_TRUE (instrument.isFolder);
    EXPECT_EQ (instrument.path, folder.getFullPathName());
    EXPECT_TRUE (instrument.icon.isValid());

    folder.getChildFile ("meta.xml").replaceWithText ("<NotMeta/>");
    // A wrong meta root makes the call fail without setting the error flag.
    EXPECT_FALSE (bin.readLibraryMetaData (folder.getFullPathName(), instrument, true, errors));
    EXPECT_FALSE (errors.error);

    folder.getChildFile ("meta.xml").replaceWithText ("<Meta/>");
    folder.getChildFile ("icon.png").deleteFile();
    EXPECT_FALSE (bin.readLibraryMetaData (folder.getFullPathName(), instrument, true, errors));
    // errors was not cleared after the wrong-root call, so this single message shows that call
    // added none.
    EXPECT_EQ (errors.messages, juce::StringArray ("Can't load icon.png"));

    // Cleared so the next check sees only the meta.xml message.
    errors.clear();
    folder.getChildFile ("meta.xml").deleteFile();
    EXPECT_FALSE (bin.readLibraryMetaData (folder.getFullPathName(), instrument, true, errors));
    EXPECT_EQ (errors.messages, juce::StringArray ("Can't load meta.xml(a): " + folder.getChildFile ("meta.xml").getFullPathName()));
}
}  // namespace

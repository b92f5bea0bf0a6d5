#include "BinFixtures.h"

#include "bins/InstrumentLibrary.h"
#include "processor/PluginProcessor.h"

using namespace binfixtures;

namespace
{
class InstrumentLibraryScanTest : public ::testing::Test
{
protected:
    juce::File root = juce::File::createTempFile ("library");
    juce::File library = root.getChildFile ("QuorvaneBins");

    void SetUp() override { library.createDirectory(); }
    void TearDown() override { root.deleteRecursively(); }

    void writePackedStrings (const juce::File& file)
    {
        PackedBinBuilder builder;
        builder.header().standardChapters().text ("[SAMPLES]").integer (0);
        builder.writeTo (file);
    }

    static juce::StringArray namesOf (const InstrumentLibrary& instruments)
    {
        juce::StringArray names;
        for (auto& instrument : instruments.getInstruments())
            names.add (instrument.name);
        return names;
    }
};

TEST_F (InstrumentLibraryScanTest, ListsPackedBinsBeforeStarredFoldersAndLeavesOutWhatItCannotRead)
{
    makeBinFolder (library.getChildFile ("deep/BIN_Strings"));
    writePackedStrings (library.getChildFile ("orchestra/Strings.bin"));
    library.getChildFile ("junk.bin").replaceWithText ("not a bin at all");
    library.getChildFile ("BIN_Broken").createDirectory();
    library.getChildFile ("NotABin").createDirectory();
    ASSERT_TRUE (library.createSymbolicLink (library.getChildFile ("deep/loop"), true));  // a folder cycle

    InstrumentLibrary instruments;
    ErrorInfo errors;
    instruments.scanLibraryFolder (library, errors);

    EXPECT_EQ (namesOf (instruments), juce::StringArray ({ "Strings", "*Strings" }));
    EXPECT_EQ (errors.messages, juce::StringArray ("Can't load meta.xml(a): " + library.getChildFile ("BIN_Broken/meta.xml").getFullPathName()));

    auto& packed = instruments.getInstruments()[0];
    EXPECT_FALSE (packed.isFolder);
    EXPECT_TRUE (packed.playsPatterns);
    EXPECT_EQ (packed.path, library.getChildFile ("orchestra/Strings.bin").getFullPathName());
    auto& folder = instruments.getInstruments()[1];
    EXPECT_TRUE (folder.isFolder);
    EXPECT_EQ (folder.path, library.getChildFile ("deep/BIN_Strings").getFullPathName());
}

TEST_F (InstrumentLibraryScanTest, TheProcessorScansTheLibraryItFinds)
{
    writePackedStrings (library.getChildFile ("Strings.bin"));
    InstrumentLibrary::Locations locations;
    locations.pluginFolder = root;
    locations.documentsFolder = root.getChildFile ("no-documents");
    SimpleSamplerComponentAudioProcessor processor (locations);
    auto& data = processor.getDataContainer();
    EXPECT_FALSE (data.startupErrors.error);
    EXPECT_EQ (data.binsFolder, library.getFullPathName());
    EXPECT_EQ (namesOf (data.instrumentLibrary), juce::StringArray ("Strings"));
}
} // namespace

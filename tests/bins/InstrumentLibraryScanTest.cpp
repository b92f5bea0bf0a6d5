#include "BinFixtures.h"

#include "bins/InstrumentLibrary.h"
#include "processor/PluginProcessor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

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

// A named pipe called *.bin (or a bin folder's meta.xml) blocked the scan for ever: the scan opens only
// regular files. A linked folder may lead anywhere (a link to a system folder made the scan walk all of
// it), so linked folders are not searched; a link that is itself a bin file or bin folder is listed.
TEST_F (InstrumentLibraryScanTest, OpensOnlyRegularFilesAndSearchesNoLinkedFolder)
{
    auto outside = root.getChildFile ("elsewhere");
    writePackedStrings (outside.getChildFile ("Hidden.bin"));
    makeBinFolder (outside.getChildFile ("BIN_Hidden"), "Hidden");
    makeBinFolder (outside.getChildFile ("BIN_Linked"), "Linked");
    ASSERT_TRUE (outside.createSymbolicLink (library.getChildFile ("system"), true));
    ASSERT_TRUE (outside.getChildFile ("BIN_Linked").createSymbolicLink (library.getChildFile ("BIN_Linked"), true));
    writePackedStrings (library.getChildFile ("Strings.bin"));

    const juce::File pipes[] = { library.getChildFile ("Pipe.bin"), library.getChildFile ("BIN_Pipe/meta.xml") };
    pipes[1].getParentDirectory().createDirectory();
    for (auto& pipe : pipes)
        ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    InstrumentLibrary instruments;
    ErrorInfo errors;
    std::promise<void> scanned;
    std::thread scan ([&] { instruments.scanLibraryFolder (library, errors); scanned.set_value(); });
    const bool finished = scanned.get_future().wait_for (std::chrono::seconds (20)) == std::future_status::ready;
    if (! finished)
        for (auto& pipe : pipes)  // a writer lets a blocked open return, so that the test can end
            ::close (::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));
    scan.join();

    ASSERT_TRUE (finished) << "the scan opened a named pipe";
    EXPECT_EQ (namesOf (instruments), juce::StringArray ({ "Strings", "*Linked" }));
    EXPECT_EQ (errors.messages, juce::StringArray ("Can't load meta.xml(a): " + pipes[1].getFullPathName()));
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

// An instrument in both forms is offered once, by its packed bin wherever in the list that sits; a
// name found only as a folder is offered by the folder, and distinct instruments all show, in order.
TEST (InstrumentLibraryChoices, ShowEachInstrumentOnceAndItsPackedBinWhenThereIsOne)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, bool>> entries;  // name as listed, is a folder
        std::vector<size_t> expected;
    };
    const std::vector<Case> cases {
        { "packed then folder", { { "Keys", false }, { "*Keys", true } }, { 0 } },
        { "folder then packed", { { "*Keys", true }, { "Keys", false } }, { 1 } },
        { "folder only", { { "Drums", false }, { "*Keys", true } }, { 0, 1 } },
        { "two folders of one name", { { "*Keys", true }, { "*Keys", true } }, { 0 } },
        { "a packed bin whose name starts with a star is not a folder", { { "*Odd", false }, { "*Odd", true } }, { 0, 1 } },
        { "distinct names keep their order", { { "B", false }, { "A", false }, { "*B", true }, { "*C", true } }, { 0, 1, 3 } },
    };
    for (auto& c : cases)
    {
        InstrumentLibrary library;
        ErrorInfo errors;
        for (auto& [name, isFolder] : c.entries)
        {
            Instrument instrument;
            instrument.name = name;
            instrument.isFolder = isFolder;
            library.addAvailableInstrumentBin (instrument, errors);
        }
        EXPECT_EQ (library.entriesToShow(), c.expected) << c.what;
    }
}
}  // namespace

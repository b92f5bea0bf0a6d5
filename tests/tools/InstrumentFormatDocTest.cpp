#include "RenderToolFixture.h"
#include "bins/BinFixtures.h"

#include "bins/MetaDocumentNames.h"
#include "bins/SampleBin.h"
#include "definitions/SetupDocumentNames.h"
#include "ui/LayoutDocumentNames.h"

#include <map>
#include <set>

// docs/instrument-format.md against the tools and readers: its worked example is built exactly as
// written (its shell blocks run in order with the tools of this build on the path, its file blocks are
// written where they say, between them; the samples and the MIDI file the text starts from are made
// here), every name the readers read is described, and the defaults it states are the readers'.

namespace
{
struct Block
{
    juce::String kind;  // "sh" or a file path
    juce::String text;
};

// The fenced blocks after the worked example's heading: "```sh" and "```xml file="<path>"".
std::vector<Block> exampleBlocks (const juce::String& markdown)
{
    std::vector<Block> blocks;
    auto lines = juce::StringArray::fromLines (markdown.fromFirstOccurrenceOf ("## Worked example", false, false));
    for (int i = 0; i < lines.size(); ++i)
    {
        if (! lines[i].startsWith ("```") || lines[i] == "```")
            continue;
        Block block;
        block.kind = lines[i] == "```sh" ? juce::String ("sh") : lines[i].fromFirstOccurrenceOf ("file=\"", false, false).upToLastOccurrenceOf ("\"", false, false);
        while (++i < lines.size() && lines[i] != "```")
            block.text << lines[i] << "\n";
        blocks.push_back (block);
    }
    return blocks;
}

void writeDrum (const juce::File& file, double frequency)
{
    juce::AudioBuffer<float> audio (1, 9600);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.5f * (float) (std::sin (i * frequency * juce::MathConstants<double>::twoPi / 48000.0) * std::exp (-i / 2000.0)));
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (file.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::String page()
{
    return juce::File (QUORVANE_SOURCE_DIR "/docs/instrument-format.md").loadFileAsString();
}

// The part of the page from a "## " heading to the next one.
juce::String section (const juce::String& heading)
{
    return page().fromFirstOccurrenceOf ("\n" + heading + "\n", false, false).upToFirstOccurrenceOf ("\n## ", false, false);
}

// The cells of the table rows ("| `...") of a section, trimmed.
std::vector<juce::StringArray> tableRows (const juce::String& text)
{
    std::vector<juce::StringArray> rows;
    for (auto& line : juce::StringArray::fromLines (text))
        if (line.startsWith ("| `"))
        {
            juce::StringArray cells;
            cells.addTokens (line.substring (1, line.length() - 1), "|", "");
            cells.trim();
            rows.push_back (cells);
        }
    return rows;
}

// Every element and attribute name that a document's reader reads is described in its section.
TEST (InstrumentFormatDoc, DescribesEveryNameTheReadersRead)
{
    struct Document
    {
        const char* heading;
        std::vector<const char*> names;
    };
    std::vector<Document> documents {
        { "## meta.xml", {} },
        { "## setup.xml", {} },
        { "## ui.xml", {} },
    };
    documents[0].names.insert (documents[0].names.end(), std::begin (MetaDocumentNames::tags), std::end (MetaDocumentNames::tags));
    documents[0].names.insert (documents[0].names.end(), std::begin (MetaDocumentNames::attributes), std::end (MetaDocumentNames::attributes));
    documents[1].names.insert (documents[1].names.end(), std::begin (SetupDocumentNames::tags), std::end (SetupDocumentNames::tags));
    documents[1].names.insert (documents[1].names.end(), std::begin (SetupDocumentNames::attributes), std::end (SetupDocumentNames::attributes));
    documents[2].names.insert (documents[2].names.end(), std::begin (LayoutDocumentNames::tags), std::end (LayoutDocumentNames::tags));
    documents[2].names.insert (documents[2].names.end(), std::begin (LayoutDocumentNames::attributes), std::end (LayoutDocumentNames::attributes));

    for (auto& document : documents)
    {
        const auto text = section (document.heading);
        ASSERT_TRUE (text.isNotEmpty()) << document.heading;
        for (auto* name : document.names)
            EXPECT_TRUE (text.contains ("`" + juce::String (name) + "`")) << document.heading << " does not describe " << name;
    }
}

// The defaults that the meta.xml table states are what the library reads from a metadata document
// that gives nothing.
TEST (InstrumentFormatDoc, MetaDefaultsAreTheReaders)
{
    quorvane::test::TemporaryFolder folder;
    const auto bin = binfixtures::makeBinFolder (folder.child ("BIN_Empty"));
    bin.getChildFile ("meta.xml").replaceWithText ("<Meta/>");
    Instrument read;
    SampleBin reader;
    ErrorInfo errors;
    ASSERT_TRUE (reader.readLibraryMetaData (bin.getFullPathName(), read, true, errors)) << errors.messages.joinIntoString ("\n");

    using namespace MetaDocumentNames;
    const std::map<juce::String, juce::String> readValues {
        { Tag::Manufacturer, read.manufacturer },
        { Tag::Instrument, read.name },
        { Tag::Version, read.version },
        { Tag::Type, read.type },
        { Tag::SubType, read.subType },
        { juce::String (Tag::Properties) + "/" + Attribute::playsPatterns, read.playsPatterns ? "yes" : "no" },
    };
    std::set<juce::String> documented;
    for (auto& row : tableRows (section ("## meta.xml")))
    {
        ASSERT_GE (row.size(), 3) << row.joinIntoString ("|");
        const auto name = row[0].removeCharacters ("`") + (row[1].isEmpty() ? juce::String() : "/" + row[1].removeCharacters ("`"));
        const auto stated = row[2] == "(empty)" ? juce::String() : row[2];
        ASSERT_EQ (readValues.count (name), 1u) << "the table names " << name;
        EXPECT_EQ (stated, readValues.at (name)) << name;
        documented.insert (name);
    }
    EXPECT_EQ (documented.size(), readValues.size());
}

TEST (InstrumentFormatDoc, WorkedExampleBuildsAPlayableInstrument)
{
    const auto blocks = exampleBlocks (page());
    ASSERT_EQ (blocks.size(), 4u) << "two shell blocks around two file blocks";

    quorvane::test::TemporaryFolder folder;
    folder.child ("samples").createDirectory();
    writeDrum (folder.child ("samples/kick.wav"), 60.0);
    writeDrum (folder.child ("samples/snare.wav"), 200.0);
    juce::MidiMessageSequence beat;
    beat.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 110), 0);
    beat.addEvent (juce::MidiMessage::noteOff (10, 36), 1);  // let go at once: the one-shot drums ring on
    beat.addEvent (juce::MidiMessage::noteOn (10, 37, (juce::uint8) 110), 480);
    beat.addEvent (juce::MidiMessage::noteOff (10, 37), 481);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (beat);
    {
        juce::FileOutputStream out (folder.child ("beat.mid"));
        midi.writeTo (out);
    }

    const juce::String path = QUORVANE_BINARY_DIR "/tools/quorvane-bin:" QUORVANE_BINARY_DIR "/tools/quorvane-render:/usr/bin:/bin";
    for (auto& block : blocks)
    {
        if (block.kind != "sh")
        {
            ASSERT_TRUE (folder.child (block.kind).replaceWithText (block.text)) << block.kind;
            continue;
        }
        juce::ChildProcess shell;
        ASSERT_TRUE (shell.start (juce::StringArray { "/bin/sh", "-c", "cd " + rendertool::quoted (folder.get().getFullPathName()) + " && PATH=" + path + " && exec 2>&1 && " + block.text.trim().replace ("\n", " && ") }));
        const auto output = shell.readAllProcessOutput();
        shell.waitForProcessToFinish (60000);
        ASSERT_EQ (shell.getExitCode(), 0u) << block.text << output;
    }

    auto read = [&folder] (const char* name) {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (folder.child (name)));
        juce::AudioBuffer<float> samples (2, reader != nullptr ? (int) reader->lengthInSamples : 0);
        if (reader != nullptr)
            reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
        return samples;
    };
    const auto fromFolder = read ("folder.wav");
    const auto fromPacked = read ("packed.wav");
    ASSERT_GT (fromFolder.getNumSamples(), 48000);
    // The snare at half a second sounds although its key was let go one tick after it was struck.
    EXPECT_GT (fromFolder.getMagnitude (0, 24000 + 480, 4000), 0.05f);
    EXPECT_TRUE (rendertool::sameSamples (fromFolder, 0, fromPacked, 0, 2));
}
}  // namespace

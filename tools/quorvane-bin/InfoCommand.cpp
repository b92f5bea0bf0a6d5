// quorvane-bin info: prints what a packed bin or bin folder holds.

#include "Command.h"

#include "bins/SampleBin.h"

#include <iomanip>

namespace
{
// What info gathers: the instrument from the metadata read, whether that read succeeded, the fully
// read content, and the merged messages.
struct BinReport
{
    juce::File bin;
    bool isFolder = false;
    Instrument instrument;
    // Gates the metadata lines and the metadata JSON object; the instrument's fields are shown
    // only when this is true.
    bool metadataRead = false;
    SampleBin content;
    ErrorInfo errors;
};

// Reads the bin the two ways the plug-in does: the library's metadata read and the full read. A
// message that both give is kept once.
void readBin (BinReport& report)
{
    // Both reads run regardless of each other's outcome, each into its own ErrorInfo, so one
    // failing does not hide the other's messages.
    auto path = report.bin.getFullPathName();
    ErrorInfo metadataErrors, contentErrors;
    SampleBin metadataView;
    report.metadataRead = metadataView.readLibraryMetaData (path, report.instrument, report.isFolder, metadataErrors);
    report.content.read (path, report.isFolder, contentErrors);

    // Metadata messages come first; a content message with exactly the same text is dropped, so a
    // text both reads produce shows once, while messages differing in any character are both kept.
    report.errors = metadataErrors;
    for (auto& message : contentErrors.messages)
        if (! report.errors.messages.contains (message))
            report.errors.addUncoded (message);
    // The not-a-sample-bin message is added only when neither read collected an error.
    if (! report.errors.error && ! report.content.isReady())
        report.errors.addUncoded (path + " is not a sample bin.");
}

// Packed samples have a data offset in the bin; folder samples have none (null in JSON) but a file
// path instead.
juce::var sampleToJson (const SampleBinSample& sample, bool isFolder)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("name", sample.getName());
    object->setProperty ("sampleRate", sample.getSampleRate());
    object->setProperty ("channels", sample.getNumChannels());
    object->setProperty ("bitsPerSample", sample.getBitsPerSample());
    object->setProperty ("frames", sample.getLengthInSamples());
    object->setProperty ("dataOffset", isFolder ? juce::var() : juce::var (sample.getDataOffset()));
    if (isFolder)
        object->setProperty ("file", sample.getFilePath());
    return object;
}

juce::String toJson (const BinReport& report)
{
    auto& bin = report.content;
    auto& instrument = report.instrument;
    auto* root = new juce::DynamicObject();
    juce::var result (root);
    root->setProperty ("path", report.bin.getFullPathName());
    root->setProperty ("form", report.isFolder ? "folder" : "packed");
    root->setProperty ("name", SampleBin::nameOf (report.bin, report.isFolder));
    // Only the packed form has a format version and chapters; a folder's JSON leaves both keys
    // out.
    if (! report.isFolder)
        root->setProperty ("version", bin.getVersion());
    root->setProperty ("ready", bin.isReady());

    auto* meta = new juce::DynamicObject();
    meta->setProperty ("instrument", instrument.name);
    meta->setProperty ("manufacturer", instrument.manufacturer);
    meta->setProperty ("version", instrument.version);
    meta->setProperty ("type", instrument.type);
    meta->setProperty ("subType", instrument.subType);
    meta->setProperty ("playsPatterns", instrument.playsPatterns);
    meta->setProperty ("hasIcon", instrument.icon.isValid());
    // A var takes ownership of meta only in the true branch; otherwise nothing owns it, so it is
    // deleted here after its properties were set for nothing.
    root->setProperty ("metadata", report.metadataRead ? juce::var (meta) : juce::var());
    if (! report.metadataRead)
        delete meta;

    if (! report.isFolder)
    {
        juce::Array<juce::var> chapters;
        for (auto& chapter : bin.getChapters())
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("name", chapter.name);
            object->setProperty ("position", chapter.position);
            chapters.add (object);
        }
        root->setProperty ("chapters", chapters);
    }

    juce::Array<juce::var> images;
    // Only the image names go into the JSON; the text output adds each image's size.
    for (auto& [name, image] : bin.getImages())
        images.add (name);
    root->setProperty ("images", images);

    juce::Array<juce::var> samples;
    for (auto& sample : bin.getSamples())
        samples.add (sampleToJson (*sample, report.isFolder));
    root->setProperty ("samples", samples);

    juce::Array<juce::var> messages;
    for (auto& message : report.errors.messages)
        messages.add (message);
    root->setProperty ("messages", messages);

    return juce::JSON::toString (result, false);
}

// Fixed-width text: labels are padded to 16 columns, then comes the sample table with a
// left-aligned, 24-wide name and right-aligned numbers.
void printText (const BinReport& report)
{
    auto& bin = report.content;
    auto& instrument = report.instrument;
    std::cout << "Bin:            " << report.bin.getFullPathName() << "\n"
              << "Form:           " << (report.isFolder ? "folder" : "packed") << "\n"
              << "Name:           " << SampleBin::nameOf (report.bin, report.isFolder) << "\n";
    if (! report.isFolder)
        std::cout << "Format version: " << bin.getVersion() << "\n";

    if (report.metadataRead)
        std::cout << "Instrument:     " << instrument.name << "\n"
                  << "Manufacturer:   " << instrument.manufacturer << "\n"
                  << "Version:        " << instrument.version << "\n"
                  << "Type:           " << instrument.type << "\n"
                  << "SubType:        " << instrument.subType << "\n"
                  << "Plays patterns: " << (instrument.playsPatterns ? "yes" : "no") << "\n"
                  << "Icon:           " << (instrument.icon.isValid() ? juce::String (instrument.icon.getWidth()) + " x " + juce::String (instrument.icon.getHeight()) : juce::String ("none")) << "\n";

    if (! report.isFolder)
    {
        std::cout << "Chapters:\n";
        for (auto& chapter : bin.getChapters())
            std::cout << "  " << std::left << std::setw (12) << chapter.name << " at " << chapter.position << "\n";
    }

    std::cout << "Images:         " << bin.getImages().size() << "\n";
    for (auto& [name, image] : bin.getImages())
        std::cout << "  " << name << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";

    std::cout << "Samples:        " << bin.getSamples().size() << "\n";
    // With no samples, the count line ends the output, without an empty table header.
    if (bin.getSamples().empty())
        return;
    std::cout << "  " << std::left << std::setw (24) << "name" << std::right << std::setw (8) << "rate" << std::setw (10) << "channels"
              << std::setw (6) << "bits" << std::setw (12) << "frames" << std::setw (14) << "data offset"
              << "\n";
    // Folder samples show "-" in the data offset column.
    for (auto& sample : bin.getSamples())
        std::cout << "  " << std::left << std::setw (24) << sample->getName() << std::right << std::setw (8) << sample->getSampleRate()
                  << std::setw (10) << sample->getNumChannels() << std::setw (6) << sample->getBitsPerSample()
                  << std::setw (12) << sample->getLengthInSamples() << std::setw (14)
                  << (report.isFolder ? juce::String ("-") : juce::String (sample->getDataOffset())) << "\n";
}

// Forward declaration, as infoCommand refers to runInfo before its body.
int runInfo (const juce::StringArray& arguments);
}  // namespace

// extern gives the const definition external linkage for main.cpp.
extern const Command infoCommand;
const Command infoCommand {
    "info", "<bin-or-folder> [--json]", "Prints a bin's metadata, chapters (packed form) and samples.",
    "One row per sample: name, rate, channels, bits, frames, data offset (packed form). With --json the\n"
    "same content is printed as one JSON object, messages included. Problems are printed to standard\n"
    "error, one message a line, and give exit status 1.",
    runInfo
};

namespace
{
int runInfo (const juce::StringArray& arguments)
{
    std::string binName;
    bool json = false;
    CLI::App app;
    app.add_option ("bin", binName)->required();
    app.add_flag ("--json", json);
    if (! parseArguments (infoCommand, app, arguments))
        return ExitStatus::wrongUsage;

    BinReport report;
    report.bin = fileFromArgument (binName);
    // A path that is not a directory is taken as a packed bin; only its existence is checked
    // before reading.
    report.isFolder = report.bin.isDirectory();
    // Checked first, so a missing path yields one plain message instead of whatever both reads
    // would collect.
    if (! report.bin.exists())
    {
        std::cerr << "Bin file " << report.bin.getFullPathName() << " does not exist.\n";
        return ExitStatus::problems;
    }
    readBin (report);

    // The report is printed even when messages were collected; in JSON they are part of the
    // object, yet they are also printed to standard error below.
    if (json)
        std::cout << toJson (report) << "\n";
    else
        printText (report);

    if (report.errors.error)
    {
        printMessages (report.errors);
        return ExitStatus::problems;
    }
    return ExitStatus::success;
}
}  // namespace

// quorvane-bin unpack: writes the folder form of a packed bin into a new folder.

#include "AiffSampleWriter.h"
#include "Command.h"

#include "bins/BinAudioFormat.h"
#include "bins/SampleBin.h"

#include <set>

namespace
{
// A name that becomes a file name inside the output folder must stay a plain file name there, and
// must come back as the same name when the folder is packed again.
juce::String problemWithName (const juce::String& kind, const juce::String& name, const char* extension)
{
    // Checked in order: empty, escaping the folder, then the extension. A name gets only the first
    // problem that applies.
    if (name.isEmpty())
        return "An empty " + kind + " name cannot be written as a file.";
    // "a/b", "..", "." and names with an embedded NUL could address a file outside the output
    // folder or a different file.
    if (name.containsAnyOf ("/\\") || name.contains ("..") || name == "." || name.containsChar (0))
        return "The " + kind + " name \"" + name + "\" would leave the output folder; nothing was written.";
    // A sample named "snare.aif" would be written as "snare.aif.aif".
    if (name.contains (extension))
        return "The " + kind + " name \"" + name + "\" contains \"" + extension + "\" and would not read back as the same name.";
    return {};
}

bool checkNames (const SampleBin& bin, ErrorInfo& errors)
{
    std::set<juce::String> sampleNames;
    for (auto& sample : bin.getSamples())
    {
        // Each sample gets only its first problem: name, then duplicate, then format.
        auto problem = problemWithName ("sample", sample->getName(), ".aif");
        if (problem.isNotEmpty())
            errors.addUncoded (problem);
        else if (! sampleNames.insert (sample->getName()).second)
            errors.addUncoded ("Two samples are named " + sample->getName() + "; their files would overwrite each other.");
        else if (! BinAudioFormat::isDecodable (*sample) || sample->getSampleRate() < 2)
            errors.addUncoded ("Sample " + sample->getName() + " (rate " + juce::String (sample->getSampleRate()) + ", "
                               + juce::String (sample->getNumChannels()) + " channels, " + juce::String (sample->getBitsPerSample())
                               + " bits) cannot be written as AIFF.");
    }
    // Images are copied as raw bytes, so only their names are checked.
    for (auto& [name, range] : bin.getImageDataRanges())
    {
        auto problem = problemWithName ("image", name, ".png");
        if (problem.isNotEmpty())
            errors.addUncoded (problem);
    }
    return ! errors.error;
}

// Seeks to the range start and must read exactly range.getLength() bytes. A failed seek, a short
// read or a failed write all give the same single message.
bool copyRange (juce::InputStream& in, juce::Range<juce::int64> range, const juce::File& file, ErrorInfo& errors)
{
    juce::MemoryBlock bytes;
    if (! in.setPosition (range.getStart()) || in.readIntoMemoryBlock (bytes, (ssize_t) range.getLength()) != (size_t) range.getLength()
        || ! file.replaceWithData (bytes.getData(), bytes.getSize()))
    {
        errors.addUncoded ("Could not write " + file.getFullPathName());
        return false;
    }
    return true;
}

bool writeText (const juce::File& file, const juce::String& text, ErrorInfo& errors)
{
    if (! file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()))
    {
        errors.addUncoded ("Could not write " + file.getFullPathName());
        return false;
    }
    return true;
}

bool writeFolder (const SampleBin& bin, const juce::File& folder, ErrorInfo& errors)
{
    // All copies and sample writes read from the bin's one stream, and each copy seeks first, so
    // the order does not depend on the stream's position.
    auto& in = *bin.getStream();
    auto images = folder.getChildFile ("images");
    auto samples = folder.getChildFile ("samples");
    // Both subfolders are created even when the bin has no images or no samples.
    if (! images.createDirectory() || ! samples.createDirectory())
    {
        errors.addUncoded ("Could not create the folders inside " + folder.getFullPathName());
        return false;
    }

    // The || chain stops at the first document that cannot be written.
    if (! writeText (folder.getChildFile ("meta.xml"), bin.getMetaText(), errors)
        || ! writeText (folder.getChildFile ("setup.xml"), bin.getSetupText(), errors)
        || ! writeText (folder.getChildFile ("ui.xml"), bin.getUIText(), errors))
        return false;

    // A bin whose icon range is empty produces no icon.png.
    if (! bin.getIconDataRange().isEmpty() && ! copyRange (in, bin.getIconDataRange(), folder.getChildFile ("icon.png"), errors))
        return false;

    for (auto& [name, range] : bin.getImageDataRanges())
        if (! copyRange (in, range, images.getChildFile (name + ".png"), errors))
            return false;

    for (auto& sample : bin.getSamples())
    {
        juce::String problem;
        // The writer reports through problem, which is passed on as the error message.
        if (! AiffSampleWriter::write (*sample, in, samples.getChildFile (sample->getName() + ".aif"), problem))
        {
            errors.addUncoded (problem);
            return false;
        }
    }
    return true;
}

int runUnpack (const juce::StringArray& arguments);
}  // namespace

extern const Command unpackCommand;
const Command unpackCommand {
    "unpack", "<in.bin> <out_folder>", "Writes the folder form of a packed bin into a new folder.",
    "Writes meta.xml, icon.png, setup.xml, ui.xml, images/<name>.png and samples/<name>.aif (AIFF at the\n"
    "stored bit depth; 32-bit floats as AIFF-C). The output folder must not exist yet. Names that would\n"
    "leave the folder are refused. On any problem nothing is left behind and the exit status is 1.",
    runUnpack
};

namespace
{
int runUnpack (const juce::StringArray& arguments)
{
    std::string binName, targetName;
    CLI::App app;
    app.add_option ("bin", binName)->required();
    app.add_option ("out", targetName)->required();
    if (! parseArguments (unpackCommand, app, arguments))
        return ExitStatus::wrongUsage;

    auto binFile = fileFromArgument (binName);
    auto target = fileFromArgument (targetName);

    ErrorInfo errors;
    SampleBin bin;
    bin.read (binFile.getFullPathName(), false, errors);
    // A read can end without an error yet leave the bin not ready, and that case still needs a
    // message.
    if (! errors.error && ! bin.isReady())
        errors.addUncoded (binFile.getFullPathName() + " is not a sample bin.");
    if (! errors.error && target.exists())
        errors.addUncoded ("Output folder " + target.getFullPathName() + " already exists.");

    // Names are checked before anything is created, so a refused name leaves no files behind.
    if (! errors.error && checkNames (bin, errors))
    {
        // Written into a sibling folder and renamed when complete, so a failure leaves nothing behind.
        auto partial = target.getSiblingFile (target.getFileName() + ".partial").getNonexistentSibling();
        // If createDirectory fails, writeFolder is not called and written is false with no message
        // recorded; the check below then adds one.
        bool written = partial.createDirectory() && writeFolder (bin, partial, errors);
        if (written && ! partial.moveFileTo (target))
            errors.addUncoded ("Could not create " + target.getFullPathName());
        // After a successful move the partial folder is gone. After any failure it is removed
        // together with its contents.
        if (partial.exists())
            partial.deleteRecursively();
        if (! written && ! errors.error)
            errors.addUncoded ("Could not create " + target.getFullPathName());
    }

    if (errors.error)
    {
        printMessages (errors);
        return ExitStatus::problems;
    }
    return ExitStatus::success;
}
}  // namespace

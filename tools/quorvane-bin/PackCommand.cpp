// quorvane-bin pack: writes a packed bin of version "4.0.0" from a bin folder.

#include "Command.h"
#include "MissingSamples.h"

#include "bins/SampleBinWriter.h"
#include "definitions/PatchBankConfigurator.h"

namespace
{
// A folder whose setup names samples it lacks would pack into a bin that loads without them.
void refuseMissingSamples (const juce::File& folder, ErrorInfo& errors)
{
    // The folder is read on its own here, separately from the pack step.
    SampleBin bin;
    bin.read (folder.getFullPathName(), true, errors);
    // If the read already failed or the bin is not ready, its messages stand and the check is
    // skipped. The recorded errors still keep runPack from packing.
    if (errors.error || ! bin.isReady())
        return;
    PatchBank bank;
    PatchBankConfigurator::readPatchBank (bin.getSetupRoot(), bank, errors);
    // Each missing name becomes its own error, so one run reports all of them.
    for (auto& sample : MissingSamples::find (bank, bin))
        errors.addUncoded ("missing sample: " + sample);
}

// Declared ahead of packCommand so the command can name it before it is defined below.
int runPack (const juce::StringArray& arguments);
}  // namespace

extern const Command packCommand;
const Command packCommand {
    "pack", "<BIN_folder> <out.bin>", "Writes a packed bin (version 4.0.0) from a bin folder.",
    "The folder must read cleanly, as the plug-in reads it: meta.xml, icon.png, setup.xml, ui.xml, the\n"
    "images folder (optional) and the samples folder. Samples are decoded and stored at their bit depth\n"
    "(8, 16 and 24 bits as big-endian integers, 32 bits as big-endian floats) in name order; images in\n"
    "name order. A sample that the setup names and the folder lacks is a problem (\"missing sample: <name>\").\n"
    "On any problem nothing is written and the exit status is 1.",
    runPack
};

namespace
{
int runPack (const juce::StringArray& arguments)
{
    std::string folderName, targetName;
    CLI::App app;
    app.add_option ("folder", folderName)->required();
    app.add_option ("out", targetName)->required();
    // Wrong usage ends the command with status 2 before any file is touched.
    if (! parseArguments (packCommand, app, arguments))
        return ExitStatus::wrongUsage;

    auto folder = fileFromArgument (folderName);
    auto target = fileFromArgument (targetName);

    // Each later step runs only while errors.error is still false, so the first failing step
    // decides the messages.
    ErrorInfo errors;
    if (! folder.isDirectory())
        errors.addUncoded ("Bin folder " + folder.getFullPathName() + " does not exist.");
    else
        refuseMissingSamples (folder, errors);
    // If packFolder fails without recording anything, a generic message is added so the failure
    // still exits with status 1.
    if (! errors.error && ! SampleBinWriter::packFolder (folder, target, errors) && ! errors.error)
        errors.addUncoded ("Could not pack " + folder.getFullPathName());
    if (errors.error)
    {
        printMessages (errors);
        std::cerr << "Nothing was written.\n";
        return ExitStatus::problems;
    }
    return ExitStatus::success;
}
}  // namespace

// quorvane-bin pack: writes a packed bin of version "4.0.0" from a bin folder.

#include "Command.h"

#include "bins/SampleBinWriter.h"

namespace
{
int runPack (const juce::StringArray& arguments);
} // namespace

extern const Command packCommand;
const Command packCommand {
    "pack", "<BIN_folder> <out.bin>", "Writes a packed bin (version 4.0.0) from a bin folder.",
    "The folder must read cleanly, as the plug-in reads it: meta.xml, icon.png, setup.xml, ui.xml, the\n"
    "images folder (optional) and the samples folder. Samples are decoded and stored at their bit depth\n"
    "(8, 16 and 24 bits as big-endian integers, 32 bits as big-endian floats) in name order; images in\n"
    "name order. On any problem nothing is written and the exit status is 1.",
    runPack
};

namespace
{
int runPack (const juce::StringArray& arguments)
{
    if (arguments.size() != 2)
        return usageError (packCommand, "expects a bin folder and an output file");

    auto folder = fileFromArgument (arguments[0]);
    auto target = fileFromArgument (arguments[1]);

    ErrorInfo errors;
    if (! folder.isDirectory())
        errors.addUncoded ("Bin folder " + folder.getFullPathName() + " does not exist.");
    else if (! SampleBinWriter::packFolder (folder, target, errors))
    {
        if (! errors.error)
            errors.addUncoded ("Could not pack " + folder.getFullPathName());
    }
    if (errors.error)
    {
        printMessages (errors);
        std::cerr << "Nothing was written.\n";
        return ExitStatus::problems;
    }
    return ExitStatus::success;
}
} // namespace

// quorvane-bin demo: writes the demo instruments, both forms of each, into a folder.

#include "Command.h"

#include "demo/DemoInstruments.h"

namespace
{
// Declared before demoCommand, which stores it, since runDemo in turn passes demoCommand to
// parseArguments.
int runDemo (const juce::StringArray& arguments);
}  // namespace

// extern gives the const object external linkage so main.cpp can list it.
extern const Command demoCommand;
const Command demoCommand {
    "demo", "<out_dir> [--song <song.mid>]",
    "Writes the demo instruments \"Demo Keys\" and \"Demo Drums\", packed and as folders, into a folder.",
    "Every sample is synthesised. The folder gets \"BIN_Demo Keys\", \"Demo Keys.bin\", \"BIN_Demo Drums\"\n"
    "(with its pattern file inside), \"Demo Drums.bin\" and \"Demo Drums.ptn\", replacing earlier copies; it\n"
    "can serve as the plug-in's bins folder. With --song, also writes the demo song for \"Demo Keys\" as a\n"
    "standard MIDI file.",
    runDemo
};

namespace
{
int runDemo (const juce::StringArray& arguments)
{
    std::string outDir, song;
    CLI::App app;
    app.add_option ("out_dir", outDir)->required();
    app.add_option ("--song", song);
    if (! parseArguments (demoCommand, app, arguments))
        return ExitStatus::wrongUsage;

    ErrorInfo errors;
    // The song is written only after every instrument was written; a failure in either leaves its
    // messages in errors.
    if (DemoInstruments::writeAll (fileFromArgument (outDir), errors) && ! song.empty())
        DemoInstruments::writeDemoSong (fileFromArgument (song), errors);

    // Success prints nothing; on failure every collected message goes to standard error.
    if (errors.error)
    {
        printMessages (errors);
        return ExitStatus::problems;
    }
    return ExitStatus::success;
}
}  // namespace

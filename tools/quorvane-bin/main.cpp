// quorvane-bin: the makers' tool for sample bins. Builds a packed bin from a bin folder, unpacks a
// packed bin into a folder, and prints what a bin holds.

#include "Command.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Every command, in the order that --help lists them; X (name) stands for `nameCommand`, defined in
// its own file. Adding a command is its file plus one line here.
#define QUORVANE_BIN_COMMANDS(X) \
    X (pack)                     \
    X (unpack)                   \
    X (info)                     \
    X (check)                    \
    X (new)                      \
    X (demo)                     \
    X (import)

#define QUORVANE_BIN_DECLARE(name) extern const Command name##Command;
QUORVANE_BIN_COMMANDS (QUORVANE_BIN_DECLARE)

namespace
{
#define QUORVANE_BIN_ENTRY(name) &name##Command,
const Command* const commands[] = { QUORVANE_BIN_COMMANDS (QUORVANE_BIN_ENTRY) };

bool isHelp (const juce::String& argument)
{
    return argument == "--help" || argument == "-h" || argument == "help";
}

void printHelp (std::ostream& out)
{
    out << "usage: quorvane-bin <command> [arguments]\n\n"
           "Builds, unpacks and inspects sample bins: packed \".bin\" files and \"BIN_\" folders.\n\n"
           "commands:\n";
    for (auto* command : commands)
        out << "  " << command->name << " " << command->arguments << "\n      " << command->summary << "\n";
    out << "\nexit status: 0 success, 1 the bin has problems (each message on its own line on standard\n"
           "error), 2 wrong usage. \"quorvane-bin <command> --help\" describes one command.\n";
}

void printCommandHelp (const Command& command)
{
    std::cout << "usage: quorvane-bin " << command.name << " " << command.arguments << "\n\n"
              << command.summary << "\n";
    if (*command.details != 0)
        std::cout << "\n"
                  << command.details << "\n";
}
}  // namespace

int main (int argc, char* argv[])
{
    // Image decoding goes through the image cache, which needs the message machinery.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    if (arguments.isEmpty())
    {
        printHelp (std::cerr);
        return ExitStatus::wrongUsage;
    }
    if (isHelp (arguments[0]))
    {
        printHelp (std::cout);
        return ExitStatus::success;
    }

    for (auto* command : commands)
    {
        if (arguments[0] != command->name)
            continue;
        arguments.remove (0);
        if (arguments.contains ("--help") || arguments.contains ("-h"))
        {
            printCommandHelp (*command);
            return ExitStatus::success;
        }
        return command->run (arguments);
    }

    std::cerr << "quorvane-bin: unknown command \"" << arguments[0] << "\"\n\n";
    printHelp (std::cerr);
    return ExitStatus::wrongUsage;
}

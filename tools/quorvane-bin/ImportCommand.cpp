// quorvane-bin import: turns a drum kit folder or an SFZ instrument into a bin in a library folder.

#include "Command.h"

#include "importing/InstrumentImport.h"

namespace
{
int runImport (const juce::StringArray& arguments);
}  // namespace

extern const Command importCommand;
const Command importCommand {
    "import", "<source> <out_dir> [--packed] [--name N] [--bits 16|24] [--force] [--dry-run] [--patterns <file>]",
    "Imports a drum kit folder (drumkit.xml with its samples) or an .sfz file into a bin in a library folder.",
    "The bin is \"BIN_<name>\" in out_dir, or with --packed \"<name>.bin\"; the name is the source's own\n"
    "unless --name gives one. Samples are stored at 16 bits, or 24 when the source is deeper, unless --bits\n"
    "sets the depth. --patterns converts a drum kit's song (.h2song) or pattern file (.h2pattern) into the\n"
    "bin's pattern file. --dry-run prints what would be made and every dropped feature, and writes nothing.\n"
    "An existing bin of that name is replaced only with --force. On any problem (a missing sample, a\n"
    "malformed document, a loop outside its sample, a cyclic #include) each is printed on its own line,\n"
    "nothing is written and the exit status is 1.",
    runImport
};

namespace
{
// What parse makes of the command line: the import options, the dry-run flag, and the first usage
// problem met.
struct ParsedArguments
{
    ImportOptions options;
    bool dryRun = false;
    juce::String problem;  // not empty: wrong usage
};

// Parsed by hand: options may come in any order among the two positionals, a repeated option keeps
// its last value, and scanning stops at the first problem.
ParsedArguments parse (const juce::StringArray& arguments)
{
    ParsedArguments parsed;
    juce::StringArray positional;
    for (int i = 0; i < arguments.size() && parsed.problem.isEmpty(); ++i)
    {
        const auto& argument = arguments[i];
        // An option that needs a value but is the last argument fails this test and falls through
        // to the unexpected-argument branch, as a trailing --name does.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--packed")
            parsed.options.packed = true;
        else if (argument == "--force")
            parsed.options.force = true;
        else if (argument == "--dry-run")
            parsed.dryRun = true;
        else if (argument == "--name" && hasValue)
            parsed.options.name = arguments[++i];
        else if (argument == "--patterns" && hasValue)
            parsed.options.patterns = fileFromArgument (arguments[++i]);
        else if (argument == "--bits" && hasValue)
        {
            // A non-number reads as 0 and so is refused as well.
            parsed.options.bits = arguments[++i].getIntValue();
            if (parsed.options.bits != 16 && parsed.options.bits != 24)
                parsed.problem = "--bits takes 16 or 24";
        }
        else if (argument.startsWith ("-"))
            parsed.problem = "unexpected argument \"" + argument + "\"";
        else
            positional.add (argument);
    }
    // Checked only after the scan, so a bad option is reported before a wrong count; a lone source
    // gives "expects a source and an output folder".
    if (parsed.problem.isEmpty() && positional.size() != 2)
        parsed.problem = "expects a source and an output folder";
    if (parsed.problem.isEmpty())
    {
        parsed.options.source = fileFromArgument (positional[0]);
        parsed.options.library = fileFromArgument (positional[1]);
    }
    return parsed;
}

int runImport (const juce::StringArray& arguments)
{
    const auto parsed = parse (arguments);
    if (parsed.problem.isNotEmpty())
        return usageError (importCommand, parsed.problem);

    ErrorInfo errors;
    auto instrument = InstrumentImport::read (parsed.options, errors);
    // A dry run prints the full description and writes nothing; when the read failed, it falls to
    // the message branch below like a real import.
    if (instrument != nullptr && parsed.dryRun)
    {
        for (auto& line : InstrumentImport::describe (*instrument, parsed.options))
            std::cout << line << "\n";
        return ExitStatus::success;
    }
    if (instrument != nullptr && InstrumentImport::write (*instrument, parsed.options, errors))
    {
        // After a write, only the dropped-feature lines of the description are printed, then the
        // bin's path.
        for (auto& line : InstrumentImport::describe (*instrument, parsed.options))
            if (line.startsWith ("dropped: "))
                std::cout << line << "\n";
        std::cout << "wrote " << InstrumentImport::binOf (*instrument, parsed.options).getFullPathName() << "\n";
        return ExitStatus::success;
    }
    // Reached when the read returned nothing or the write failed; both leave their messages in
    // errors.
    printMessages (errors);
    std::cerr << "Nothing was written.\n";
    return ExitStatus::problems;
}
}  // namespace

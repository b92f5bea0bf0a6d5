// quorvane-bin check: reads a bin the way loading the instrument does and prints every message that
// the load would collect, the samples that the setup names but the bin does not hold, and a summary.

#include "Command.h"
#include "MissingSamples.h"
#include "StrictWarnings.h"

#include "bins/SampleBin.h"
#include "definitions/PatchBankConfigurator.h"
#include "patterns/PatternDefinition.h"
#include "ui/UIConfigurator.h"

namespace
{
// Everything one check collects: the readers fill it stage by stage, and the printers and the exit
// status read it afterwards.
struct CheckReport
{
    juce::File bin;
    bool isFolder = false;
    SampleBin content;
    PatchBank bank;
    // Stays null when any stage before the layout read collected a message, and then counts as 0
    // layouts.
    std::unique_ptr<UIConfigurations> layouts;
    bool playsPatterns = false;
    juce::String patterns { "not played" };  // "not played", "not read", "not found", "read"
    ErrorInfo errors;
    juce::StringArray missingSamples;
    juce::StringArray warnings;
};

// The library lists a bin only after its metadata was read; that read also says whether it plays
// patterns. Its messages come first, as the library scan would have shown them.
void readMetadata (CheckReport& report)
{
    // A separate SampleBin takes the metadata read, so report.content is filled only by the full
    // read; the instrument is kept just for playsPatterns.
    Instrument instrument;
    SampleBin metadataView;
    metadataView.readLibraryMetaData (report.bin.getFullPathName(), instrument, report.isFolder, report.errors);
    report.playsPatterns = instrument.playsPatterns;
    // "not read" also remains when the pattern stage is never reached, for example when the setup
    // read collects a message.
    report.patterns = report.playsPatterns ? "not read" : "not played";
}

// The stages of an instrument load, each run only when the ones before collected nothing.
void readLikeALoad (CheckReport& report)
{
    // Every return below tests errors.error, so a stage that set it is the last one to run.
    report.content.read (report.bin.getFullPathName(), report.isFolder, report.errors);
    if (report.errors.error)
        return;
    if (! report.content.isReady())
    {
        report.errors.addUncoded (report.bin.getFullPathName() + " is not a sample bin.");
        return;
    }
    // Hands the metadata's pattern flag to the content before the setup and layout are read from
    // it.
    report.content.setPlaysPatterns (report.playsPatterns);

    PatchBankConfigurator::readPatchBank (report.content.getSetupRoot(), report.bank, report.errors);
    if (report.errors.error)
        return;

    report.layouts = UIConfigurator::readUIConfigurations (report.content.getUIRoot(), &report.content, report.errors);
    if (report.errors.error || ! report.playsPatterns)
        return;

    // A folder keeps its pattern file inside; a packed bin's lies in the library folder, taken here
    // to be the folder that holds the bin. No file means no patterns, without a message.
    const auto patternFolder = report.isFolder ? report.bin : report.bin.getParentDirectory();
    // The pattern file takes the name SampleBin::nameOf gives the bin, with .ptn added.
    const auto patternFile = patternFolder.getChildFile (SampleBin::nameOf (report.bin, report.isFolder) + ".ptn");
    if (! patternFile.existsAsFile())
    {
        report.patterns = "not found";
        return;
    }
    PatternsDefinition patterns;
    patterns.filePath = patternFile.getFullPathName();
    patterns.readFile (report.errors);
    // A read error keeps the state at not read, and the reader's messages go out with the rest.
    report.patterns = report.errors.error ? "not read" : "read";
}

// Gives one line such as "3 patches, 5 sounds, 1 sound groups, 0 layouts, patterns not played";
// the counts are not made singular.
juce::String summaryLine (const CheckReport& report)
{
    return juce::String ((int) report.bank.patches.size()) + " patches, " + juce::String ((int) report.bank.sounds.size())
           + " sounds, " + juce::String ((int) report.bank.soundGroups.size()) + " sound groups, "
           + juce::String (report.layouts != nullptr ? (int) report.layouts->size() : 0) + " layouts, patterns "
           + report.patterns;
}

juce::String toJson (const CheckReport& report)
{
    // The var holds root by reference count and frees it when result goes out of scope.
    auto* root = new juce::DynamicObject();
    juce::var result (root);
    root->setProperty ("path", report.bin.getFullPathName());
    juce::Array<juce::var> messages, missing;
    for (auto& message : report.errors.messages)
        messages.add (message);
    for (auto& sample : report.missingSamples)
        missing.add (sample);
    root->setProperty ("messages", messages);
    root->setProperty ("missingSamples", missing);
    juce::Array<juce::var> warnings;
    for (auto& warning : report.warnings)
        warnings.add (warning);
    root->setProperty ("warnings", warnings);
    root->setProperty ("patches", (int) report.bank.patches.size());
    root->setProperty ("sounds", (int) report.bank.sounds.size());
    root->setProperty ("soundGroups", (int) report.bank.soundGroups.size());
    root->setProperty ("layouts", report.layouts != nullptr ? (int) report.layouts->size() : 0);
    root->setProperty ("patterns", report.patterns);
    return juce::JSON::toString (result, false);
}

// Declared ahead because checkCommand names runCheck, while runCheck passes checkCommand to
// parseArguments.
int runCheck (const juce::StringArray& arguments);
}  // namespace

// A namespace-scope const would otherwise have internal linkage; the extern declaration lets
// main.cpp refer to it.
extern const Command checkCommand;
const Command checkCommand {
    "check", "<bin-or-folder> [--json] [--strict]",
    "Reads a bin as loading the instrument does and prints every problem the load would report.",
    "The bin, its setup document, its layout document and, when its metadata says it plays patterns,\n"
    "its pattern file (for a packed bin looked for beside it; having none is no problem) are read in\n"
    "the order of a load; as in a load, a stage that collected a message ends the reading. Printed on\n"
    "standard output: every collected message on its own line exactly as collected, then each sample\n"
    "that the setup names and the bin lacks as \"missing sample: <name>\", then each warning as\n"
    "\"warning: <text>\", then one summary line. Warnings are what the readers accept without a message\n"
    "but cannot be meant: a closing tag that does not match the open element, an element or attribute\n"
    "name that the document's reader does not read (meta.xml, setup.xml and ui.xml), numVoices 0, a\n"
    "range whose ends are the wrong way round, a setup without patches, samples in a folder that no\n"
    "sound uses, a sample the folder holds only as WAV or FLAC.\n"
    "With --json the same as one JSON object. Exit status 0 when nothing was found (or only warnings,\n"
    "unless --strict), 1 otherwise, 2 on wrong usage.",
    runCheck
};

namespace
{
int runCheck (const juce::StringArray& arguments)
{
    std::string binName;
    bool json = false, strict = false;
    CLI::App app;
    // CLI11 refuses a missing or extra positional, and parseArguments turns that into usage
    // output.
    app.add_option ("bin", binName)->required();
    app.add_flag ("--json", json);
    app.add_flag ("--strict", strict);
    if (! parseArguments (checkCommand, app, arguments))
        return ExitStatus::wrongUsage;

    CheckReport report;
    report.bin = fileFromArgument (binName);
    report.isFolder = report.bin.isDirectory();
    // After a metadata error the full read is skipped, so the missing-sample and warning finders
    // below see an unread content and bank.
    readMetadata (report);
    if (! report.errors.error)
        readLikeALoad (report);
    // Both lists are computed even after an error, from whatever the stages filled.
    report.missingSamples = MissingSamples::find (report.bank, report.content);
    report.warnings = StrictWarnings::find (report.bank, report.content, report.bin, report.isFolder);

    if (json)
    {
        // The JSON carries the same lists as the text, with the counts as separate numbers instead
        // of one summary line.
        std::cout << toJson (report) << "\n";
    }
    else
    {
        for (auto& message : report.errors.messages)
            std::cout << message << "\n";
        for (auto& sample : report.missingSamples)
            std::cout << "missing sample: " << sample << "\n";
        for (auto& warning : report.warnings)
            std::cout << "warning: " << warning << "\n";
        std::cout << summaryLine (report) << "\n";
    }

    // Warnings alone fail only with --strict: no error, no missing sample and three warnings give
    // 0 without it and 1 with it.
    const bool clean = ! report.errors.error && report.missingSamples.isEmpty() && ! (strict && ! report.warnings.isEmpty());
    return clean ? ExitStatus::success : ExitStatus::problems;
}
}  // namespace

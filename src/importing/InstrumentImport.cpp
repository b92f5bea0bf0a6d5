/*
 * Drives an import from a source on disk to a bin in the library. read picks the drum kit reader
 * or the SFZ reader by what the source is, settles a name that is legal as a file name, and
 * converts patterns when asked. write builds the bin content and writes it, folder or packed, with
 * its pattern file into a randomly named hidden folder inside the library. It then reads that back
 * as loading would and moves it over its targets with a rollback. binOf and patternFileOf fix the
 * targets that write, describe and the force check all share, so read must come first and the
 * others use its result.
 */
#include "InstrumentImport.h"

#include "DrumKitImporter.h"
#include "DrumPatternConverter.h"
#include "ImportedBinBuilder.h"
#include "SfzImporter.h"
#include "bins/SampleBin.h"
#include "definitions/PatchBankConfigurator.h"
#include "patterns/PatternDefinition.h"
#include "ui/UIConfigurator.h"

namespace
{
// The folder form of a bin is this prefix followed by the instrument name; binOf and the staged
// folder in write build the same name, so the move lands on the target.
constexpr auto binFolderPrefix = "BIN_";
// Starts with a dot so the staging folder is hidden where dot files are hidden; write adds a
// random hex suffix each time.
constexpr auto stagingPrefix = ".quorvane-import-";

// A drum kit can be named by its folder or by the drumkit.xml inside it; both resolve to the
// folder, and any other path is returned unchanged.
juce::File kitFolderOf (const juce::File& source)
{
    return source.getFileName() == "drumkit.xml" ? source.getParentDirectory() : source;
}

// The drum kit check comes first, so a folder that is a drum kit is read as one; an .sfz path must
// exist as a file. Anything else gets one message saying whether the path exists at all.
bool readSource (const ImportOptions& options, ImportedInstrument& instrument, ErrorInfo& errors)
{
    const auto kitFolder = kitFolderOf (options.source);
    if (DrumKitImporter::isDrumKit (kitFolder))
        return DrumKitImporter::read (kitFolder, instrument, errors);
    if (options.source.existsAsFile() && options.source.hasFileExtension ("sfz"))
        return SfzImporter::read (options.source, instrument, errors);
    errors.addUncoded ((options.source.exists() ? "not a drum kit folder or an .sfz file: " : "source does not exist: ")
                       + options.source.getFullPathName());
    return false;
}

// Patterns are accepted only with a drum kit source; the converter gets the kit folder and the
// instrument already read, and a null result counts as failure.
bool convertPatterns (const ImportOptions& options, ImportedInstrument& instrument, ErrorInfo& errors)
{
    const auto kitFolder = kitFolderOf (options.source);
    if (! DrumKitImporter::isDrumKit (kitFolder))
    {
        errors.addUncoded ("patterns can only be converted for a drum kit: " + options.patterns.getFullPathName());
        return false;
    }
    instrument.patterns = DrumPatternConverter::convert (options.patterns, kitFolder, instrument, errors);
    return instrument.patterns != nullptr;
}

bool writeText (const juce::File& file, const juce::XmlElement& document, ErrorInfo& errors)
{
    juce::XmlElement::TextFormat format;
    // Lines of the written document end in CR LF.
    format.newLineChars = "\r\n";
    if (document.writeTo (file, format))
        return true;
    errors.addUncoded ("could not write " + file.getFullPathName());
    return false;
}

// Reads the staged bin (folder or packed) the way loading the instrument does; any message means the
// import made something the plug-in would refuse.
bool readsCleanly (const juce::File& bin, bool packed, const juce::File& patternFile, ErrorInfo& errors)
{
    // Problems are gathered apart from the caller's errors, so the result below depends only on
    // what reading the staged bin reports.
    ErrorInfo problems;
    SampleBin staged;
    // The second argument is true for the folder form. Each later stage runs only while no error
    // has appeared, so no stage reads from a bin that already failed.
    staged.read (bin.getFullPathName(), ! packed, problems);
    PatchBank bank;
    if (! problems.error)
        PatchBankConfigurator::readPatchBank (staged.getSetupRoot(), bank, problems);
    if (! problems.error)
        UIConfigurator::readUIConfigurations (staged.getUIRoot(), &staged, problems);
    // Checked only when a pattern file was written; in the folder form it lies inside the staged
    // bin.
    if (! problems.error && patternFile.existsAsFile())
    {
        PatternsDefinition patterns;
        patterns.filePath = patternFile.getFullPathName();
        patterns.readFile (problems);
    }
    // Every message, not only errors, is passed on with a prefix, but the result is decided by
    // problems.error alone.
    for (auto& message : problems.messages)
        errors.addUncoded ("the imported bin does not read cleanly: " + message);
    return ! problems.error;
}

// Moves the staged files over their targets. A target that is replaced goes into the staging folder
// first, and comes back if a later move fails.
bool install (const std::vector<std::pair<juce::File, juce::File>>& moves, const juce::File& staging, ErrorInfo& errors)
{
    std::vector<std::pair<juce::File, juce::File>> replaced;  // (old target, where it was put aside)
    std::vector<juce::File> installed;
    for (auto& [from, to] : moves)
    {
        if (to.exists())
        {
            // The old target is moved, not deleted, into the staging folder under a "replaced-"
            // name; write deletes the staging folder afterwards, which discards it once the
            // install has succeeded.
            auto aside = staging.getChildFile ("replaced-" + to.getFileName());
            if (! to.moveFileTo (aside))
            {
                errors.addUncoded ("could not replace " + to.getFullPathName());
                // Stopping at the first failure leaves later moves undone; the rollback below only
                // needs the two lists built so far.
                break;
            }
            replaced.emplace_back (to, aside);
        }
        if (! from.moveFileTo (to))
        {
            errors.addUncoded ("could not move the import into place: " + to.getFullPathName());
            break;
        }
        // Only moves that succeeded are recorded, so the rollback deletes nothing this call did
        // not put there.
        installed.push_back (to);
    }
    // Judged by errors.error, so an error already recorded in errors before this call also leads
    // to the rollback, even after every move succeeded.
    if (! errors.error)
        return true;
    // Installed files are removed first so each original target's name is free again before it is
    // moved back.
    for (auto& file : installed)
        file.deleteRecursively();
    for (auto& [original, aside] : replaced)
        aside.moveFileTo (original);
    return false;
}

juce::String describeKeys (const ImportedSound& sound)
{
    // For example a sound on 36..36 gives "key 36", and one on 36..40 gives "keys 36-40".
    return sound.keyFrom == sound.keyTo ? "key " + juce::String (sound.keyFrom)
                                        : "keys " + juce::String (sound.keyFrom) + "-" + juce::String (sound.keyTo);
}
}  // namespace

std::unique_ptr<ImportedInstrument> InstrumentImport::read (const ImportOptions& options, ErrorInfo& errors)
{
    auto instrument = std::make_unique<ImportedInstrument>();
    if (! readSource (options, *instrument, errors))
        return nullptr;
    if (options.name.isNotEmpty())
        instrument->name = options.name;
    // Whether it comes from the option or the source, the name is trimmed and made legal as a file
    // name, because it becomes part of the bin's and the pattern file's names.
    instrument->name = juce::File::createLegalFileName (instrument->name.trim());
    // A name left empty would give a bin called only "BIN_" or ".bin", so the import stops here.
    if (instrument->name.isEmpty())
    {
        errors.addUncoded ("the instrument has no name; give one with --name");
        return nullptr;
    }
    // An empty File means no pattern file was given.
    if (options.patterns != juce::File() && ! convertPatterns (options, *instrument, errors))
        return nullptr;
    return instrument;
}

juce::File InstrumentImport::binOf (const ImportedInstrument& instrument, const ImportOptions& options)
{
    // For example the name Kit gives library/Kit.bin when packed, or library/BIN_Kit as a folder.
    return options.packed ? options.library.getChildFile (instrument.name + ".bin")
                          : options.library.getChildFile (binFolderPrefix + instrument.name);
}

juce::File InstrumentImport::patternFileOf (const ImportedInstrument& instrument, const ImportOptions& options)
{
    const auto ptn = instrument.name + ".ptn";
    // A packed bin does not hold the pattern file, so it sits beside the bin in the library; a
    // folder bin holds it inside, which is why only the packed form needs a move of its own.
    return options.packed ? options.library.getChildFile (ptn) : binOf (instrument, options).getChildFile (ptn);
}

bool InstrumentImport::write (const ImportedInstrument& instrument, const ImportOptions& options, ErrorInfo& errors)
{
    const auto target = binOf (instrument, options);
    const auto targetPatterns = patternFileOf (instrument, options);
    // True only when a separate pattern file must be placed next to a packed bin.
    const bool packedPatterns = options.packed && instrument.patterns != nullptr;
    if (! options.force)
    {
        // Without force every existing target is reported before giving up. In the folder form
        // only the bin folder is checked, because the pattern file lives inside it.
        for (auto& existing : { target, packedPatterns ? targetPatterns : juce::File() })
            if (existing != juce::File() && existing.exists())
                errors.addUncoded (existing.getFullPathName() + " exists; --force replaces it");
        if (errors.error)
            return false;
    }
    // createDirectory also succeeds when the library folder already exists.
    if (options.library.createDirectory().failed())
    {
        errors.addUncoded ("could not create " + options.library.getFullPathName());
        return false;
    }

    // The bin is made in a hidden staging folder, read back, and only then moved into place. The packed
    // form is written straight from the sources, without a folder in between.
    const auto staging = options.library.getChildFile (stagingPrefix + juce::String::toHexString (juce::Random().nextInt64()));
    // A random 64-bit hex suffix keeps two imports into one library from sharing a staging folder;
    // the staged names match the targets, so each move keeps its file name.
    const auto stagedBin = staging.getChildFile (options.packed ? instrument.name + ".bin" : binFolderPrefix + instrument.name);
    const auto stagedPatterns = options.packed ? staging.getChildFile (instrument.name + ".ptn")
                                               : stagedBin.getChildFile (instrument.name + ".ptn");
    const auto content = ImportedBinBuilder::build (instrument, options.bits);
    // If the staging folder cannot be created, the && stops before any writing; a failure that
    // recorded no message gets the generic message below.
    bool done = staging.createDirectory().wasOk()
                && (options.packed ? content.pack (stagedBin, errors) : content.write (stagedBin, errors));
    if (done && instrument.patterns != nullptr)
        done = writeText (stagedPatterns, *instrument.patterns, errors);
    // The check reads exactly the staged files, so nothing that fails this read is moved into the
    // library.
    if (done)
        done = readsCleanly (stagedBin, options.packed, stagedPatterns, errors);

    // The bin always moves; the pattern file moves on its own only in packed form.
    std::vector<std::pair<juce::File, juce::File>> moves { { stagedBin, target } };
    if (packedPatterns)
        moves.emplace_back (stagedPatterns, targetPatterns);
    if (done)
        done = install (moves, staging, errors);
    else if (! errors.error)
        errors.addUncoded ("could not write the bin into " + staging.getFullPathName());

    // Runs on every path. After success the folder still holds the replaced old targets; after
    // failure it holds the staged bin and any leftovers, so nothing of the attempt stays in the
    // library.
    staging.deleteRecursively();
    return done;
}

juce::StringArray InstrumentImport::describe (const ImportedInstrument& instrument, const ImportOptions& options)
{
    juce::StringArray lines;
    const auto target = binOf (instrument, options);
    // Says "replaces" when the target exists, which is what write with force would do.
    lines.add ((target.exists() ? "replaces " : "makes ") + target.getFullPathName() + " from the " + instrument.sourceFormat
               + " \"" + instrument.name + "\"");
    lines.add (juce::String ((int) instrument.sounds.size()) + " sounds, " + juce::String ((int) instrument.samples.size())
               + " samples, " + juce::String ((int) instrument.chokeGroups.size()) + " choke groups, "
               + juce::String ((int) instrument.keyswitches.size()) + " keyswitches");
    for (auto& sound : instrument.sounds)
        lines.add ("  " + describeKeys (sound) + ": " + sound.name + " (" + juce::String ((int) sound.layers.size())
                   + " velocity layers" + (sound.oneShot ? ", one-shot" : "") + ")");
    if (instrument.patterns != nullptr)
        lines.add ("patterns: " + patternFileOf (instrument, options).getFullPathName());
    // An empty map gives one "nothing dropped" line; otherwise each feature is listed in the map's
    // key order with its count.
    if (instrument.dropped.empty())
        lines.add ("nothing dropped");
    for (auto& [feature, count] : instrument.dropped)
        lines.add ("dropped: " + feature + " (" + juce::String (count) + ")");
    return lines;
}

/*
 * Writes one genre, style, part or variant to its own XML file and reads such a file back into the
 * pattern tree. Each export wraps the node's written element in a PatternExport root tagged with
 * the level's name. Each import goes through readBranch, which checks that root and its Type and
 * detaches the level's element. The level's read then fills a fresh definition, which is appended
 * to the parent only when reading reported no error.
 */
#include "PatternExchangeFile.h"

#include "PatternXml.h"

#include "definitions/XmlReading.h"

// The Type string written here is the one the matching import hands to readBranch, so "Genre",
// "Style", "Part" and "Variant" must stay the same on both sides or files will be rejected.
template <typename Node>
bool PatternExchangeFile::exportNode (const Node& node, const char* type, const juce::File& file)
{
    juce::XmlElement root ("PatternExport");
    root.setAttribute ("Type", type);
    node.write (&root);
    return PatternXml::writeTextReplacing (file, PatternXml::toDocumentText (root), nullptr);
}

bool PatternExchangeFile::exportGenre (const PatternGenreDefinition& genre, const juce::File& file)
{
    return exportNode (genre, "Genre", file);
}

bool PatternExchangeFile::exportStyle (const PatternStyleDefinition& style, const juce::File& file)
{
    return exportNode (style, "Style", file);
}

bool PatternExchangeFile::exportPart (const PatternPartDefinition& part, const juce::File& file)
{
    return exportNode (part, "Part", file);
}

bool PatternExchangeFile::exportVariant (const PatternVariantDefinition& variant, const juce::File& file)
{
    return exportNode (variant, "Variant", file);
}

std::unique_ptr<juce::XmlElement> PatternExchangeFile::readBranch (const juce::File& file, const juce::String& type, ErrorInfo& errors)
{
    juce::String text;
    std::unique_ptr<juce::XmlElement> root;
    // A file that cannot be loaded and text that does not parse both leave root null and get the
    // same message.
    if (PatternXml::loadText (file, text))
        root = PatternXml::parse (text);
    if (root == nullptr)
    {
        errors.addUncoded ("Could not parse ptn file");
        return nullptr;
    }

    // The tag and the Type must both match; for example, a Style export given to importGenre stops
    // here with "Not a valid Genre import file".
    if (! XmlReading::hasTag (*root, "PatternExport") || root->getStringAttribute ("Type") != type)
    {
        errors.addUncoded ("Not a valid " + type + " import file");
        return nullptr;
    }

    // Only the first child is looked at; any further children are ignored.
    auto* child = root->getFirstChildElement();
    if (child == nullptr || ! XmlReading::hasTag (*child, type))
        return nullptr;

    // Passing false detaches the child without deleting it, so ownership moves to the returned
    // pointer; otherwise root's destructor would free it on return.
    root->removeChildElement (child, false);
    return std::unique_ptr<juce::XmlElement> (child);
}

bool PatternExchangeFile::importGenre (const juce::File& file, PatternsDefinition& target, ErrorInfo& errors)
{
    auto element = readBranch (file, "Genre", errors);
    if (element == nullptr)
        return false;
    PatternGenreDefinition genre;
    // Set before read, so the imported genre starts from fromMan false rather than the type's
    // default.
    genre.fromMan = false;
    genre.read (element.get(), errors);
    // Any error that read reports discards the whole branch, and nothing of it reaches target.
    if (errors.error)
        return false;
    // Genres go through the tree's addGenre; the lower levels are pushed directly and mark their
    // parent modified themselves.
    target.addGenre (genre);
    return true;
}

bool PatternExchangeFile::importStyle (const juce::File& file, PatternGenreDefinition& target, ErrorInfo& errors)
{
    auto element = readBranch (file, "Style", errors);
    if (element == nullptr)
        return false;
    PatternStyleDefinition style;
    style.read (element.get(), errors);
    if (errors.error)
        return false;
    target.styles.push_back (std::move (style));
    target.modified = true;
    return true;
}

bool PatternExchangeFile::importPart (const juce::File& file, PatternStyleDefinition& target, ErrorInfo& errors)
{
    auto element = readBranch (file, "Part", errors);
    if (element == nullptr)
        return false;
    PatternPartDefinition part;
    part.read (element.get(), errors);
    if (errors.error)
        return false;
    target.parts.push_back (std::move (part));
    target.modified = true;
    return true;
}

bool PatternExchangeFile::importVariant (const juce::File& file, PatternPartDefinition& target, ErrorInfo& errors)
{
    auto element = readBranch (file, "Variant", errors);
    if (element == nullptr)
        return false;
    PatternVariantDefinition variant;
    // These defaults apply to any field the file leaves out: 8 beats, 1 bar, probability 0, not
    // MIDI, and no time signature.
    variant.beats = 8;
    variant.bars = 1;
    variant.prob = 0.0;
    variant.midi = false;
    variant.sigNum = 0;
    variant.sigDenum = 0;
    variant.read (element.get(), errors);
    if (errors.error)
        return false;
    // Done after read so that the variant's tracks match the part's bar count before it joins the
    // part.
    variant.fitTracksToBars (target.bars);
    target.variants.push_back (std::move (variant));
    target.modified = true;
    return true;
}

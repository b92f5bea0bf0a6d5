/*
 * Collects warnings about bin content that reads without an error but probably does not say what
 * the maker meant. find runs the checks in a fixed order: the closing-tag scan over the raw text
 * of meta.xml, setup.xml and ui.xml, then the name check of each parsed root against its reader's
 * vocabulary, then the setup values and the patch check, and, for folders only, the sample check.
 * Every check appends readable lines to one shared StringArray and never stops the others, so find
 * returns all warnings at once. The name checks walk the elements recursively and pass the parent
 * along so that a warning can say where it is.
 */
#include "StrictWarnings.h"

#include "bins/MetaDocumentNames.h"
#include "definitions/SetupDocumentNames.h"
#include "ui/LayoutDocumentNames.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{
// "<Patch name="Lead">" as a maker finds it in the document.
juce::String describe (const juce::XmlElement& element)
{
    // An empty or absent name attribute is left out, so an unnamed element is shown as just
    // "<Patch>".
    const auto name = element.getStringAttribute ("name");
    return "<" + element.getTagName() + (name.isNotEmpty() ? " name=\"" + name + "\"" : juce::String()) + ">";
}

// The names that one document's reader knows, from the reader's own lists. A name outside them is read
// as nothing at all, which for a misspelt attribute means its default.
struct Vocabulary
{
    // Put in front of every name warning, as in "setup.xml: ".
    const char* document;
    std::set<juce::String> tags, attributes;
};

// The array sizes are deduced from the readers' fixed name arrays, which are copied into sets
// without any count being passed.
template <size_t numTags, size_t numAttributes>
Vocabulary vocabulary (const char* document, const char* const (&tags)[numTags], const char* const (&attributes)[numAttributes])
{
    return { document, { std::begin (tags), std::end (tags) }, { std::begin (attributes), std::end (attributes) } };
}

// Case-insensitive Levenshtein distance kept in a single row. For "centreNote" and "centerNote"
// the result is 2, because "re" against "er" costs two substitutions.
int editDistance (const juce::String& a, const juce::String& b)
{
    std::vector<int> row ((size_t) b.length() + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = (int) j;
    for (int i = 1; i <= a.length(); ++i)
    {
        // diagonal holds the value the previous row had at j - 1, from before this row overwrites
        // it.
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.length(); ++j)
        {
            const int above = row[(size_t) j];
            const bool same = juce::CharacterFunctions::toLowerCase (a[i - 1]) == juce::CharacterFunctions::toLowerCase (b[j - 1]);
            // The cheapest of deleting, inserting, and substituting (free when the characters
            // match).
            row[(size_t) j] = std::min ({ above + 1, row[(size_t) j - 1] + 1, diagonal + (same ? 0 : 1) });
            diagonal = above;
        }
    }
    return row.back();
}

// "unknown attribute centreNote: did you mean centerNote?" when a known name is close enough.
juce::String unknownName (const char* kind, const juce::String& name, const std::set<juce::String>& known)
{
    juce::String nearest;
    // A suggestion needs a distance of at most max(2, length / 3). For the 10-character
    // "centreNote" that limit is 3, so best starts at 4 and a distance of 2 qualifies. On a tie
    // the name that comes earlier in the set's order is kept.
    int best = std::max (2, name.length() / 3) + 1;
    for (auto& candidate : known)
        if (const int distance = editDistance (name, candidate); distance < best)
        {
            best = distance;
            nearest = candidate;
        }
    return juce::String ("unknown ") + kind + " " + name + (nearest.isNotEmpty() ? ": did you mean " + nearest + "?" : juce::String());
}

// The reader compares element names without regard to case, attribute names exactly.
bool isKnown (const juce::String& name, const std::set<juce::String>& known)
{
    // A linear scan with equalsIgnoreCase, because a lookup in the set would match case exactly.
    return std::any_of (known.begin(), known.end(), [&name] (const juce::String& k) { return k.equalsIgnoreCase (name); });
}

void checkNames (const juce::XmlElement& element, const juce::XmlElement* parent, const Vocabulary& names, juce::StringArray& warnings)
{
    // Text between tags has no tag name or attributes to check.
    if (element.isTextElement())
        return;
    const auto where = juce::String (names.document) + ": ";
    if (! isKnown (element.getTagName(), names.tags))
        warnings.add (where + (parent != nullptr ? describe (*parent) + ": " : juce::String())
                      + unknownName ("element", element.getTagName(), names.tags));
    // Attributes are looked up exactly. "NumVoices" is flagged even when "numVoices" is known, and
    // the suggestion then finds "numVoices" at distance 1.
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (names.attributes.count (element.getAttributeName (i)) == 0)
            warnings.add (where + describe (element) + ": " + unknownName ("attribute", element.getAttributeName (i), names.attributes));
    // Children of an unknown element are still checked against the same vocabulary.
    for (auto* child : element.getChildIterator())
        checkNames (*child, &element, names, warnings);
}

// Pairs of attributes that give a range, lowest first.
constexpr std::pair<const char*, const char*> rangeAttributes[] = {
    { SetupDocumentNames::Attribute::noteRangeFrom, SetupDocumentNames::Attribute::noteRangeTo },
    { SetupDocumentNames::Attribute::velocityRangeFrom, SetupDocumentNames::Attribute::velocityRangeTo },
    { SetupDocumentNames::Attribute::rangeFromKey, SetupDocumentNames::Attribute::rangeToKey },
};

// Values of the setup document that read without a message but play nothing.
void checkSetupValues (const juce::XmlElement& element, const juce::XmlElement* parent, juce::StringArray& warnings)
{
    if (element.isTextElement())
        return;
    // Both ends must be present. Values are compared as numbers, so noteRangeFrom 72 with
    // noteRangeTo 60 warns.
    for (auto& [from, to] : rangeAttributes)
        if (element.hasAttribute (from) && element.hasAttribute (to)
            && element.getStringAttribute (from).getDoubleValue() > element.getStringAttribute (to).getDoubleValue())
            warnings.add (describe (element) + ": " + from + " " + element.getStringAttribute (from) + " is above " + to + " "
                          + element.getStringAttribute (to) + "; the range is empty");
    // Only an explicit numVoices of 0 warns; a Setup without the attribute passes.
    if (element.hasTagName (SetupDocumentNames::Tag::Setup) && element.hasAttribute (SetupDocumentNames::Attribute::numVoices)
        && element.getIntAttribute (SetupDocumentNames::Attribute::numVoices) == 0)
        warnings.add ("<Setup>" + (parent != nullptr ? " in " + describe (*parent) : juce::String()) + ": numVoices 0 plays no note");
    for (auto* child : element.getChildIterator())
        checkSetupValues (*child, &element, warnings);
}

// Every sample name across all sounds, velocity layers and samples, with duplicates merged by the
// set.
std::set<juce::String> samplesNamedBy (const PatchBank& bank)
{
    std::set<juce::String> names;
    for (auto& [name, sound] : bank.sounds)
        for (auto& layer : sound.velocityLayers)
            for (auto& sample : layer.samples)
                names.insert (juce::String::fromUTF8 (sample.sample.c_str()));
    return names;
}

void checkSamples (const PatchBank& bank, const SampleBin& content, const juce::File& folder, juce::StringArray& warnings)
{
    const auto named = samplesNamedBy (bank);
    // A sample file that no sound names is reported once, under its own name.
    for (auto& sample : content.getSamples())
        if (named.count (sample->getName()) == 0)
            warnings.add ("sample " + sample->getName() + " is in the folder but no sound uses it");

    // Each named sample that content does not hold is looked for as a WAV or FLAC file in the
    // samples folder. A name with no file in any form gets no warning from this loop.
    for (auto& name : named)
    {
        if (content.getSample (name) != nullptr)
            continue;
        for (auto* extension : { ".wav", ".flac" })
            if (auto other = folder.getChildFile ("samples").getChildFile (name + extension); other.existsAsFile())
                warnings.add ("sample " + name + " exists only as " + other.getFileName()
                              + "; bin folders hold AIFF samples (\"quorvane-bin new\" converts WAV and FLAC)");
    }
}

// The first closing tag that does not close the element open at that point, as "</Patch> on line 3
// closes <Element>". The XML parser skips a closing tag's name, so such markup loads, with the element
// ending wherever the parser happened to guess. Comments, CDATA, declarations and quoted attribute
// values are passed over; a document that does not parse is reported by its reader instead.
juce::String findMismatchedClosingTag (const std::string& text)
{
    // Returns the index just past the terminator. When the terminator is missing it returns the
    // text's end, so the next search finds nothing and the loop ends.
    const auto skipPast = [&text] (size_t from, const char* terminator) {
        const auto found = text.find (terminator, from);
        return found == std::string::npos ? text.size() : found + std::strlen (terminator);
    };
    // A tag name runs up to whitespace, '/' or '>'.
    const auto nameAt = [&text] (size_t from) {
        auto end = from;
        while (end < text.size() && std::strchr (" \t\r\n/>", text[end]) == nullptr)
            ++end;
        return text.substr (from, end - from);
    };

    // Stack of the names of the currently open elements, with the innermost last.
    std::vector<std::string> open;
    for (auto pos = text.find ('<'); pos != std::string::npos; pos = text.find ('<', pos))
    {
        // "<!--" and "<![CDATA[" are tested before the general "<!", which would otherwise catch
        // them and stop at the first '>' inside them.
        if (text.compare (pos, 4, "<!--") == 0)
            pos = skipPast (pos, "-->");
        else if (text.compare (pos, 9, "<![CDATA[") == 0)
            pos = skipPast (pos, "]]>");
        else if (text.compare (pos, 2, "<?") == 0)
            pos = skipPast (pos, "?>");
        else if (text.compare (pos, 2, "<!") == 0)
            pos = skipPast (pos, ">");
        else if (text.compare (pos, 2, "</") == 0)
        {
            const auto name = nameAt (pos + 2);
            // The names must match exactly, case included. A closing tag with nothing open is also
            // a mismatch.
            if (open.empty() || open.back() != name)
            {
                // The line number is one more than the count of newlines before the tag.
                const auto line = 1 + std::count (text.begin(), text.begin() + (std::ptrdiff_t) pos, '\n');
                return "</" + juce::String (name) + "> on line " + juce::String (line) + " closes "
                       + (open.empty() ? juce::String ("no element") : "<" + juce::String (open.back()) + ">");
            }
            open.pop_back();
            pos = skipPast (pos, ">");
        }
        else
        {
            const auto name = nameAt (pos + 1);
            auto end = pos + 1;
            // Scans to the '>' that ends the tag, skipping any '>' inside a single- or
            // double-quoted attribute value.
            for (char quote = 0; end < text.size() && (quote != 0 || text[end] != '>'); ++end)
                if (quote == 0 && (text[end] == '"' || text[end] == '\''))
                    quote = text[end];
                else if (text[end] == quote)
                    quote = 0;
            // A self-closing tag such as "<Patch/>" opens nothing, and neither does a tag cut off
            // by the end of the text.
            if (end < text.size() && text[end - 1] != '/')
                open.push_back (name);
            pos = end;
        }
    }
    // An empty string means no mismatch. Elements still open at the end of the text are not
    // reported here.
    return {};
}

void checkClosingTags (const SampleBin& content, juce::StringArray& warnings)
{
    const std::pair<const char*, const juce::String*> documents[] = { { "meta.xml", &content.getMetaText() },
                                                                      { "setup.xml", &content.getSetupText() },
                                                                      { "ui.xml", &content.getUIText() } };
    for (auto& [documentName, text] : documents)
        if (const auto mismatch = findMismatchedClosingTag (text->toStdString()); mismatch.isNotEmpty())
            warnings.add (juce::String (documentName) + ": " + mismatch + "; the reader guessed where that element ends");
}
}  // namespace

juce::StringArray StrictWarnings::find (const PatchBank& bank, const SampleBin& content, const juce::File& binFile, bool isFolder)
{
    juce::StringArray warnings;
    // The raw texts are scanned whether or not their documents parsed; each check below needs its
    // parsed root.
    checkClosingTags (content, warnings);
    if (auto* meta = content.getMetaRoot())
        checkNames (*meta, nullptr, vocabulary ("meta.xml", MetaDocumentNames::tags, MetaDocumentNames::attributes), warnings);
    if (auto* setup = content.getSetupRoot())
    {
        checkNames (*setup, nullptr, vocabulary ("setup.xml", SetupDocumentNames::tags, SetupDocumentNames::attributes), warnings);
        checkSetupValues (*setup, nullptr, warnings);
        // Only a Patches child of the setup root, and a Patch directly inside it, count as a
        // patch.
        const auto* patches = setup->getChildByName (SetupDocumentNames::Tag::Patches);
        if (patches == nullptr || patches->getChildByName (SetupDocumentNames::Tag::Patch) == nullptr)
            warnings.add ("the setup has no patch: the instrument cannot be played");
    }
    if (auto* layout = content.getUIRoot())
        checkNames (*layout, nullptr, vocabulary ("ui.xml", LayoutDocumentNames::tags, LayoutDocumentNames::attributes), warnings);
    // Only a folder has a samples subfolder to look into.
    if (isFolder)
        checkSamples (bank, content, binFile, warnings);
    return warnings;
}

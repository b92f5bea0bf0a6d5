#include "StrictWarnings.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// "<Patch name="Lead">" as a maker finds it in the document.
juce::String describe (const juce::XmlElement& element)
{
    const auto name = element.getStringAttribute ("name");
    return "<" + element.getTagName() + (name.isNotEmpty() ? " name=\"" + name + "\"" : juce::String()) + ">";
}

// The element and attribute names that the setup reader knows. A name outside these is read as nothing
// at all, which for a misspelt attribute means its default: kept beside the reader's names by the test
// that checks the demo instruments without warnings.
const std::set<juce::String> setupElements {
    "AHDSREnvelope",
    "Dfd",
    "Infos",
    "Instrument",
    "KeyGroup",
    "KeyGroups",
    "Keyswitch",
    "Keyswitches",
    "Layer",
    "Layers",
    "Legato",
    "Licence",
    "Line",
    "Patch",
    "Patches",
    "Pitchwheel",
    "Pressure",
    "Sample",
    "Setup",
    "Sound",
    "SoundElement",
    "SoundGroup",
    "SoundGroups",
    "Sounds",
    "Stroke",
    "Strokes",
    "Variation",
    "Variations",
};
const std::set<juce::String> setupAttributes {
    "attackTime",
    "autoBaseSample",
    "autoDistribution",
    "autoIncrement",
    "autoRRLayers",
    "autoRoundRobinType",
    "autoSeparator",
    "autoStartNdx",
    "autoVelLayers",
    "autoVeloOffset",
    "bevel",
    "centerNote",
    "controller",
    "customVelocities",
    "decayTime",
    "dfd",
    "displaceSemiTones",
    "gainDb",
    "holdTime",
    "key",
    "layer",
    "loadAtFramesLeft",
    "loadFrames",
    "loopEnd",
    "loopMode",
    "loopStart",
    "midiNotes",
    "mode",
    "mono",
    "monophonic",
    "name",
    "noteRangeFrom",
    "noteRangeTo",
    "nr",
    "numBuffers",
    "numVoices",
    "offsetTime",
    "oneShot",
    "pan",
    "parameter",
    "permanent",
    "preloadFrames",
    "rangeFromKey",
    "rangeSt",
    "rangeToKey",
    "releaseTime",
    "roundRobinType",
    "sample",
    "soundSet",
    "sustainDb",
    "tune",
    "tuneCt",
    "tuneSt",
    "type",
    "varRef",
    "variation",
    "veloSens",
    "velocityRangeFrom",
    "velocityRangeTo",
    "version",
    "xFade",
    "xFadeVelocityTo",
};

int editDistance (const juce::String& a, const juce::String& b)
{
    std::vector<int> row ((size_t) b.length() + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = (int) j;
    for (int i = 1; i <= a.length(); ++i)
    {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.length(); ++j)
        {
            const int above = row[(size_t) j];
            const bool same = juce::CharacterFunctions::toLowerCase (a[i - 1]) == juce::CharacterFunctions::toLowerCase (b[j - 1]);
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
    return std::any_of (known.begin(), known.end(), [&name] (const juce::String& k) { return k.equalsIgnoreCase (name); });
}

void checkNames (const juce::XmlElement& element, const juce::XmlElement* parent, juce::StringArray& warnings)
{
    if (! isKnown (element.getTagName(), setupElements))
        warnings.add ((parent != nullptr ? describe (*parent) + ": " : juce::String()) + unknownName ("element", element.getTagName(), setupElements));
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (setupAttributes.count (element.getAttributeName (i)) == 0)
            warnings.add (describe (element) + ": " + unknownName ("attribute", element.getAttributeName (i), setupAttributes));
}

// Pairs of attributes that give a range, lowest first.
constexpr std::pair<const char*, const char*> rangeAttributes[] = {
    { "noteRangeFrom", "noteRangeTo" },
    { "velocityRangeFrom", "velocityRangeTo" },
    { "rangeFromKey", "rangeToKey" },
};

void checkElement (const juce::XmlElement& element, const juce::XmlElement* parent, juce::StringArray& warnings)
{
    if (element.isTextElement())
        return;
    checkNames (element, parent, warnings);
    for (auto& [from, to] : rangeAttributes)
        if (element.hasAttribute (from) && element.hasAttribute (to)
            && element.getStringAttribute (from).getDoubleValue() > element.getStringAttribute (to).getDoubleValue())
            warnings.add (describe (element) + ": " + from + " " + element.getStringAttribute (from) + " is above " + to + " "
                          + element.getStringAttribute (to) + "; the range is empty");
    if (element.hasTagName ("Setup") && element.hasAttribute ("numVoices") && element.getIntAttribute ("numVoices") == 0)
        warnings.add ("<Setup>" + (parent != nullptr ? " in " + describe (*parent) : juce::String()) + ": numVoices 0 plays no note");
    for (auto* child : element.getChildIterator())
        checkElement (*child, &element, warnings);
}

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
    for (auto& sample : content.getSamples())
        if (named.count (sample->getName()) == 0)
            warnings.add ("sample " + sample->getName() + " is in the folder but no sound uses it");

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
    const auto skipPast = [&text] (size_t from, const char* terminator) {
        const auto found = text.find (terminator, from);
        return found == std::string::npos ? text.size() : found + std::strlen (terminator);
    };
    const auto nameAt = [&text] (size_t from) {
        auto end = from;
        while (end < text.size() && std::strchr (" \t\r\n/>", text[end]) == nullptr)
            ++end;
        return text.substr (from, end - from);
    };

    std::vector<std::string> open;
    for (auto pos = text.find ('<'); pos != std::string::npos; pos = text.find ('<', pos))
    {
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
            if (open.empty() || open.back() != name)
            {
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
            for (char quote = 0; end < text.size() && (quote != 0 || text[end] != '>'); ++end)
                if (quote == 0 && (text[end] == '"' || text[end] == '\''))
                    quote = text[end];
                else if (text[end] == quote)
                    quote = 0;
            if (end < text.size() && text[end - 1] != '/')
                open.push_back (name);
            pos = end;
        }
    }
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

juce::StringArray StrictWarnings::find (const juce::XmlElement* setup, const PatchBank& bank, const SampleBin& content,
                                        const juce::File& binFile, bool isFolder)
{
    juce::StringArray warnings;
    checkClosingTags (content, warnings);
    if (setup != nullptr)
    {
        checkElement (*setup, nullptr, warnings);
        const auto* patches = setup->getChildByName ("Patches");
        if (patches == nullptr || patches->getChildByName ("Patch") == nullptr)
            warnings.add ("the setup has no patch: the instrument cannot be played");
    }
    if (isFolder)
        checkSamples (bank, content, binFile, warnings);
    return warnings;
}

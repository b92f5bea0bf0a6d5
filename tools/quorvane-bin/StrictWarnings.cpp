#include "StrictWarnings.h"

#include <set>

namespace
{
// "<Patch name="Lead">" as a maker finds it in the document.
juce::String describe (const juce::XmlElement& element)
{
    const auto name = element.getStringAttribute ("name");
    return "<" + element.getTagName() + (name.isNotEmpty() ? " name=\"" + name + "\"" : juce::String()) + ">";
}

// Pairs of attributes that give a range, lowest first.
constexpr std::pair<const char*, const char*> rangeAttributes[] = {
    { "noteRangeFrom", "noteRangeTo" },
    { "velocityRangeFrom", "velocityRangeTo" },
    { "rangeFromKey", "rangeToKey" },
};

void checkElement (const juce::XmlElement& element, const juce::XmlElement* parent, juce::StringArray& warnings)
{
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
} // namespace

juce::StringArray StrictWarnings::find (const juce::XmlElement* setup, const PatchBank& bank, const SampleBin& content,
                                        const juce::File& binFile, bool isFolder)
{
    juce::StringArray warnings;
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

/*
 * Prints either the instrument library or one instrument's patches and ranged parameters to
 * standard output, as tab-separated text or as JSON. print chooses by the instrument name: an
 * empty name lists the library from the processor's data container. Otherwise it loads the named
 * instrument into the processor and reads the patch bank and parameters from it. Load failures are
 * printed to standard error and give a return value of 1.
 */
#include "LibraryListing.h"

#include <iostream>

namespace
{
juce::var libraryAsJson (const InstrumentLibrary& library)
{
    juce::Array<juce::var> instruments;
    for (auto& instrument : library.getInstruments())
    {
        // Each object is owned by the var it is added to, through JUCE's reference counting.
        auto* object = new juce::DynamicObject();
        object->setProperty ("name", instrument.name);
        object->setProperty ("manufacturer", instrument.manufacturer);
        object->setProperty ("type", instrument.type);
        object->setProperty ("subType", instrument.subType);
        object->setProperty ("version", instrument.version);
        // Either "folder" or "packed".
        object->setProperty ("form", instrument.isFolder ? "folder" : "packed");
        object->setProperty ("playsPatterns", instrument.playsPatterns);
        instruments.add (object);
    }
    auto* root = new juce::DynamicObject();
    root->setProperty ("instruments", instruments);
    return juce::var (root);
}

// Only parameters with a normalisable range are listed; any others are left out of both the text
// and the JSON output.
std::vector<const juce::RangedAudioParameter*> rangedParameters (SimpleSamplerComponentAudioProcessor& processor)
{
    std::vector<const juce::RangedAudioParameter*> result;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            result.push_back (ranged);
    return result;
}

juce::var instrumentAsJson (SimpleSamplerComponentAudioProcessor& processor, const juce::String& name)
{
    auto* root = new juce::DynamicObject();
    // Wrapping root in a var at once makes the var its owner before the properties are filled in.
    juce::var result (root);
    root->setProperty ("instrument", name);
    juce::Array<juce::var> patches, parameters;
    for (auto& patch : processor.getDataContainer().patchBank->patches)
        patches.add (juce::String::fromUTF8 (patch.name.c_str()));
    for (auto* parameter : rangedParameters (processor))
    {
        auto& range = parameter->getNormalisableRange();
        auto* object = new juce::DynamicObject();
        object->setProperty ("id", parameter->paramID);
        // The name is cut to at most 100 characters.
        object->setProperty ("name", parameter->getName (100));
        object->setProperty ("min", range.start);
        object->setProperty ("max", range.end);
        // The default is stored normalised to 0..1 and converted back to the real range. On a
        // linear range of 0 to 10, a default of 0.5 prints as 5.
        object->setProperty ("default", range.convertFrom0to1 (parameter->getDefaultValue()));
        parameters.add (object);
    }
    root->setProperty ("patches", patches);
    root->setProperty ("parameters", parameters);
    return result;
}

void printInstruments (const InstrumentLibrary& library)
{
    for (auto& instrument : library.getInstruments())
        std::cout << instrument.name << "\t" << instrument.manufacturer << "\t" << instrument.type << "\t" << instrument.subType
                  << "\t" << instrument.version << "\n";
}

void printInstrument (SimpleSamplerComponentAudioProcessor& processor)
{
    std::cout << "patches:\n";
    // The printed index is the patch's position in the bank, starting at 0.
    int index = 0;
    for (auto& patch : processor.getDataContainer().patchBank->patches)
        std::cout << "  " << index++ << "\t" << patch.name << "\n";
    std::cout << "parameters (id, name, min, max, default):\n";
    for (auto* parameter : rangedParameters (processor))
    {
        auto& range = parameter->getNormalisableRange();
        std::cout << "  " << parameter->paramID << "\t" << parameter->getName (100) << "\t" << range.start << "\t" << range.end
                  << "\t" << range.convertFrom0to1 (parameter->getDefaultValue()) << "\n";
    }
}
}  // namespace

int LibraryListing::print (SimpleSamplerComponentAudioProcessor& processor, const juce::String& instrument, bool json)
{
    auto& data = processor.getDataContainer();
    if (instrument.isEmpty())
    {
        if (json)
            std::cout << juce::JSON::toString (libraryAsJson (data.instrumentLibrary), false) << "\n";
        else
            printInstruments (data.instrumentLibrary);
        return 0;
    }

    ErrorInfo errors;
    // A failed load prints any messages it produced. If none of them was an error, the name is
    // taken as not being in the library.
    if (! processor.loadInstrument (instrument, errors))
    {
        for (auto& message : errors.messages)
            std::cerr << message << "\n";
        if (! errors.error)
            std::cerr << "no instrument named \"" << instrument << "\" in the library\n";
        // Both failure cases return 1; success returns 0.
        return 1;
    }
    if (json)
        std::cout << juce::JSON::toString (instrumentAsJson (processor, instrument), false) << "\n";
    else
        printInstrument (processor);
    return 0;
}

/*
 * Reads a kit folder's XML document into an ImportedInstrument. parseKit loads the document and
 * checks its root, instrumentsOf lists the instrument elements, and assignKeys gives each one a
 * key. addInstrument then turns each instrument's layers into sounds, registering every sample
 * file with a SourceSampleCatalogue. read adds the kit's name, author, licence and choke groups
 * around that loop. keysOfInstruments repeats the parsing and key assignment without touching
 * samples, so for the same document it reports the keys that read plays.
 */
#include "DrumKitImporter.h"

#include "SourceSampleCatalogue.h"

#include <cmath>
#include <set>

namespace
{
constexpr auto kitDocumentName = "drumkit.xml";
constexpr int noKey = -1;

// Returns the trimmed text of the first child with that tag, or the fallback only when no such
// child exists; a present but empty child gives an empty string, not the fallback.
juce::String childText (const juce::XmlElement& parent, const char* name, const juce::String& fallback = {})
{
    auto* child = parent.getChildByName (name);
    return child != nullptr ? child->getAllSubText().trim() : fallback;
}

// A present child whose text is not a number reads as 0 through getDoubleValue, not as the
// fallback.
double childNumber (const juce::XmlElement& parent, const char* name, double fallback)
{
    auto* child = parent.getChildByName (name);
    return child != nullptr ? child->getAllSubText().trim().getDoubleValue() : fallback;
}

// Accepts "true" in any letter case, or "1"; an absent child gives empty text and so reads as
// false.
bool childFlag (const juce::XmlElement& parent, const char* name)
{
    return childText (parent, name).equalsIgnoreCase ("true") || childText (parent, name) == "1";
}

// Gains of zero or below map to the -100 dB floor; a gain of 0.5 gives about -6.02 dB.
float decibels (double linearGain)
{
    return (float) juce::Decibels::gainToDecibels (linearGain, -100.0);
}

// The older documents give pan as a left and a right level, the louder side at 1; the newer a
// single value from -1 (left) to 1 (right).
float panOf (const juce::XmlElement& instrument)
{
    // A single "pan" element wins over the left/right pair whenever it is present.
    if (instrument.getChildByName ("pan") != nullptr)
        return (float) juce::jlimit (-1.0, 1.0, childNumber (instrument, "pan", 0.0));
    // A missing side counts as 1, so a kit with neither gives 0 (centre); pan_L 1 and pan_R 0.5
    // give -0.5, leaning left.
    const double left = childNumber (instrument, "pan_L", 1.0);
    const double right = childNumber (instrument, "pan_R", 1.0);
    return (float) juce::jlimit (-1.0, 1.0, right - left);
}

// One sample file with its velocity window (fractions 0..1), linear gain, pitch in semitones
// (turned into cents later), and the index of the component it came from.
struct KitLayer
{
    juce::String file;
    double minVelocity = 0.0, maxVelocity = 1.0, gain = 1.0, pitch = 0.0;
    int component = 0;
};

KitLayer layerOf (const juce::XmlElement& layer, double componentGain, int component)
{
    KitLayer result;
    result.file = childText (layer, "filename");
    result.minVelocity = childNumber (layer, "min", 0.0);
    result.maxVelocity = childNumber (layer, "max", 1.0);
    // Component gain scales the layer's own gain: a layer at 0.5 inside a component at 0.8 ends at
    // 0.4.
    result.gain = childNumber (layer, "gain", 1.0) * componentGain;
    result.pitch = childNumber (layer, "pitch", 0.0);
    result.component = component;
    return result;
}

// The layers of an instrument in any of the document's generations: inside components, directly in
// the instrument, or one file name for the whole instrument.
std::vector<KitLayer> layersOf (const juce::XmlElement& instrument)
{
    std::vector<KitLayer> layers;
    // Layers found directly in the instrument, or through its single file name, get the component
    // number that follows the last instrumentComponent, so they form sounds apart from any
    // component's layers.
    int component = 0;
    for (auto* part : instrument.getChildWithTagNameIterator ("instrumentComponent"))
    {
        const double gain = childNumber (*part, "gain", 1.0);
        for (auto* layer : part->getChildWithTagNameIterator ("layer"))
            layers.push_back (layerOf (*layer, gain, component));
        ++component;
    }
    for (auto* layer : instrument.getChildWithTagNameIterator ("layer"))
        layers.push_back (layerOf (*layer, 1.0, component));
    // The single-file form reads the instrument element itself as a layer, so its filename and any
    // min, max, gain or pitch children become that layer's values.
    if (layers.empty() && childText (instrument, "filename").isNotEmpty())
        layers.push_back (layerOf (instrument, 1.0, component));
    return layers;
}

// Instrument settings that a bin cannot carry, listed so the maker knows what sounds different.
void listDroppedFeatures (const juce::XmlElement& instrument, ImportedInstrument& result)
{
    if (childNumber (instrument, "randomPitchFactor", 0.0) > 0.0)
        result.drop ("random pitch (randomPitchFactor)");
    if (childFlag (instrument, "filterActive"))
        result.drop ("instrument filter (filterActive)");
    if (childFlag (instrument, "isMuted"))
        result.drop ("muted instrument (imported as playing)");
    // Absent values take the defaults Attack 0, Decay 0, Sustain 1 and Release 1000, so only an
    // envelope that differs from these is reported.
    if (childNumber (instrument, "Attack", 0.0) != 0.0 || childNumber (instrument, "Decay", 0.0) != 0.0
        || childNumber (instrument, "Sustain", 1.0) != 1.0 || childNumber (instrument, "Release", 1000.0) != 1000.0)
        result.drop ("instrument envelope (Attack/Decay/Sustain/Release)");
    if (childNumber (instrument, "pitchOffset", 0.0) != 0.0)
        result.drop ("instrument pitch offset (pitchOffset)");
    if (childNumber (instrument, "higher_cc", 127.0) != 127.0 || childNumber (instrument, "lower_cc", 0.0) != 0.0)
        result.drop ("hi-hat pedal range (lower_cc/higher_cc)");
    // Called once for each component and once for the instrument itself, so edited layers are
    // reported in every layout; each edited layer makes one drop call.
    auto listEdited = [&result] (const juce::XmlElement& parent) {
        for (auto* layer : parent.getChildWithTagNameIterator ("layer"))
            if (childFlag (*layer, "ismodified"))
                result.drop ("edited sample (start, loop and end frames)");
    };
    for (auto* part : instrument.getChildWithTagNameIterator ("instrumentComponent"))
        listEdited (*part);
    listEdited (instrument);
}

// First pass: an instrument keeps its own note when it lies in 0..127 and no earlier instrument
// claimed it. Second pass: the rest take the lowest unclaimed key from firstKey upward, in kit
// order, and stay noKey once the search passes 127. Kit notes 36, 36 and none give 36, 37 and 38.
std::vector<int> assignKeys (const std::vector<const juce::XmlElement*>& instruments)
{
    std::vector<int> keys (instruments.size(), noKey);
    std::set<int> taken;
    for (size_t i = 0; i < instruments.size(); ++i)
    {
        // The note that plays the instrument; older kits only name the note they send.
        auto* note = instruments[i]->getChildByName ("midiInNote");
        if (note == nullptr)
            note = instruments[i]->getChildByName ("midiOutNote");
        if (note == nullptr)
            continue;
        const int key = note->getAllSubText().trim().getIntValue();
        // insert fails on a key that is already taken, so for duplicate notes the first instrument
        // in kit order wins.
        if (key >= 0 && key <= 127 && taken.insert (key).second)
            keys[i] = key;
    }
    // next is never reset, and keys below firstKey are never handed out in this pass even when
    // free.
    int next = DrumKitImporter::firstKey;
    for (auto& key : keys)
    {
        if (key != noKey)
            continue;
        while (taken.count (next) != 0)
            ++next;
        if (next > 127)
            break;
        key = next;
        taken.insert (next);
    }
    return keys;
}

// The pointers point into the kit element and are valid only while the caller keeps that element
// alive.
std::vector<const juce::XmlElement*> instrumentsOf (const juce::XmlElement& kit)
{
    std::vector<const juce::XmlElement*> instruments;
    if (auto* list = kit.getChildByName ("instrumentList"))
        for (auto* instrument : list->getChildWithTagNameIterator ("instrument"))
            instruments.push_back (instrument);
    return instruments;
}

std::unique_ptr<juce::XmlElement> parseKit (const juce::File& folder, ErrorInfo& errors)
{
    const auto file = folder.getChildFile (kitDocumentName);
    auto kit = juce::XmlDocument::parse (file);
    if (kit == nullptr || ! kit->hasTagName ("drumkit_info"))
    {
        errors.addUncoded ("malformed drum kit document: " + file.getFullPathName()
                           + (kit == nullptr ? "" : " (root is <" + kit->getTagName() + ">, expected <drumkit_info>)"));
        return nullptr;
    }
    return kit;
}

// One instrument's sounds: its layers grouped by component and pitch.
bool addInstrument (const juce::XmlElement& instrument, int key, const juce::File& folder, SourceSampleCatalogue& catalogue,
                    ImportedInstrument& result, ErrorInfo& errors)
{
    const auto layers = layersOf (instrument);
    const auto name = childText (instrument, "name", "Instrument");
    listDroppedFeatures (instrument, result);

    // Instrument volume and gain multiply as linear factors before conversion: volume 0.8 at gain
    // 1 gives about -1.94 dB.
    const float gainDb = decibels (childNumber (instrument, "volume", 1.0) * childNumber (instrument, "gain", 1.0));
    const float pan = panOf (instrument);
    const bool oneShot = ! childFlag (instrument, "isStopNote");

    // Layers that share a component and a pitch become velocity layers of one sound; each new pair
    // adds another sound on the same key.
    std::map<std::pair<int, double>, size_t> soundOf;  // (component, pitch) to index in result.sounds
    bool complete = true;
    for (auto& layer : layers)
    {
        const auto file = folder.getChildFile (layer.file);
        auto* info = catalogue.inspect (file, errors);
        // A file that cannot be inspected skips only that layer; the instrument's other layers
        // still import, but the result is marked incomplete.
        if (info == nullptr)
        {
            complete = false;
            continue;
        }
        auto found = soundOf.find ({ layer.component, layer.pitch });
        if (found == soundOf.end())
        {
            ImportedSound sound;
            // The first sound is named e.g. "Kick 36"; the second, added while the map holds one
            // entry, becomes "Kick 36.2".
            sound.name = name + " " + juce::String (key) + (soundOf.empty() ? "" : "." + juce::String ((int) soundOf.size() + 1));
            sound.keyFrom = sound.keyTo = sound.centerNote = key;
            sound.gainDb = gainDb;
            sound.pan = pan;
            // The pitch is clamped to ±127 semitones, rounded to cents and split with truncation
            // toward zero, so both parts share its sign: -1.25 gives -125 cents, tuneSt -1 and
            // tuneCt -25.
            const double cents = std::round (juce::jlimit (-127.0, 127.0, layer.pitch) * 100.0);
            sound.tuneSt = (int) std::trunc (cents / 100.0);
            sound.tuneCt = (float) (cents - 100.0 * sound.tuneSt);
            sound.oneShot = oneShot;
            result.sounds.push_back (sound);
            // The index is taken after push_back, so it is size() - 1.
            found = soundOf.emplace (std::make_pair (layer.component, layer.pitch), result.sounds.size() - 1).first;
        }
        ImportedLayer imported;
        imported.velocityFrom = (float) juce::jlimit (0.0, 1.0, layer.minVelocity);
        imported.velocityTo = (float) juce::jlimit (0.0, 1.0, layer.maxVelocity);
        imported.gainDb = decibels (layer.gain);
        // The sample covers the whole file, from frame 0 to the frame count that inspect reported.
        imported.samples.push_back ({ catalogue.use (file, 0, info->numFrames) });
        result.sounds[found->second].layers.push_back (imported);
    }
    return complete;
}
}  // namespace

bool DrumKitImporter::isDrumKit (const juce::File& folder)
{
    // Only checks that the document exists; it does not parse it.
    return folder.isDirectory() && folder.getChildFile (kitDocumentName).existsAsFile();
}

std::vector<DrumKitImporter::InstrumentKey> DrumKitImporter::keysOfInstruments (const juce::File& folder)
{
    std::vector<InstrumentKey> result;
    // Parse errors are discarded here; a kit that does not parse yields an empty list.
    ErrorInfo ignored;
    auto kit = parseKit (folder, ignored);
    if (kit == nullptr)
        return result;
    const auto instruments = instrumentsOf (*kit);
    const auto keys = assignKeys (instruments);
    for (size_t i = 0; i < instruments.size(); ++i)
        if (keys[i] != noKey && ! layersOf (*instruments[i]).empty())
            result.push_back ({ childText (*instruments[i], "id", juce::String ((int) i)), childText (*instruments[i], "name"), keys[i] });
    return result;
}

bool DrumKitImporter::read (const juce::File& folder, ImportedInstrument& result, ErrorInfo& errors)
{
    auto kit = parseKit (folder, errors);
    if (kit == nullptr)
        return false;

    result.name = childText (*kit, "name", folder.getFileName());
    result.author = childText (*kit, "author");
    result.type = "Drums";
    result.sourceFormat = "drum kit";
    // "license" is preferred and "licence" is read only when it is absent; the text is split into
    // lines and empty lines are removed.
    result.licenceLines.addLines (childText (*kit, "license", childText (*kit, "licence")));
    result.licenceLines.removeEmptyStrings();

    const auto instruments = instrumentsOf (*kit);
    const auto keys = assignKeys (instruments);
    SourceSampleCatalogue catalogue (result);
    std::map<int, std::vector<int>> muteGroups;
    bool complete = true;
    for (size_t i = 0; i < instruments.size(); ++i)
    {
        // Keys were assigned before this check, so an instrument without samples still uses up a
        // key and can push later instruments to higher keys.
        if (layersOf (*instruments[i]).empty())
        {
            result.drop ("instrument without samples");
            continue;
        }
        if (keys[i] == noKey)
        {
            result.drop ("instrument beyond key 127");
            continue;
        }
        // addInstrument comes first in the condition, so it still runs for every instrument after
        // an earlier one failed.
        complete = addInstrument (*instruments[i], keys[i], folder, catalogue, result, errors) && complete;
        // Clamping keeps the cast to int in range; -1 (also the default) means no group.
        const int muteGroup = (int) juce::jlimit (-1.0, 1.0e6, childNumber (*instruments[i], "muteGroup", -1.0));
        if (muteGroup >= 0)
            muteGroups[muteGroup].push_back (keys[i]);
    }
    for (auto& [group, groupKeys] : muteGroups)
        if (groupKeys.size() > 1)
            result.chokeGroups.push_back (groupKeys);

    // This message is added only when every sample was read; an incomplete kit without sounds
    // returns false through the final line.
    if (complete && result.sounds.empty())
    {
        errors.addUncoded ("drum kit has no instrument with samples: " + folder.getChildFile (kitDocumentName).getFullPathName());
        return false;
    }
    // False when any sample failed, even though the result holds everything else that imported.
    return complete;
}

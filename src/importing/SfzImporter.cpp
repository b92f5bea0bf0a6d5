/*
 * Converts an SFZ file into an ImportedInstrument. Each region SfzDocument produced is read into a
 * Region: shifted keys, velocity window, tuning, gain, round robin place, choke group, keyswitch,
 * envelope, and a stretch of source audio that the SourceSampleCatalogue turns into a named bin
 * sample. The kept regions then pass four steps in a fixed order: one envelope, sound sets from
 * keyswitches, choke groups, and sounds with velocity layers. What the bin cannot carry is
 * recorded with instrument.drop; a failed sample use, or no kept region, stops the import.
 */
#include "SfzImporter.h"

#include "SfzDocument.h"
#include "SourceSampleCatalogue.h"

#include <cmath>
#include <numeric>
#include <set>

namespace
{
using Opcodes = SfzDocument::Opcodes;

// Opcodes that the import reads; any other is listed as dropped.
const std::set<juce::String> importedOpcodes {
    "sample", "default_path", "note_offset", "octave_offset", "key", "lokey", "hikey", "lovel", "hivel",
    "pitch_keycenter", "pitch_keytrack", "transpose", "tune", "volume", "amplitude", "pan",
    "ampeg_delay", "ampeg_attack", "ampeg_hold", "ampeg_decay", "ampeg_sustain", "ampeg_release",
    "loop_mode", "loopmode", "loop_start", "loopstart", "loop_end", "loopend", "offset", "end",
    "seq_length", "seq_position", "trigger", "group", "off_by",
    "sw_lokey", "sw_hikey", "sw_last", "sw_default", "sw_label"
};

// The first spelling wins when both are present; the fallback is returned when neither is.
juce::String opcode (const Opcodes& opcodes, const char* name, const char* alias = nullptr, const juce::String& fallback = {})
{
    if (auto found = opcodes.find (name); found != opcodes.end())
        return found->second;
    if (alias != nullptr)
        if (auto found = opcodes.find (alias); found != opcodes.end())
            return found->second;
    return fallback;
}

// A number, limited to a range that every conversion to an integer can hold.
double number (const Opcodes& opcodes, const char* name, double fallback)
{
    // Values are limited to ±1e12 so the later integer casts stay defined; an empty value, or an
    // infinite or NaN result, gives the fallback.
    constexpr double largest = 1.0e12;
    auto text = opcode (opcodes, name);
    const double value = text.isEmpty() ? fallback : text.getDoubleValue();
    return std::isfinite (value) ? juce::jlimit (-largest, largest, value) : fallback;
}

// A key as a number or a note name such as "c4", "f#3" or "eb2" (middle C is c4, key 60).
int keyValue (const juce::String& text, int fallback)
{
    auto t = text.trim().toLowerCase();
    if (t.isEmpty())
        return fallback;
    // A leading digit or minus sign means a plain key number.
    if (juce::CharacterFunctions::isDigit (t[0]) || t[0] == '-')
        return t.getIntValue();
    // Semitones above C of the letters a to g, indexed from a.
    const int semitones[] = { 9, 11, 0, 2, 4, 5, 7 };  // a b c d e f g
    if (t[0] < 'a' || t[0] > 'g')
        return fallback;
    int key = semitones[t[0] - 'a'];
    int i = 1;
    if (t[i] == '#')
        ++key, ++i;
    else if (t[i] == 'b')
        --key, ++i;
    // Twelve per octave from octave -1: "c4" gives 0 + 12*5 = 60, "f#3" gives 6 + 48 = 54, and
    // "eb2" gives 3 + 36 = 39.
    return key + 12 * (t.substring (i).getIntValue() + 1);
}

int key (const Opcodes& opcodes, const char* name, int fallback)
{
    return keyValue (opcode (opcodes, name), fallback);
}

float decibels (double linear)
{
    // Zero, negative or very small gains all come out as -100 dB.
    return (float) juce::Decibels::gainToDecibels (linear, -100.0);
}

// What one region plays, before regions are gathered into sounds.
struct Region
{
    int keyFrom = 0, keyTo = 127, center = 60;
    int velocityFrom = 1, velocityTo = 127;
    int tuneSt = 0;
    float tuneCt = 0.0f, pan = 0.0f, gainDb = 0.0f;
    bool oneShot = false;
    ImportedSampleUse use;
    // seqPosition counts from 1 within a round robin of seqLength regions.
    int seqLength = 1, seqPosition = 1;
    juce::String group, offBy;
    // -1 when the region has no sw_last.
    int switchKey = -1;  // sw_last
    // Set by assignSoundSets; 0 until then.
    int soundSet = 0;
    ImportedEnvelope envelope;
};

struct Conversion
{
    Conversion (const juce::File& file, ImportedInstrument& target, ErrorInfo& messages)
        : sfzFile (file), instrument (target), errors (messages)
    {
    }

    const juce::File sfzFile;
    ImportedInstrument& instrument;
    ErrorInfo& errors;
    // Declared after instrument, and members are initialised in declaration order, so the
    // catalogue is built from an already bound reference.
    SourceSampleCatalogue catalogue { instrument };
    std::vector<Region> regions;
    // Cleared by a region whose sample use fails; reading goes on, so every such region reports
    // its problem before the import stops.
    bool complete = true;
};

void listDroppedOpcodes (const Opcodes& opcodes, ImportedInstrument& instrument)
{
    // Inherited opcodes are checked too, so an unread opcode under <global> is counted once for
    // each region.
    for (auto& [name, value] : opcodes)
        if (importedOpcodes.count (name) == 0)
            instrument.drop ("opcode " + name);
}

ImportedEnvelope envelopeOf (const Opcodes& opcodes)
{
    ImportedEnvelope envelope;
    envelope.offsetTime = (float) number (opcodes, "ampeg_delay", 0.0);
    envelope.attackTime = (float) number (opcodes, "ampeg_attack", 0.0);
    envelope.holdTime = (float) number (opcodes, "ampeg_hold", 0.0);
    envelope.decayTime = (float) number (opcodes, "ampeg_decay", 0.0);
    // ampeg_sustain is a percentage turned into dB: 100 gives 0 dB, 50 about -6 dB.
    envelope.sustainDb = decibels (number (opcodes, "ampeg_sustain", 100.0) / 100.0);
    // Without ampeg_release the release is 0.001, not the ImportedEnvelope default.
    envelope.releaseTime = (float) number (opcodes, "ampeg_release", 0.001);
    return envelope;
}

bool sameEnvelope (const ImportedEnvelope& a, const ImportedEnvelope& b)
{
    // Exact float comparison: envelopes are the same only when every stage matches exactly.
    return a.offsetTime == b.offsetTime && a.attackTime == b.attackTime && a.holdTime == b.holdTime
           && a.decayTime == b.decayTime && a.sustainDb == b.sustainDb && a.releaseTime == b.releaseTime;
}

juce::File sampleFileOf (const Opcodes& opcodes, const juce::File& sfzFile)
{
    // default_path is put in front of the sample path as plain text, and the result is relative to
    // the opened SFZ file's folder, not an #include file's.
    const auto path = (opcode (opcodes, "default_path") + opcode (opcodes, "sample")).replaceCharacter ('\\', '/');
    return sfzFile.getParentDirectory().getChildFile (path);
}

// Frames of the source that the region plays, and its loop inside them. False after a message when
// offset, end or loop lie outside the sample.
bool readSampleUse (const Opcodes& opcodes, Region& region, Conversion& conversion)
{
    const auto file = sampleFileOf (opcodes, conversion.sfzFile);
    // A null result ends this region as failed.
    auto* info = conversion.catalogue.inspect (file, conversion.errors);
    if (info == nullptr)
        return false;

    const auto where = opcode (opcodes, "sample") + " in " + conversion.sfzFile.getFileName();
    const juce::int64 offset = (juce::int64) number (opcodes, "offset", 0.0);
    // end is the last frame played, inclusive, and defaults to the source's last frame.
    const juce::int64 last = (juce::int64) number (opcodes, "end", (double) (info->numFrames - 1));
    if (offset < 0 || offset > last || last >= info->numFrames)
    {
        conversion.errors.addUncoded ("offset or end outside the sample: " + where + " (offset " + juce::String (offset)
                                      + ", end " + juce::String (last) + ", " + juce::String (info->numFrames) + " frames)");
        return false;
    }
    // For example offset 100 and end 999 give 900 frames.
    const juce::int64 frames = last - offset + 1;

    // Without loop_mode the source file's own loop decides: a file with a loop loops continuously,
    // others do not.
    auto mode = opcode (opcodes, "loop_mode", "loopmode", info->hasLoop ? "loop_continuous" : "no_loop");
    region.oneShot = mode == "one_shot";
    if (mode == "loop_sustain")
        conversion.instrument.drop ("loop_mode=loop_sustain (loops on after the key is released)");
    // loop_sustain is imported as a continuous loop; only its release behaviour is listed as
    // dropped.
    const bool loops = mode == "loop_continuous" || mode == "loop_sustain";
    // The stretch is registered with the catalogue whether or not it loops, and its bin sample
    // name is kept.
    region.use.sample = conversion.catalogue.use (file, offset, frames);
    if (! loops)
        return true;

    // Loop points move into the stretch's frames: offset 100, loop_start 500 and loop_end 900 give
    // 400 and 800, which must lie inside its 900 frames with the start before the end.
    const juce::int64 loopStart = (juce::int64) number (opcodes, "loop_start", (double) info->loopStart) - offset;
    const auto loopEndText = opcode (opcodes, "loop_end", "loopend");
    // loop_end is read directly as an integer, without number's limit.
    const juce::int64 loopEnd = (loopEndText.isNotEmpty() ? loopEndText.getLargeIntValue() : info->loopEnd) - offset;
    if (loopStart < 0 || loopStart >= loopEnd || loopEnd >= frames)
    {
        conversion.errors.addUncoded ("loop outside the sample: " + where + " (loop " + juce::String (loopStart + offset)
                                      + "-" + juce::String (loopEnd + offset) + ", sample frames " + juce::String (offset)
                                      + "-" + juce::String (last) + ")");
        return false;
    }
    // Every imported loop is forward.
    region.use.loopMode = 1;
    region.use.loopStart = (int) loopStart;
    region.use.loopEnd = (int) loopEnd;
    return true;
}

bool keepsRegion (const Opcodes& opcodes, ImportedInstrument& instrument)
{
    const auto sample = opcode (opcodes, "sample");
    if (sample.isEmpty())
    {
        instrument.drop ("region without sample");
        return false;
    }
    // In SFZ a sample name starting with "*" stands for a generated waveform, not a file.
    if (sample.startsWith ("*"))
    {
        instrument.drop ("generated sample (" + sample + ")");
        return false;
    }
    // A region without trigger plays on attack; regions with any other trigger are dropped.
    const auto trigger = opcode (opcodes, "trigger", nullptr, "attack");
    if (trigger != "attack")
    {
        instrument.drop ("region with trigger=" + trigger);
        return false;
    }
    return true;
}

void readRegion (const Opcodes& opcodes, Conversion& conversion)
{
    auto& instrument = conversion.instrument;
    // Opcodes are listed before any check, so skipped regions still report what they held.
    listDroppedOpcodes (opcodes, instrument);
    if (! keepsRegion (opcodes, instrument))
        return;

    Region region;
    // Both offsets are limited first, so a shift is at most 127 + 120 keys either way.
    const int shift = (int) juce::jlimit (-127.0, 127.0, number (opcodes, "note_offset", 0.0))
                      + 12 * (int) juce::jlimit (-10.0, 10.0, number (opcodes, "octave_offset", 0.0));
    // key sets lokey, hikey and pitch_keycenter at once; each of those, when given, still
    // overrides it.
    const int single = key (opcodes, "key", -1);
    region.keyFrom = key (opcodes, "lokey", single >= 0 ? single : 0) + shift;
    region.keyTo = key (opcodes, "hikey", single >= 0 ? single : 127) + shift;
    region.center = key (opcodes, "pitch_keycenter", single >= 0 ? single : 60) + shift;
    if (number (opcodes, "pitch_keytrack", 100.0) != 100.0)
    {
        // A region on one key plays untransposed there whatever its key tracking.
        if (region.keyFrom == region.keyTo)
            region.center = region.keyFrom;
        else
            instrument.drop ("pitch_keytrack other than 100 on a key range");
    }
    // Velocities are limited to 0..127.
    region.velocityFrom = (int) juce::jlimit (0.0, 127.0, number (opcodes, "lovel", 1.0));
    region.velocityTo = (int) juce::jlimit (0.0, 127.0, number (opcodes, "hivel", 127.0));
    // transpose in semitones and tune in cents are summed into cents and split with truncation, so
    // both parts keep one sign: 250 gives 2 and 50, -250 gives -2 and -50, and transpose 1 with
    // tune -150 gives 0 and -50.
    const double cents = juce::jlimit (-12700.0, 12700.0, 100.0 * number (opcodes, "transpose", 0.0) + number (opcodes, "tune", 0.0));
    region.tuneSt = (int) std::trunc (cents / 100.0);
    region.tuneCt = (float) (cents - 100.0 * region.tuneSt);
    // pan runs -100..100 in SFZ and -1..1 here.
    region.pan = (float) juce::jlimit (-1.0, 1.0, number (opcodes, "pan", 0.0) / 100.0);
    // volume in dB plus amplitude as a percentage turned into dB: volume -6 with amplitude 50
    // gives about -12 dB.
    region.gainDb = (float) number (opcodes, "volume", 0.0) + decibels (number (opcodes, "amplitude", 100.0) / 100.0);
    region.seqLength = (int) juce::jlimit (1.0, 1000.0, number (opcodes, "seq_length", 1.0));
    // seq_position is held within 1..seq_length.
    region.seqPosition = (int) juce::jlimit (1.0, (double) region.seqLength, number (opcodes, "seq_position", 1.0));
    region.group = opcode (opcodes, "group");
    region.offBy = opcode (opcodes, "off_by");
    region.switchKey = key (opcodes, "sw_last", -1);
    region.envelope = envelopeOf (opcodes);

    // Checked after the shift, so a region shifted off the keyboard is dropped; only regions that
    // pass have their sample inspected.
    if (region.keyFrom < 0 || region.keyTo > 127 || region.keyFrom > region.keyTo || region.velocityFrom > region.velocityTo)
    {
        instrument.drop ("region outside the keyboard or velocities");
        return;
    }
    if (! readSampleUse (opcodes, region, conversion))
    {
        // Reading goes on with the other regions; SfzImporter::read stops once all are read.
        conversion.complete = false;
        return;
    }
    conversion.regions.push_back (region);
}

// Sound sets from sw_last: the sw_default set first (the one that plays before any keyswitch), then
// the others by key. Regions without sw_last play in every set.
void assignSoundSets (const std::vector<Opcodes>& sources, Conversion& conversion)
{
    std::set<int> switchKeys;
    int lowest = 128, highest = -1, defaultKey = -1;
    // Only kept regions decide which keys switch; sources below are every document region, skipped
    // ones included, for the range, the default and the labels.
    for (auto& region : conversion.regions)
        if (region.switchKey >= 0)
            switchKeys.insert (region.switchKey);
    if (switchKeys.empty())
        return;
    for (auto& opcodes : sources)
    {
        if (auto from = key (opcodes, "sw_lokey", -1); from >= 0)
            lowest = juce::jmin (lowest, from);
        if (auto to = key (opcodes, "sw_hikey", -1); to >= 0)
            highest = juce::jmax (highest, to);
        // The first region that names sw_default decides it.
        if (defaultKey < 0)
            defaultKey = key (opcodes, "sw_default", -1);
    }
    // The keyswitch range always covers every sw_last key, even keys outside sw_lokey..sw_hikey.
    lowest = juce::jmin (lowest, *switchKeys.begin());
    highest = juce::jmax (highest, *switchKeys.rbegin());

    std::vector<int> order (switchKeys.begin(), switchKeys.end());
    // A default that is not a switch key is ignored and the order stays by key; keys 36 and 38
    // with sw_default 38 give the order 38, 36.
    if (switchKeys.count (defaultKey) != 0)
    {
        order.erase (std::find (order.begin(), order.end(), defaultKey));
        order.insert (order.begin(), defaultKey);
    }
    auto& instrument = conversion.instrument;
    instrument.keyswitchFrom = lowest;
    instrument.keyswitchTo = highest;
    std::map<int, juce::String> labels;
    // emplace keeps the first label met for a key.
    for (auto& opcodes : sources)
        if (auto label = opcode (opcodes, "sw_label"); label.isNotEmpty())
            labels.emplace (key (opcodes, "sw_last", -1), label);
    for (int set = 0; set < (int) order.size(); ++set)
    {
        const auto name = labels.count (order[(size_t) set]) != 0 ? labels[order[(size_t) set]] : "Key " + juce::String (order[(size_t) set]);
        // A keyswitch's key is its offset from the range's low end, so with the range starting at
        // 36, key 38 is 2; its sound set is its place in the order.
        instrument.keyswitches.push_back ({ name, order[(size_t) set] - lowest, set });
    }

    std::vector<Region> placed;
    for (auto& region : conversion.regions)
    {
        if (region.switchKey >= 0)
        {
            region.soundSet = (int) (std::find (order.begin(), order.end(), region.switchKey) - order.begin());
            placed.push_back (region);
            continue;
        }
        // A region without sw_last is copied into every set, so the later steps see one region per
        // set.
        for (int set = 0; set < (int) order.size(); ++set)
        {
            placed.push_back (region);
            placed.back().soundSet = set;
        }
    }
    conversion.regions = placed;
}

bool sameSound (const ImportedSound& sound, const Region& region)
{
    // Gain is not compared because it belongs to the velocity layer.
    return sound.keyFrom == region.keyFrom && sound.keyTo == region.keyTo && sound.centerNote == region.center
           && sound.tuneSt == region.tuneSt && sound.tuneCt == region.tuneCt && sound.pan == region.pan
           && sound.oneShot == region.oneShot && sound.soundSet == region.soundSet;
}

// Regions on the same keys with the same settings share a sound, one velocity layer per window; the
// regions of a round robin sequence share the layer. Two regions that would both play at once (same
// window, no sequence) stay in separate sounds, since both sound together.
void gatherSounds (Conversion& conversion)
{
    auto& instrument = conversion.instrument;
    auto regions = conversion.regions;
    // The stable sort by seq_position appends a round robin's samples in sequence order, while
    // regions at equal positions keep their file order.
    std::stable_sort (regions.begin(), regions.end(), [] (const Region& a, const Region& b) { return a.seqPosition < b.seqPosition; });
    std::map<juce::String, int> namesUsed;
    for (auto& region : regions)
    {
        // SFZ windows include both ends, layers exclude the bottom: lovel 64 and hivel 127 give
        // (63/127, 1], and lovel 0 or 1 both give a bottom of 0.
        const float from = (float) juce::jmax (0, region.velocityFrom - 1) / 127.0f;
        const float to = (float) region.velocityTo / 127.0f;
        ImportedLayer* target = nullptr;
        for (auto& sound : instrument.sounds)
        {
            if (! sameSound (sound, region))
                continue;
            auto layer = std::find_if (sound.layers.begin(), sound.layers.end(), [&] (const ImportedLayer& l) {
                return l.velocityFrom == from && l.velocityTo == to;
            });
            // A matching sound without this window takes the region as a new layer with the
            // region's gain.
            if (layer == sound.layers.end())
            {
                sound.layers.push_back ({ from, to, region.gainDb, {} });
                target = &sound.layers.back();
                break;
            }
            // An existing window is shared only by a round robin that is not yet full and has the
            // same gain; otherwise the search moves on to the next matching sound.
            if (region.seqLength > 1 && (int) layer->samples.size() < region.seqLength && layer->gainDb == region.gainDb)
            {
                target = &*layer;
                break;
            }
        }
        if (target == nullptr)
        {
            ImportedSound sound;
            const auto base = juce::String (region.keyFrom) + "-" + juce::String (region.keyTo);
            // Repeated key ranges are numbered from 2: "36-36", then "36-36.2", "36-36.3".
            sound.name = base + (namesUsed[base]++ > 0 ? "." + juce::String (namesUsed[base]) : juce::String());
            sound.keyFrom = region.keyFrom;
            sound.keyTo = region.keyTo;
            sound.centerNote = region.center;
            sound.tuneSt = region.tuneSt;
            sound.tuneCt = region.tuneCt;
            sound.pan = region.pan;
            sound.oneShot = region.oneShot;
            sound.soundSet = region.soundSet;
            sound.layers.push_back ({ from, to, region.gainDb, {} });
            instrument.sounds.push_back (sound);
            // The pointer is taken after push_back, so growth of sounds cannot leave it stale.
            target = &instrument.sounds.back().layers.back();
        }
        target->samples.push_back (region.use);
    }
}

// group and off_by: groups that turn each other off become one choke group of all their keys. A
// choke cuts both ways, so a one-way off_by chokes in both directions.
void gatherChokeGroups (Conversion& conversion)
{
    std::map<juce::String, juce::String> parent;
    // Union-find over group names: find adds an unseen name as its own root and points every name
    // it walks straight at the root.
    std::function<juce::String (const juce::String&)> find = [&] (const juce::String& g) -> juce::String {
        auto& p = parent.emplace (g, g).first->second;
        return p == g ? g : (p = find (p));
    };
    std::set<juce::String> choking;
    for (auto& region : conversion.regions)
        if (region.offBy.isNotEmpty() && region.group.isNotEmpty())
        {
            // The group's set joins the set of the group that turns it off.
            parent[find (region.group)] = find (region.offBy);
            choking.insert (region.group);
        }
    if (choking.empty())
        return;

    std::map<juce::String, std::set<int>> keysOf;
    // Only regions whose group took part in an off_by link, on either side, give keys; regions
    // were already copied per sound set, so the std::set drops repeated keys.
    for (auto& region : conversion.regions)
        if (region.group.isNotEmpty() && parent.count (region.group) != 0)
            for (int k = region.keyFrom; k <= region.keyTo; ++k)
                keysOf[find (region.group)].insert (k);
    std::set<int> taken;
    bool oneWay = false;
    for (auto& region : conversion.regions)
        oneWay = oneWay || (region.offBy.isNotEmpty() && region.offBy != region.group);
    if (oneWay)
        conversion.instrument.drop ("off_by between different groups (chokes both ways)");
    // Roots are visited in name order; a key already placed in an earlier group stays there and is
    // counted as dropped.
    for (auto& [root, keys] : keysOf)
    {
        std::vector<int> group;
        for (auto k : keys)
            if (taken.insert (k).second)
                group.push_back (k);
            else
                conversion.instrument.drop ("key in two choke groups");
        if (group.size() > 0)
            conversion.instrument.chokeGroups.push_back (group);
    }
}

void chooseEnvelope (Conversion& conversion)
{
    if (conversion.regions.empty())
        return;
    // Runs before sound sets copy regions, so each differing source region is counted once.
    conversion.instrument.envelope = conversion.regions.front().envelope;
    // Each region that differs adds one to the drop's count.
    for (auto& region : conversion.regions)
        if (! sameEnvelope (region.envelope, conversion.instrument.envelope))
            conversion.instrument.drop ("ampeg_* differing between regions (the first region's envelope is used)");
}
}  // namespace

bool SfzImporter::read (const juce::File& sfzFile, ImportedInstrument& instrument, ErrorInfo& errors)
{
    SfzDocument document;
    if (! document.read (sfzFile, errors))
        return false;

    // The file's name without its extension becomes the instrument's name unless the import
    // options give one.
    instrument.name = sfzFile.getFileNameWithoutExtension();
    instrument.type = "Sampled";
    instrument.sourceFormat = "SFZ";
    // Each unknown header is listed with the number of times it appeared.
    for (auto& [header, count] : document.getOtherHeaders())
        instrument.drop ("header <" + header + ">", count);

    Conversion conversion (sfzFile, instrument, errors);
    for (auto& opcodes : document.getRegions())
        readRegion (opcodes, conversion);
    if (! conversion.complete)
        return false;
    // Every region may have been skipped and listed as dropped; with none left there is nothing to
    // build.
    if (conversion.regions.empty())
    {
        errors.addUncoded ("no region with a sample to import: " + sfzFile.getFullPathName());
        return false;
    }
    // The envelope is chosen before regions are copied into sound sets. Sound sets must be
    // assigned before choke groups and sounds are gathered, since both use the copied regions and
    // sameSound compares sound sets.
    chooseEnvelope (conversion);
    assignSoundSets (document.getRegions(), conversion);
    gatherChokeGroups (conversion);
    gatherSounds (conversion);
    return true;
}

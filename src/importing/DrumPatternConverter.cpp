/*
 * Converts a song or pattern document into a "Patterns" tree. readPattern turns each pattern into
 * notes that already carry kit keys through KeyFinder, which reads the kit folder via
 * DrumKitImporter::keysOfInstruments. partsOf groups pattern indices into parts, and addVariant
 * writes each part as one Variant of step tracks under a single Genre and Style. Features that
 * cannot be carried are reported through instrument.drop rather than failing. The root's trigger
 * key avoids only keys of sounds already in the instrument, so the kit's sounds need to be in it
 * before convert runs.
 */
#include "DrumPatternConverter.h"

#include "DrumKitImporter.h"
#include "ImportedBinBuilder.h"

#include <cmath>
#include <numeric>
#include <set>

namespace
{
// Every bar is taken as four quarter notes; shorter patterns are handled in addVariant.
constexpr int quartersPerBar = 4;
constexpr int defaultResolution = 48;  // ticks per quarter note
constexpr int largestResolution = 960;
constexpr int finestUsualDivision = 16;  // steps per bar unless the notes need a finer grid
// Parts longer than this many bars are cut.
constexpr int largestPartBars = 2;
constexpr int largestTicks = 1 << 20;  // bounds every tick count read, so sums of them cannot overflow

struct Note
{
    int tick = 0;
    int key = 0;
    int velocity = 0;      // 1..127
    int lengthTicks = -1;  // -1: as long as the sample
};

// sizeTicks defaults to 192, four quarters at the default resolution of 48.
struct Pattern
{
    juce::String name;
    int sizeTicks = 0;
    std::vector<Note> notes;
};

juce::String childText (const juce::XmlElement& parent, const char* name, const juce::String& fallback = {})
{
    auto* child = parent.getChildByName (name);
    return child != nullptr ? child->getAllSubText().trim() : fallback;
}

// The kit key of a note's instrument: the song's instrument of that id found by name in the kit,
// else the kit's instrument of that id.
class KeyFinder
{
public:
    // Parses the kit document once, and records the song's own id-to-name table when the document
    // has an instrument list.
    KeyFinder (const juce::File& kitFolder, const juce::XmlElement& document)
        : kit (DrumKitImporter::keysOfInstruments (kitFolder))
    {
        if (auto* list = document.getChildByName ("instrumentList"))
            for (auto* instrument : list->getChildWithTagNameIterator ("instrument"))
                songNames[childText (*instrument, "id")] = childText (*instrument, "name");
    }

    // Matching by name first lets a song whose instrument ids differ from the kit's still reach
    // the right instrument; if no kit instrument has that name, the id is tried. Among equal names
    // the first kit instrument in kit order wins; -1 means neither match.
    int keyOf (const juce::String& id) const
    {
        if (auto named = songNames.find (id); named != songNames.end())
            for (auto& entry : kit)
                if (entry.name == named->second)
                    return entry.key;
        for (auto& entry : kit)
            if (entry.id == id)
                return entry.key;
        return -1;
    }

private:
    std::vector<DrumKitImporter::InstrumentKey> kit;
    std::map<juce::String, juce::String> songNames;
};

Pattern readPattern (const juce::XmlElement& element, const KeyFinder& keys, ImportedInstrument& instrument)
{
    Pattern pattern;
    pattern.name = childText (element, "name", childText (element, "pattern_name", "Pattern"));
    pattern.sizeTicks = juce::jlimit (0, largestTicks, childText (element, "size", "192").getIntValue());
    if (auto* list = element.getChildByName ("noteList"))
        for (auto* note : list->getChildWithTagNameIterator ("note"))
        {
            // Notes whose instrument the kit lacks are dropped one by one, each with a report.
            const int key = keys.keyOf (childText (*note, "instrument"));
            if (key < 0)
            {
                instrument.drop ("pattern note of an instrument that the kit lacks");
                continue;
            }
            if (childText (*note, "leadlag", "0").getDoubleValue() != 0.0)
                instrument.drop ("lead or lag of pattern notes");
            if (childText (*note, "pitch", "0").getDoubleValue() != 0.0)
                instrument.drop ("pitch of pattern notes");
            // The default 0.8 becomes lround(101.6) = 102; a velocity of 0 is raised to 1 so the
            // note still sounds.
            const double velocity = juce::jlimit (0.0, 1.0, childText (*note, "velocity", "0.8").getDoubleValue());
            // Positions below -1 become -1; addVariant later leaves out every negative tick. A
            // length of -1 keeps the sample's full length.
            pattern.notes.push_back ({ juce::jlimit (-1, largestTicks, childText (*note, "position").getIntValue()), key,
                                       juce::jmax (1, (int) std::lround (velocity * 127.0)),
                                       juce::jlimit (-1, largestTicks, childText (*note, "length", "-1").getIntValue()) });
        }
    return pattern;
}

// Parts from the song's pattern groups in order of first appearance; without a sequence, one part
// per pattern.
std::vector<std::vector<int>> partsOf (const juce::XmlElement& song, const std::vector<Pattern>& patterns)
{
    std::vector<std::vector<int>> parts;
    if (auto* sequence = song.getChildByName ("patternSequence"))
        for (auto* group : sequence->getChildWithTagNameIterator ("group"))
        {
            std::vector<int> members;
            // Ids are matched against pattern names; every pattern of that name joins, and an id
            // repeated in one group is added once.
            for (auto* id : group->getChildWithTagNameIterator ("patternID"))
                for (int i = 0; i < (int) patterns.size(); ++i)
                    if (patterns[(size_t) i].name == id->getAllSubText().trim() && std::find (members.begin(), members.end(), i) == members.end())
                        members.push_back (i);
            // Sorting lets the same set of patterns, listed in another order, be recognised as a
            // part already taken.
            std::sort (members.begin(), members.end());
            if (! members.empty() && std::find (parts.begin(), parts.end(), members) == parts.end())
                parts.push_back (members);
        }
    // Also used when a sequence exists but none of its ids name a pattern.
    if (parts.empty())
        for (int i = 0; i < (int) patterns.size(); ++i)
            parts.push_back ({ i });
    return parts;
}

// A ten-character cell code: key (3 digits), velocity (3), and length in hundredths of a step (4,
// at most 9999). Key 36, velocity 102 and 24 ticks on 12-tick steps give "0361020200"; a length of
// -1 or 0 counts as one step, "0100".
juce::String stepReference (const Note& note, int stepTicks)
{
    const double lengthSteps = note.lengthTicks > 0 ? (double) note.lengthTicks / stepTicks : 1.0;
    return juce::String (note.key).paddedLeft ('0', 3) + juce::String (note.velocity).paddedLeft ('0', 3)
           + juce::String (juce::jmin (9999, (int) (lengthSteps * 100.0))).paddedLeft ('0', 4);
}

// One step variant of a part: the merged notes of its patterns on a grid fine enough for all of them.
void addVariant (juce::XmlElement& part, const std::vector<const Pattern*>& members, int resolution, ImportedInstrument& instrument)
{
    // At a resolution of 48 a bar is 192 ticks.
    const int barTicks = quartersPerBar * resolution;
    int size = 0;
    for (auto* pattern : members)
        size = juce::jmax (size, pattern->sizeTicks);
    // Bars round up and are clamped to 1..2: 288 ticks at 192 per bar give 2; an empty pattern
    // gives 1.
    const int bars = juce::jlimit (1, largestPartBars, (size + barTicks - 1) / juce::jmax (1, barTicks));
    if (size > largestPartBars * barTicks)
        instrument.drop ("pattern longer than two bars (cut after two)");
    // A pattern shorter than a bar (another metre) keeps its own length as the bar.
    const int partBarTicks = size > 0 && size < barTicks ? size : barTicks;

    std::vector<Note> notes;
    // Notes at negative ticks or past the part's span are left out.
    for (auto* pattern : members)
        for (auto& note : pattern->notes)
            if (note.tick >= 0 && note.tick < bars * partBarTicks)
                notes.push_back (note);
    // Sixteenths of a 4/4 bar unless the notes or a bar of another length need a finer grid.
    int stepTicks = std::gcd (barTicks % finestUsualDivision == 0 ? barTicks / finestUsualDivision : 1, partBarTicks);
    for (auto& note : notes)
        stepTicks = std::gcd (stepTicks, note.tick);
    stepTicks = juce::jmax (1, stepTicks);
    // stepTicks divides partBarTicks exactly, so a bar is a whole number of steps.
    const int steps = partBarTicks / stepTicks;

    part.setAttribute ("bars", bars);
    auto* variant = part.createNewChildElement ("Variant");
    variant->setAttribute ("name", "Main");
    variant->setAttribute ("prob", "1.00");
    variant->setAttribute ("beats", steps);

    // The map orders tracks by ascending key, and track ids count up from 0 in that order.
    std::map<int, std::vector<const Note*>> byKey;
    for (auto& note : notes)
        byKey[note.key].push_back (&note);
    int trackId = 0;
    for (auto& [key, keyNotes] : byKey)
    {
        // Every kept note lands inside this vector: its tick is below bars × partBarTicks and is a
        // multiple of stepTicks.
        std::vector<const Note*> cells ((size_t) (steps * bars), nullptr);
        for (auto* note : keyNotes)
        {
            auto& cell = cells[(size_t) (note->tick / stepTicks)];
            // When two notes of one key share a step the louder stays; at equal velocity the
            // earlier stays.
            if (cell == nullptr || cell->velocity < note->velocity)
                cell = note;
        }
        juce::String references;
        for (auto* cell : cells)
            references << (cell != nullptr ? stepReference (*cell, stepTicks) : juce::String ("----------"));
        auto* track = variant->createNewChildElement ("Track");
        track->setAttribute ("id", trackId++);
        track->setAttribute ("beats", references);
    }
}

// Searches downward from patternKey to 0 first, then upward to 127; if every key is played it
// returns patternKey anyway. Kit sounds on 36..50 give 24; with 24 taken but 23 free, 23.
int freePatternKey (const ImportedInstrument& instrument)
{
    std::set<int> played;
    for (auto& sound : instrument.sounds)
        for (int k = sound.keyFrom; k <= sound.keyTo; ++k)
            played.insert (k);
    for (int k = DrumPatternConverter::patternKey; k >= 0; --k)
        if (played.count (k) == 0)
            return k;
    for (int k = DrumPatternConverter::patternKey + 1; k < 128; ++k)
        if (played.count (k) == 0)
            return k;
    return DrumPatternConverter::patternKey;
}
}  // namespace

std::unique_ptr<juce::XmlElement> DrumPatternConverter::convert (const juce::File& source, const juce::File& kitFolder,
                                                                 ImportedInstrument& instrument, ErrorInfo& errors)
{
    auto document = juce::XmlDocument::parse (source);
    // A song keeps its patterns inside patternList; a pattern file holds them directly under its
    // root.
    const bool isSong = document != nullptr && document->hasTagName ("song");
    if (document == nullptr || ! (isSong || document->hasTagName ("drumkit_pattern")))
    {
        // The message tells a missing file apart from one that does not parse or has another root.
        errors.addUncoded ((source.existsAsFile() ? "malformed song or pattern file: " : "missing song or pattern file: ")
                           + source.getFullPathName());
        return nullptr;
    }

    const KeyFinder keys (kitFolder, *document);
    std::vector<Pattern> patterns;
    const auto* patternParent = isSong ? document->getChildByName ("patternList") : document.get();
    if (patternParent != nullptr)
        for (auto* element : patternParent->getChildWithTagNameIterator ("pattern"))
            patterns.push_back (readPattern (*element, keys, instrument));
    if (patterns.empty())
    {
        errors.addUncoded ("no pattern in " + source.getFullPathName());
        return nullptr;
    }
    // Each song-level setting above 0 is reported as lost; pattern files without these children
    // read "0".
    for (auto* setting : { "swing_factor", "humanize_time", "humanize_velocity" })
        if (childText (*document, setting, "0").getDoubleValue() > 0.0)
            instrument.drop ("song " + juce::String (setting));
    // The finest grid is one tick, so the resolution bounds the steps of a bar.
    const int resolution = juce::jlimit (1, largestResolution,
                                         childText (*document, "resolution", juce::String (defaultResolution)).getIntValue());

    auto root = std::make_unique<juce::XmlElement> ("Patterns");
    const int key = freePatternKey (instrument);
    root->setAttribute ("key", key);
    // Stop and mute sit just below and above the trigger key, clamped to 0..127.
    root->setAttribute ("stopKey", juce::jmax (0, key - 1));
    root->setAttribute ("muteKey", juce::jmin (127, key + 1));
    root->setAttribute ("version", "1.0");
    // Genre takes 28, style 29, and parts take 30 onward, so at most 98 parts get keys.
    int selectKey = firstSelectKey;
    auto* genre = root->createNewChildElement ("Genre");
    genre->setAttribute ("name", childText (*document, "name", source.getFileNameWithoutExtension()));
    genre->setAttribute ("key", selectKey++);
    genre->setAttribute ("fromMan", 1);
    auto* style = genre->createNewChildElement ("Style");
    style->setAttribute ("name", isSong ? "Song" : "Pattern");
    style->setAttribute ("key", selectKey++);

    for (auto& members : partsOf (*document, patterns))
    {
        // The loop continues past this point, so each remaining part is dropped and reported on
        // its own.
        if (selectKey > 127)
        {
            instrument.drop ("pattern group beyond key 127");
            continue;
        }
        juce::StringArray names;
        std::vector<const Pattern*> memberPatterns;
        for (auto index : members)
        {
            names.add (patterns[(size_t) index].name);
            memberPatterns.push_back (&patterns[(size_t) index]);
        }
        auto* part = style->createNewChildElement ("Part");
        part->setAttribute ("name", names.joinIntoString (" + "));
        part->setAttribute ("key", selectKey++);
        addVariant (*part, memberPatterns, resolution, instrument);
    }
    return root;
}

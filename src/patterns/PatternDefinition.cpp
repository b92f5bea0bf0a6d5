/*
 * Reads the pattern tree from its XML document and writes it back, keeps the per-node change
 * flags, and moves step tracks onto a new grid. PatternsDefinition::readFile loads the text, and
 * readText hands each Genre element down through Style, Part, Variant and Track. Each level
 * reports a wrong tag and skips that element, while a node that is read with an error is still
 * appended. createXml and the write methods mirror that walk. A step track is stored as one string
 * of 10-character step references. Each node has a modified flag: needsSaving walks the flags, and
 * save clears them only after the file has been written.
 */
#include "PatternDefinition.h"

#include "PatternXml.h"

#include "definitions/XmlReading.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
// Limits that keep a damaged or hostile file from sizing the step grid beyond reason.
constexpr int maxStepsPerBar = 256;
// A part whose bars lie outside 1 to maxBars is reported and read as one bar.
constexpr int maxBars = 16;
// Bounds both sigNum and sigDenum of a MIDI variant; a signature outside 1 to 64 is reported and
// replaced by 4/4.
constexpr int maxSignatureValue = 64;
// Variant weights are compared with a draw in [0, 1); any weight beyond this bound acts alike, and the
// bound keeps the weight's written text short enough to read back as the same value.
constexpr double maxVariantWeight = 1.0e6;
// Event times and lengths, in quarter notes, beyond any variant's span (16 bars of 64/1 are 4096).
constexpr double maxEventQuarters = 1.0e6;
// Each step reference holds three digits of note, three of velocity (0..127) and four of length in
// hundredths of a step.
constexpr int referenceLength = 10;
// A silent step is written as this text, and reading it back leaves the step at its defaults.
constexpr const char* silentReference = "----------";

// Pads on the left with zeros, e.g. digits (60, 3) gives "060"; the callers clamp each value so it
// fits its width.
juce::String digits (int value, int width)
{
    return juce::String (value).paddedLeft ('0', width);
}

// Example: note 60, velocity 0.5 and length 0.29 give lround (63.5) = 64 and 29 hundredths, so
// "060" + "064" + "0029" = "0600640029". A step with a note but no velocity is still written with
// digits.
juce::String stepReference (const PatternBeatDefinition* step)
{
    if (step == nullptr || step->note <= 0)
        return silentReference;
    // Clamped so the note fits its three digits.
    const int note = std::min (step->note, 127);
    const int velocity = juce::jlimit (0, 127, (int) std::lround (step->velocity * 127.0f));
    // Rounded, not truncated: a length read from "0029" is 0.29, which times 100 lies just below 29.
    const double hundredths = std::round (step->length * 100.0);
    // A length that is not finite is written as 0, and any length is kept within the four digits.
    const int length = (int) juce::jlimit (0.0, 9999.0, std::isfinite (hundredths) ? hundredths : 0.0);
    return digits (note, 3) + digits (velocity, 3) + digits (length, 4);
}

// True for a time or length of a MIDI variant's event that a variant can hold: finite, and within
// maxEventQuarters either way.
bool isEventTime (double quarters)
{
    return std::isfinite (quarters) && std::abs (quarters) <= maxEventQuarters;
}

// A weight that is not a number counts as none; the others are kept within maxVariantWeight.
double readWeight (const juce::XmlElement& element)
{
    const double weight = XmlReading::doubleAttribute (element, "prob", -1.0);
    if (std::isnan (weight))
        return 0.0;
    // An infinite weight ends up at plus or minus maxVariantWeight.
    return juce::jlimit (-maxVariantWeight, maxVariantWeight, weight);
}

juce::String formatEvent (const PatternNoteEvent& event)
{
    // Fields are written as ppq, note, velocity and length, with three decimals each. readEvents
    // splits them on "," and needs exactly four, so a round trip through the file can move a value
    // by up to half a thousandth.
    return juce::String (event.ppq, 3) + "," + juce::String (event.note) + "," + juce::String ((double) event.velocity, 3)
           + "," + juce::String (event.length, 3);
}

// Node needs isModified(); used for the variants of a part and the parts of a style.
template <typename Node>
bool anyModified (const std::vector<Node>& nodes)
{
    return std::any_of (nodes.begin(), nodes.end(), [] (const Node& node) { return node.isModified(); });
}

// Node needs resetModified(); each call recurses into that node's own children.
template <typename Node>
void resetAll (std::vector<Node>& nodes)
{
    for (auto& node : nodes)
        node.resetModified();
}
}  // namespace

//==============================================================================
void PatternBeatDefinition::setNote (int newNote)
{
    // Only a change sets the flag, and "modified ||" keeps an earlier mark, so setting the old
    // value back does not clear it.
    modified = modified || note != newNote;
    note = newNote;
}

void PatternBeatDefinition::setVelocity (float newVelocity)
{
    modified = modified || velocity != newVelocity;
    velocity = newVelocity;
}

void PatternBeatDefinition::setLength (double newLength)
{
    modified = modified || length != newLength;
    length = newLength;
}

bool PatternBeatDefinition::operator== (const PatternBeatDefinition& other) const
{
    // The flags take part, so a step that differs from a default step only by modified or learn is
    // not equal to it; changeStepsPerBar clears modified before comparing for that reason.
    return learn == other.learn && modified == other.modified && note == other.note && velocity == other.velocity
           && length == other.length;
}

bool PatternNoteEvent::operator== (const PatternNoteEvent& other) const
{
    return ppq == other.ppq && note == other.note && velocity == other.velocity && length == other.length;
}

//==============================================================================
bool PatternTrackDefinition::operator== (const PatternTrackDefinition& other) const
{
    return beats == other.beats && bars == other.bars && modified == other.modified && id == other.id
           && beatList == other.beatList;
}

int PatternTrackDefinition::expectedSteps() const
{
    // A non-positive beats or bars gives 0, so reset and repair never size the list from a
    // negative product.
    if (beats <= 0 || bars <= 0)
        return 0;
    return beats * bars;
}

void PatternTrackDefinition::reset()
{
    // Every step is replaced, learned and sounding ones included.
    beatList.assign ((size_t) expectedSteps(), PatternBeatDefinition {});
    modified = true;
}

void PatternTrackDefinition::repair()
{
    const auto expected = (size_t) expectedSteps();
    // repair only grows the list; e.g. beats 16, bars 2 and 16 steps held gets 16 default steps
    // appended.
    if (beatList.size() >= expected)
        return;
    beatList.resize (expected);
    modified = true;
}

void PatternTrackDefinition::swapBars()
{
    // Any other bar count leaves the track untouched and unflagged.
    if (bars != 2)
        return;
    // Bounded by the list size, so a short track swaps only the pairs both bars hold.
    for (int i = 0; i < beats && (size_t) (i + beats) < beatList.size(); ++i)
    {
        auto& first = beatList[(size_t) i];
        auto& second = beatList[(size_t) (i + beats)];
        // Computed before the swap, so only pairs that really change are flagged; learn and
        // modified stay at their index and only note, velocity and length move.
        const bool differ = first.note != second.note || first.velocity != second.velocity || first.length != second.length;
        std::swap (first.note, second.note);
        std::swap (first.velocity, second.velocity);
        std::swap (first.length, second.length);
        if (differ)
        {
            first.modified = true;
            second.modified = true;
        }
    }
    // The track is flagged even when every pair was equal.
    modified = true;
}

void PatternTrackDefinition::changeStepsPerBar (int newBeats)
{
    if (newBeats <= 0 || newBeats == beats)
        return;
    const int oldBeats = beats;
    beats = newBeats;
    modified = true;
    // With no valid old grid there is no place to map from, so the track becomes an empty grid of
    // newBeats x bars.
    if (oldBeats <= 0)
    {
        reset();
        return;
    }

    // Rounds up, e.g. 20 steps at 16 per bar count as 2 bars, so steps beyond bars x oldBeats are
    // carried over too.
    const int heldBars = (int) ((beatList.size() + (size_t) oldBeats - 1) / (size_t) oldBeats);
    std::vector<PatternBeatDefinition> regridded ((size_t) (std::max (bars, heldBars) * newBeats));
    const PatternBeatDefinition empty;
    for (size_t i = 0; i < beatList.size(); ++i)
    {
        // A copy with modified cleared, so a step that differs from an empty one only by its flag
        // is dropped.
        auto step = beatList[i];
        step.modified = false;
        if (step == empty)
            continue;
        const auto bar = (int) i / oldBeats;
        // Position in the bar scaled to the new grid. From 16 to 12 steps, step 2 gives 1.5 and
        // ceil (1.0) = 1, and step 3 gives 2.25 and ceil (1.75) = 2.
        const auto place = (double) ((int) i % oldBeats) * newBeats / oldBeats;
        // The clamp is needed: from 16 to 2 steps, step 15 gives 1.875, and ceil (1.375) = 2 would
        // fall into the next bar; min keeps it at 1.
        const auto newPlace = std::min (newBeats - 1, (int) std::ceil (place - 0.5));
        auto& target = regridded[(size_t) (bar * newBeats + newPlace)];
        // An occupied target keeps its step when it is sounding or when the incoming step is
        // silent, so a sounding step replaces an earlier silent one and otherwise the first to
        // arrive wins.
        if (target != empty && (target.isSounding() || ! step.isSounding()))
            continue;
        // Keeps the duration: from 16 to 8 steps, a length of 2 steps becomes 1.
        step.length = step.length * newBeats / oldBeats;
        step.modified = true;
        target = step;
    }
    // Callers that need a full grid call repair() afterwards, as
    // PatternVariantDefinition::changeStepsPerBar does.
    beatList = std::move (regridded);
}

const PatternBeatDefinition* PatternTrackDefinition::stepAt (int index) const
{
    // A negative index also yields null.
    if (index < 0 || (size_t) index >= beatList.size())
        return nullptr;
    return &beatList[(size_t) index];
}

//==============================================================================
void PatternVariantDefinition::read (const juce::XmlElement* element, ErrorInfo& errors)
{
    // element must not be null. The "midi" attribute decides between a list of events and a set of
    // step tracks.
    midi = element->getBoolAttribute ("midi", false);
    name = element->getStringAttribute ("name");
    prob = readWeight (*element);

    if (midi)
    {
        sigNum = XmlReading::intAttribute (*element, "sigNum", 4);
        sigDenum = XmlReading::intAttribute (*element, "sigDenum", 4);
        if (sigNum < 1 || sigNum > maxSignatureValue || sigDenum < 1 || sigDenum > maxSignatureValue)
        {
            errors.addUncoded ("Pattern Variant time signature invalid: " + juce::String (sigNum) + "/" + juce::String (sigDenum));
            sigNum = 4;
            sigDenum = 4;
        }
        // The default grid counts whole quarter notes of a bar, e.g. 4/4 gives 4 and 7/8 gives 28
        // / 8 = 3.
        beats = XmlReading::intAttribute (*element, "beats", defaultMidiBeats (sigNum, sigDenum));
        // Only the first child is looked at for the Events list.
        readEvents (element->getFirstChildElement());
    }
    else
    {
        // A missing attribute reads as -1, so a step variant without beats is reported and none of
        // its tracks are read.
        beats = XmlReading::intAttribute (*element, "beats", -1);
        if (beats < 1 || beats > maxStepsPerBar)
            errors.addUncoded ("Pattern Variant beats invalid: " + element->getStringAttribute ("beats", "-1")
                               + " (steps per bar must be 1 to " + juce::String (maxStepsPerBar) + ")");
        else
            for (auto* child : element->getChildIterator())
                readTrack (child, errors);
    }
    // Whatever was read, the variant starts unflagged.
    modified = false;
}

void PatternVariantDefinition::readEvents (const juce::XmlElement* element)
{
    // Without an Events element the list stays as it was.
    if (element == nullptr || ! XmlReading::hasTag (*element, "Events"))
        return;

    juce::StringArray entries;
    // Entries are split on ";" and fields on ",", with separators inside quotes left whole; e.g.
    // "0,36,0.8,0.25;1,38,0.7,0.25" gives two events.
    entries.addTokens (element->getAllSubText(), ";", "\"");
    for (auto& entry : entries)
    {
        juce::StringArray fields;
        fields.addTokens (entry, ",", "\"");
        if (fields.size() != 4)
            continue;

        PatternNoteEvent event;
        event.ppq = XmlReading::parseDouble (fields[0]);
        event.note = XmlReading::parseInt (fields[1]);
        event.velocity = (float) XmlReading::parseDouble (fields[2]);
        event.length = XmlReading::parseDouble (fields[3]);
        // Values that are not finite would stall the player's clock, and times far beyond any bar
        // would not even be written back as the same number; such entries are skipped like any
        // other malformed entry.
        if (! isEventTime (event.ppq) || ! std::isfinite (event.velocity) || ! isEventTime (event.length))
            continue;
        events.push_back (event);
    }
}

void PatternVariantDefinition::readTrack (const juce::XmlElement* element, ErrorInfo& errors)
{
    // A child with another tag is reported and no track is appended.
    if (! XmlReading::hasTag (*element, "Track"))
    {
        errors.addUncoded ("Pattern Track expected tag <Track> got: " + element->getTagName());
        return;
    }

    PatternTrackDefinition track;
    // The track starts as a full grid of empty steps, so an empty "beats" attribute still leaves
    // beats x bars silent steps; bars comes from the variant, which the part set before reading.
    track.beats = beats;
    track.bars = bars;
    track.reset();

    track.id = XmlReading::intAttribute (*element, "id", -1);
    if (track.id == -1)
        errors.addUncoded ("Pattern Track id invalid: -1");

    const auto stepText = element->getStringAttribute ("beats");
    if (stepText.isEmpty())
    {
        errors.addUncoded ("Pattern Track empty beats");
        track.modified = false;
    }
    else
    {
        // Cleared so the steps are rebuilt from the text alone.
        track.beatList.clear();
        bool complete = true;
        // Integer division ignores a trailing piece shorter than a reference, e.g. 165 characters
        // give 16 references.
        const int numReferences = stepText.length() / referenceLength;
        // Walked with one pointer: substring() counts characters from the start of the text each
        // time, which makes a long track quadratic.
        auto next = stepText.getCharPointer();
        for (int r = 0; r < numReferences; ++r)
        {
            const auto start = next;
            next += referenceLength;
            const juce::String reference (start, next);
            PatternBeatDefinition step;
            if (reference.length() != referenceLength)
                errors.addUncoded ("Pattern note reference not 10 digit: " + reference);
            if (reference != silentReference)
            {
                step.note = XmlReading::parseInt (reference.substring (0, 3));
                // Velocity is stored as a fraction, e.g. "064" gives 64 / 127, about 0.504, and
                // length "0029" gives 0.29 steps.
                step.velocity = (float) XmlReading::parseInt (reference.substring (3, 6)) / 127.0f;
                step.length = XmlReading::parseInt (reference.substring (6, 10)) / 100.0;
                if (step.note < 0 || step.note > 127)
                    errors.addUncoded ("Pattern note invalid:  " + reference.substring (0, 3));
                // Digits above 127, e.g. "200", give a velocity above 1 and are reported.
                if (step.velocity < 0.0f || step.velocity > 1.0f)
                    errors.addUncoded ("Pattern velocity invalid:  " + reference.substring (3, 6));
            }
            // Reads errors.error as a whole, not only what this reference added.
            if (errors.error)
            {
                errors.addUncoded ("at Track " + juce::String (track.id));
                track.modified = false;
                complete = false;
                break;
            }
            // The break comes before this line, so a bad step is not kept; the track keeps the
            // steps before it and is not padded.
            track.beatList.push_back (step);
        }
        if (complete)
        {
            // A complete track whose text was short is padded to the grid; a longer one is kept as
            // read.
            track.repair();
            track.modified = false;
        }
    }

    if (errors.error)
        errors.addUncoded ("at Variant " + name);
    // The track is appended even after an error.
    tracks.push_back (std::move (track));
}

void PatternVariantDefinition::write (juce::XmlElement* parent) const
{
    auto* element = parent->createNewChildElement ("Variant");
    // A MIDI variant writes its signature and events and no tracks; a step variant writes only its
    // tracks.
    if (midi)
    {
        element->setAttribute ("midi", "true");
        element->setAttribute ("name", name);
        // Written with two decimals, e.g. a weight of 0.333 is saved as 0.33.
        element->setAttribute ("prob", juce::String (prob, 2));
        element->setAttribute ("sigNum", sigNum);
        element->setAttribute ("sigDenum", sigDenum);
        element->setAttribute ("beats", beats);
        juce::StringArray texts;
        for (auto& event : events)
            texts.add (formatEvent (event));
        element->createNewChildElement ("Events")->addTextElement (texts.joinIntoString (";"));
        return;
    }

    element->setAttribute ("name", name);
    element->setAttribute ("prob", juce::String (prob, 2));
    element->setAttribute ("beats", beats);
    for (auto& track : tracks)
    {
        auto* trackElement = element->createNewChildElement ("Track");
        trackElement->setAttribute ("id", track.id);
        // A track may hold fewer steps than the variant spans (after its bars changed); the
        // missing steps are written as silent ones so the file always holds the full grid.
        juce::String stepText;
        // The track's own beats times the variant's bars; max (0, …) keeps a negative count from
        // reaching the loop.
        const int numSteps = std::max (0, bars) * std::max (0, track.beats);
        stepText.preallocateBytes ((size_t) numSteps * referenceLength);
        for (int i = 0; i < numSteps; ++i)
            stepText << stepReference (track.stepAt (i));
        trackElement->setAttribute ("beats", stepText);
    }
}

void PatternVariantDefinition::fitTracksToBars (int newBars)
{
    // Only a change of bars flags the variant, but every track is still synced and padded.
    if (newBars != bars)
        modified = true;
    bars = newBars;
    for (auto& track : tracks)
    {
        if (track.bars != newBars)
        {
            track.bars = newBars;
            track.modified = true;
        }
        // repair never shrinks, so fewer bars keep the extra steps in memory while write emits
        // only bars x beats.
        track.repair();
    }
}

void PatternVariantDefinition::changeStepsPerBar (int newBeats)
{
    if (newBeats <= 0 || newBeats == beats)
        return;
    beats = newBeats;
    modified = true;
    for (auto& track : tracks)
    {
        // Synced first, so the track's bars and its own count of held bars agree when it regrids.
        track.bars = bars;
        track.changeStepsPerBar (newBeats);
        // Still needed: a track that already has newBeats returns early from changeStepsPerBar
        // without padding.
        track.repair();
    }
}

bool PatternVariantDefinition::operator== (const PatternVariantDefinition& other) const
{
    return beats == other.beats && bars == other.bars && prob == other.prob && modified == other.modified
           && name == other.name && midi == other.midi && sigNum == other.sigNum && sigDenum == other.sigDenum
           && tracks == other.tracks && events == other.events;
}

bool PatternVariantDefinition::isModified() const
{
    if (modified)
        return true;
    // The variant's flag, then each track's, then each step's; the first one set ends the walk.
    for (auto& track : tracks)
    {
        if (track.modified)
            return true;
        for (auto& step : track.beatList)
            if (step.modified)
                return true;
    }
    return false;
}

void PatternVariantDefinition::resetModified()
{
    modified = false;
    for (auto& track : tracks)
    {
        track.modified = false;
        for (auto& step : track.beatList)
            step.modified = false;
    }
}

//==============================================================================
void PatternPartDefinition::read (const juce::XmlElement* element, ErrorInfo& errors)
{
    name = element->getStringAttribute ("name");
    // A missing "bars" reads as 1 and a missing "key" as -1.
    bars = XmlReading::intAttribute (*element, "bars", 1);
    key = XmlReading::intAttribute (*element, "key", -1);
    if (bars < 1 || bars > maxBars)
    {
        errors.addUncoded ("Pattern Part bars invalid: " + juce::String (bars) + " (must be 1 to " + juce::String (maxBars) + ")");
        bars = 1;
    }

    for (auto* child : element->getChildIterator())
    {
        if (! XmlReading::hasTag (*child, "Variant"))
        {
            errors.addUncoded ("Pattern Variant expected tag <Variant> got: " + child->getTagName());
            continue;
        }
        PatternVariantDefinition variant;
        // read never reads bars, so the variant's bars come only from the part; sigNum and
        // sigDenum stay 0 for a step variant, since read sets them only in the MIDI branch.
        variant.beats = 0;
        variant.bars = bars;
        variant.prob = 0.0;
        variant.midi = true;
        variant.sigNum = 0;
        variant.sigDenum = 0;
        variant.read (child, errors);
        // Appended even when reading it reported errors.
        variants.push_back (std::move (variant));
        if (errors.error)
            errors.addUncoded ("at Variant " + name);
    }
    modified = false;
}

void PatternPartDefinition::write (juce::XmlElement* parent) const
{
    auto* element = parent->createNewChildElement ("Part");
    element->setAttribute ("name", name);
    element->setAttribute ("bars", bars);
    element->setAttribute ("key", key);
    for (auto& variant : variants)
        variant.write (element);
}

void PatternPartDefinition::swapVariants (int first, int second)
{
    std::swap (variants[(size_t) first], variants[(size_t) second]);
    modified = true;
}

bool PatternPartDefinition::isModified() const
{
    return modified || anyModified (variants);
}

void PatternPartDefinition::resetModified()
{
    modified = false;
    resetAll (variants);
}

//==============================================================================
void PatternStyleDefinition::read (const juce::XmlElement* element, ErrorInfo& errors)
{
    name = element->getStringAttribute ("name");
    key = XmlReading::intAttribute (*element, "key", -1);
    for (auto* child : element->getChildIterator())
    {
        if (! XmlReading::hasTag (*child, "Part"))
        {
            errors.addUncoded ("Pattern Part expected tag <Part> got: " + child->getTagName());
            continue;
        }
        PatternPartDefinition part;
        part.read (child, errors);
        parts.push_back (std::move (part));
        if (errors.error)
            errors.addUncoded ("at Style " + name);
    }
    modified = false;
}

void PatternStyleDefinition::write (juce::XmlElement* parent) const
{
    auto* element = parent->createNewChildElement ("Style");
    element->setAttribute ("name", name);
    element->setAttribute ("key", key);
    for (auto& part : parts)
        part.write (element);
}

void PatternStyleDefinition::swapParts (int first, int second)
{
    std::swap (parts[(size_t) first], parts[(size_t) second]);
    modified = true;
}

bool PatternStyleDefinition::isModified() const
{
    return modified || anyModified (parts);
}

void PatternStyleDefinition::resetModified()
{
    modified = false;
    resetAll (parts);
}

//==============================================================================
void PatternGenreDefinition::read (const juce::XmlElement* element, ErrorInfo& errors)
{
    name = element->getStringAttribute ("name");
    key = XmlReading::intAttribute (*element, "key", -1);
    // A missing "fromMan" reads as true; write stores it as 1 or 0.
    fromMan = element->getBoolAttribute ("fromMan", true);
    for (auto* child : element->getChildIterator())
    {
        if (! XmlReading::hasTag (*child, "Style"))
        {
            errors.addUncoded ("Pattern Style expected tag <Style> got: " + child->getTagName());
            continue;
        }
        PatternStyleDefinition style;
        style.read (child, errors);
        styles.push_back (std::move (style));
        if (errors.error)
            errors.addUncoded ("at Genre " + name);
    }
    modified = false;
}

void PatternGenreDefinition::write (juce::XmlElement* parent) const
{
    auto* element = parent->createNewChildElement ("Genre");
    element->setAttribute ("name", name);
    element->setAttribute ("key", key);
    element->setAttribute ("fromMan", fromMan ? 1 : 0);
    for (auto& style : styles)
        style.write (element);
}

void PatternGenreDefinition::swapStyles (int first, int second)
{
    std::swap (styles[(size_t) first], styles[(size_t) second]);
    modified = true;
}

void PatternGenreDefinition::resetModified()
{
    modified = false;
    resetAll (styles);
}

//==============================================================================
void PatternsDefinition::readFile (ErrorInfo& errors)
{
    juce::String text;
    // When the text cannot be loaded the tree stays as it was.
    if (! PatternXml::loadText (juce::File (filePath), text))
    {
        errors.addUncoded ("Pattern could not be loaded from .ptn file.");
        return;
    }
    readText (text, errors);
}

void PatternsDefinition::readText (const juce::String& text, ErrorInfo& errors)
{
    auto root = PatternXml::parse (text);
    // An unparsable document returns here with the tree unchanged.
    if (root == nullptr)
        return;
    if (! XmlReading::hasTag (*root, "Patterns"))
    {
        errors.addUncoded ("Pattern file expected tag <Patterns> got: " + root->getTagName());
        return;
    }

    key = XmlReading::intAttribute (*root, "key", 46);
    // The stop and mute keys default to the pattern key's neighbours; a key at the end of the integer
    // range (a damaged file) keeps its own value instead of overflowing.
    auto neighbourOfKey = [this] (int offset) {
        // Example: key 46 gives stop key 45 and mute key 47; at the top of the int range, key + 1
        // is clamped back to that maximum.
        return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), (juce::int64) key + offset);
    };
    stopKey = XmlReading::intAttribute (*root, "stopKey", neighbourOfKey (-1));
    muteKey = XmlReading::intAttribute (*root, "muteKey", neighbourOfKey (1));
    version = root->getStringAttribute ("version", "1.0");

    // Cleared only after the root checks pass, so a document with the wrong root keeps the old
    // genres.
    genres.clear();
    for (auto* child : root->getChildIterator())
    {
        if (! XmlReading::hasTag (*child, "Genre"))
        {
            errors.addUncoded ("Pattern Genre expected tag <Genre> got: " + child->getTagName());
            continue;
        }
        PatternGenreDefinition genre;
        genre.fromMan = false;
        genre.read (child, errors);
        genres.push_back (std::move (genre));
    }
    modified = false;
}

std::unique_ptr<juce::XmlElement> PatternsDefinition::createXml() const
{
    auto root = std::make_unique<juce::XmlElement> ("Patterns");
    root->setAttribute ("key", key);
    root->setAttribute ("stopKey", stopKey);
    root->setAttribute ("muteKey", muteKey);
    root->setAttribute ("version", version);
    for (auto& genre : genres)
        genre.write (root.get());
    return root;
}

void PatternsDefinition::addGenre (const PatternGenreDefinition& genre)
{
    genres.push_back (genre);
    modified = true;
}

void PatternsDefinition::swapGenres (int first, int second)
{
    std::swap (genres[(size_t) first], genres[(size_t) second]);
    modified = true;
}

bool PatternsDefinition::needsSaving() const
{
    if (modified)
        return true;
    for (auto& genre : genres)
    {
        // Genres have no isModified(), so the genre's flag is checked here and each style is asked
        // in turn.
        if (genre.modified)
            return true;
        for (auto& style : genre.styles)
            if (style.isModified())
                return true;
    }
    return false;
}

bool PatternsDefinition::save()
{
    // With no path, or nothing changed, nothing is written and the call counts as a success.
    if (filePath.isEmpty() || ! needsSaving())
        return true;

    const juce::File target (filePath);
    const auto backup = target.withFileExtension (backupExtension);
    if (! PatternXml::writeTextReplacing (target, PatternXml::toDocumentText (*createXml()), &backup))
        return false;

    // The flags are cleared only after the write succeeded, so a failed save is still pending at
    // the next call.
    resetModified();
    return true;
}

void PatternsDefinition::resetModified()
{
    modified = false;
    for (auto& genre : genres)
        genre.resetModified();
}

/*
 * Runs the pattern player, which is shared between the audio thread and the message thread. It
 * keeps the genre, style, part and variant selection in atomics and turns control keys into
 * selection and stop commands. It queues each cycle's notes into the play buffers and emits them
 * at sample positions, and it step-learns or records incoming MIDI into a variant. beginBlock
 * stores the block's tempo, which handleEvent and renderBlock then read. Audio-thread entry points
 * only try treeLock, while message-thread edits hold it through ScopedTreeEdit. Notification bits
 * raised on the audio thread, and a finished recording's conversion, are handled by
 * deliverNotifications.
 */
#include "PatternPlayData.h"

#include "common/PluginParameters.h"
#include "processor/ActionBroadcasterHandler.h"

#include <algorithm>
#include <cmath>

// Holds the tree for one audio-thread call when the message thread is not editing it.
class PatternPlayData::TreeTryLock
{
public:
    // treeAvailable is true only while this object holds the lock and a tree exists; the methods
    // below check it before walking the tree.
    explicit TreeTryLock (PatternPlayData& owner) : playData (owner), locked (owner.treeLock.tryEnter())
    {
        playData.treeAvailable = locked && playData.patterns != nullptr;
    }
    // The flag is cleared before the lock is released, so no code after this scope sees it set
    // without the lock.
    ~TreeTryLock()
    {
        playData.treeAvailable = false;
        if (locked)
            playData.treeLock.exit();
    }

    bool isLocked() const { return locked; }

private:
    PatternPlayData& playData;
    const bool locked;
    JUCE_DECLARE_NON_COPYABLE (TreeTryLock)
};

namespace
{
// A generous bound on cycles queued in one block; each moves the clock on by at least the shortest bar.
constexpr int maxRefillsPerBlock = 64;
// Sample positions are truncated; this much is added first so that a time the clock's running sum
// misses by a rounding error still lands on its sample.
constexpr double sampleTolerance = 1.0e-3;

// A note-on with velocity 0 does not count as sounding here; isNoteOff (true) elsewhere treats it
// as a note-off instead.
bool isSoundingNoteOn (const juce::MidiMessage& message)
{
    return message.isNoteOn (false);
}

// A missing parameter reads as 0.
float parameterValue (const juce::AudioParameterFloat* parameter)
{
    return parameter != nullptr ? plainValue (*parameter) : 0.0f;
}
}  // namespace

PatternPlayData::PatternPlayData (PatternsDefinition* patternTree, PluginParameters* pluginParameters, ActionBroadcasterHandler* handler)
    : patterns (patternTree),
      parameters (pluginParameters),
      broadcasters (handler)
{
    variantRandom.setSeedRandomly();
    // The recording buffer is sized once here so that record never allocates on the audio thread;
    // prepareBuffers then sizes the note queues for the largest cycle in the tree.
    recording.resize ((size_t) recordingCapacity);
    prepareBuffers();
}

PatternPlayData::~PatternPlayData() = default;

//==============================================================================
PatternPlayData::ScopedTreeEdit::ScopedTreeEdit (PatternPlayData& owner) : playData (owner)
{
    // This is a blocking enter: the message thread waits out an audio call in progress, and every
    // audio-thread try-lock fails for as long as the edit lasts.
    playData.treeLock.enter();
}

PatternPlayData::ScopedTreeEdit::~ScopedTreeEdit()
{
    // Both steps run before the lock is released, so the audio thread never sees a pointer to a
    // removed node or queues too small for an edited variant.
    playData.validateSelection();
    playData.prepareBuffers();
    playData.treeLock.exit();
}

// Learning writes only in state 3, which only the message thread enters, so the check cannot miss
// a learning that starts while the read runs.
PatternPlayData::ScopedLearnRead::ScopedLearnRead (PatternPlayData* owner, const PatternVariantDefinition* variant)
{
    // The lock is taken only when owner is step-learning into exactly this variant; otherwise
    // playData stays unset and the destructor does nothing.
    if (owner != nullptr && variant != nullptr && owner->learnVariant.load() == variant && owner->learnState.load() == 3)
    {
        playData = owner;
        playData->treeLock.enter();
    }
}

PatternPlayData::ScopedLearnRead::~ScopedLearnRead()
{
    if (playData != nullptr)
        playData->treeLock.exit();
}

// Walks every variant in the tree, plus the registered working copy, so that the queues can hold
// the largest single cycle.
void PatternPlayData::prepareBuffers()
{
    int largest = 0;
    if (patterns != nullptr)
        for (auto& g : patterns->genres)
            for (auto& s : g.styles)
                for (auto& p : s.parts)
                    for (auto& v : p.variants)
                        largest = std::max (largest, PatternPlayerPlayBuffers::maxNotesPerCycle (v));
    if (auto* copy = editedCopy.load())
        largest = std::max (largest, PatternPlayerPlayBuffers::maxNotesPerCycle (*copy));
    buffers.reserve (largest);
}

void PatternPlayData::validateSelection()
{
    // Every pointer must still address a node of the tree, and a node below a selected parent must
    // belong to that parent; anything else is cleared. The editor's working copy is outside the
    // tree and stays valid while it is registered.
    auto* const copy = editedCopy.load();
    auto* const g0 = genre.load();
    auto* const s0 = style.load();
    auto* const p0 = part.load();
    auto* const v0 = variant.load();
    bool genreFound = false, styleFound = false, partFound = false;
    // The working copy counts as found from the start, because the tree loop below can never meet
    // it.
    bool variantFound = copy != nullptr && v0 == copy;
    bool learnFound = copy != nullptr && learnVariant.load() == copy;
    bool conversionFound = copy != nullptr && conversionTarget.load() == copy;

    if (patterns != nullptr)
        for (auto& g : patterns->genres)
        {
            genreFound = genreFound || &g == g0;
            for (auto& s : g.styles)
            {
                // A style counts only under the selected genre, or under any genre when none is
                // selected; for example, with genre A selected, a style pointer into genre B is
                // cleared.
                styleFound = styleFound || (&s == s0 && (g0 == nullptr || &g == g0));
                for (auto& p : s.parts)
                {
                    partFound = partFound || (&p == p0 && (s0 == nullptr || &s == s0));
                    for (auto& v : p.variants)
                    {
                        variantFound = variantFound || (&v == v0 && (p0 == nullptr || &p == p0));
                        // The learn and conversion targets only need to exist somewhere in the
                        // tree.
                        learnFound = learnFound || &v == learnVariant.load();
                        conversionFound = conversionFound || &v == conversionTarget.load();
                    }
                }
            }
        }

    if (! genreFound)
        genre = nullptr;
    if (! styleFound)
        style = nullptr;
    if (! partFound)
        part = nullptr;
    if (! variantFound)
        variant = nullptr;
    if (! learnFound)
    {
        learnVariant = nullptr;
        // Only step learning (state 3) is reset here; other learn states are left as they are.
        if (learnState == 3)
            learnState = 0;
    }
    if (! conversionFound)
        conversionTarget = nullptr;
}

//==============================================================================
void PatternPlayData::beginBlock (const PatternBlockTempo& tempo)
{
    // The lock is tried only so that treeAvailable is set for this call; the steps below run
    // whether or not the tree is free.
    TreeTryLock lock (*this);
    blockTempo = tempo;
    clock.samplesPerQuarter = tempo.samplesPerQuarter;
    clock.blockLenPpq = tempo.quartersPerBlock;

    // On a transport stop the pattern stops and the selection is cleared. If the learn target was
    // recording, conversion is queued for the message thread, and any learning ends.
    if (clock.wasPlaying && ! tempo.isPlaying)
    {
        stop (0, true);
        if (auto* target = learnVariant.load())
        {
            // Conversion is queued only when at least one message was recorded.
            if (learnState == 2 && recordingCount > 0)
            {
                conversionTarget = target;
                conversionPending = true;
            }
            learnState = 0;
            notify (recordingConvertedNotification);
        }
        notify (transportStoppedNotification);
        notify (playbackChangedNotification);
    }
    else if (! clock.wasPlaying && tempo.isPlaying)
    {
        // At a transport start, play states 2 and 4 are stopped, while states 1 and 3 carry on.
        if (playState == 2 || playState == 4)
            stop (0, true);
        notify (transportStartedNotification);
    }
    clock.wasPlaying = tempo.isPlaying;

    // State 1 waits for a playing block. It is not armed while an earlier conversion is pending,
    // because that conversion still reads the recording buffer.
    if (tempo.isPlaying && learnState == 1 && ! conversionPending)
        armRecording (tempo);
}

// Recording starts on a whole quarter note: either the block starts exactly on one, or one falls
// inside it. A block from 3.4 to 3.9 has none (ceil gives 4, not below 3.9), so arming waits. A
// block from 3.4 to 4.2 arms, with recordingStart = floor (4.2) = 4.
void PatternPlayData::armRecording (const PatternBlockTempo& tempo)
{
    const double blockStart = tempo.ppqPosition;
    const double blockEnd = blockStart + tempo.quartersPerBlock;
    const bool onQuarter = std::floor (blockStart) == blockStart;
    if (! onQuarter && ! (std::ceil (blockStart) < blockEnd))
        return;

    // The state moves to 2 even without a target, and record then ignores every message.
    learnState = 2;
    if (learnVariant.load() == nullptr)
        return;
    recordingCount = 0;
    recordingNumerator = tempo.numerator;
    recordingDenominator = tempo.denominator;
    recordingStart = std::floor (blockEnd);
}

// Returns true only when the message was taken as a control key; learning and recording never take
// a message.
bool PatternPlayData::handleEvent (const juce::MidiMessage& message, int samplePosition)
{
    if (patterns == nullptr)
        return false;
    TreeTryLock lock (*this);

    // Velocity-0 note-ons reach handleKey as note-offs through isNoteOff (true).
    if ((isSoundingNoteOn (message) || message.isNoteOff (true)) && handleKey (message, samplePosition))
        return true;

    // Step learning uses only sounding note-ons while the transport is stopped, and recording runs
    // only while it plays; control keys taken above reach neither.
    if (learnState == 3 && ! blockTempo.isPlaying && isSoundingNoteOn (message) && treeAvailable)
        learnStep (message);
    if (learnState == 2 && blockTempo.isPlaying && treeAvailable)
        record (message, samplePosition);
    return false;
}

// The pattern key works as a shift: the other control notes count only while it is held. Releasing
// it ends the shift, and releasing the mute key while shifted unmutes.
bool PatternPlayData::handleKey (const juce::MidiMessage& message, int samplePosition)
{
    const int note = message.getNoteNumber();
    if (message.isNoteOff (true))
    {
        if (! patternKeyHeld)
            return false;
        if (note == patterns->key)
        {
            patternKeyHeld = false;
            return true;
        }
        if (note == patterns->muteKey)
        {
            muted = false;
            return true;
        }
        return false;
    }

    if (note == patterns->key)
    {
        patternKeyHeld = true;
        return true;
    }
    if (! patternKeyHeld)
        return false;
    if (note == patterns->stopKey)
    {
        stop (samplePosition, true);
        return true;
    }
    // While muted, the mute key and the selection keys are not taken.
    if (muted)
        return false;
    if (note == patterns->muteKey)
    {
        muted = true;
        return true;
    }
    return treeAvailable && selectByKey (note, samplePosition);
}

// Genre keys are tried first, then the styles of the current genre, then the parts of the current
// style. Selecting a genre also selects its first style, so a part key works straight after it.
bool PatternPlayData::selectByKey (int note, int samplePosition)
{
    for (auto& g : patterns->genres)
    {
        if (g.key != note)
            continue;
        // A matching genre with no styles ends the genre search, but style and part keys are still
        // tried.
        if (g.styles.empty())
            break;
        genre = &g;
        style = &g.styles.front();
        part = nullptr;
        variant = nullptr;
        return true;
    }

    auto* currentGenre = genre.load();
    if (currentGenre == nullptr)
        return false;

    for (auto& s : currentGenre->styles)
        if (s.key == note && ! s.parts.empty())
        {
            style = &s;
            part = nullptr;
            variant = nullptr;
            return true;
        }

    auto* currentStyle = style.load();
    if (currentStyle == nullptr)
        return false;

    for (auto& p : currentStyle->parts)
        if (p.key == note && ! p.variants.empty())
        {
            // Pressing the key of the part already playing (state 3) stops it and keeps the
            // selection; any other part waits in state 1 for renderBlock to start it.
            if (&p == part.load() && playState == 3)
                stop (samplePosition, false);
            else
            {
                // The part starts at this key press, whatever else the block holds after it.
                part = &p;
                playState = 1;
                clock.startOffsetPpq = blockTempo.quartersAtSample (samplePosition);
            }
            return true;
        }
    return false;
}

void PatternPlayData::stop (int samplePosition, bool clearSelection)
{
    playState = 0;
    muted = false;
    // However the pattern ended (stop or part key, end of its last cycle, transport), the pages
    // hear of it and release their test play toggles.
    notify (playbackChangedNotification);
    if (clearSelection)
    {
        genre = nullptr;
        style = nullptr;
        part = nullptr;
        variant = nullptr;
    }
    // Keeps the earliest stop of the block; for example, stops at samples 300 and then 120 flush
    // at 120, and renderBlock sends the note-offs there.
    flushAtSample = flushAtSample < 0 ? samplePosition : std::min (flushAtSample, samplePosition);
}

// Each note fills one step: the first step still marked learn, scanning step index by step index
// across the tracks. With tracks A and B both marked at step 0, the first note fills A, the second
// fills B, and learning ends with the second.
void PatternPlayData::learnStep (const juce::MidiMessage& message)
{
    auto* target = learnVariant.load();
    if (target == nullptr)
        return;

    size_t longest = 0;
    for (auto& track : target->tracks)
        longest = std::max (longest, track.beatList.size());

    bool filled = false;
    bool waiting = false;
    for (size_t i = 0; i < longest && ! waiting; ++i)
        for (auto& track : target->tracks)
        {
            if (i >= track.beatList.size() || ! track.beatList[i].learn)
                continue;
            if (filled)
            {
                waiting = true;
                break;
            }
            auto& step = track.beatList[i];
            step.note = message.getNoteNumber();
            // The velocity is stored scaled to 0..1.
            step.velocity = message.getVelocity() / 127.0f;
            step.modified = true;
            step.learn = false;
            filled = true;
        }

    if (filled)
        notify (learnProgressNotification);
    if (waiting)
        return;

    // Reached when no marked step remains, including when none was marked at all; learning ends
    // and the pages hear of it.
    for (auto& track : target->tracks)
        for (auto& step : track.beatList)
            step.learn = false;
    learnState = 0;
    notify (learnProgressNotification);
}

void PatternPlayData::record (const juce::MidiMessage& message, int samplePosition)
{
    auto* target = learnVariant.load();
    if (target == nullptr || recordingCount >= recordingCapacity || ! (message.isNoteOn (true) || message.isNoteOff (true)))
        return;

    // Rounded to a thousandth of a quarter note; for example, 4.12345 becomes 4.123.
    const double time = std::round ((blockTempo.ppqPosition + blockTempo.quartersAtSample (samplePosition)) * 1000.0) / 1000.0;
    // Only the first bars after the start become notes; later messages need no room.
    const double limit = std::max (1, target->bars) * PatternPlayerPlayBuffers::quartersPerBar (recordingNumerator, recordingDenominator);
    // If a bar is 4 quarters, one bar recorded from 4 keeps times up to 8. Times before
    // recordingStart still take slots, and convertRecording drops them.
    if (time - recordingStart > limit)
        return;

    auto& entry = recording[(size_t) recordingCount++];
    entry.time = time;
    entry.message = message;
}

//==============================================================================
void PatternPlayData::renderBlock (juce::MidiBuffer& midi)
{
    TreeTryLock lock (*this);
    // The note queues belong to the tree lock too (an edit may grow them): a block that finds the
    // tree busy only lets time pass, and its due notes count as late in the next block.
    if (! lock.isLocked())
    {
        // The clock advances only while a pattern plays (states 3 and 4).
        if (blockTempo.isUsable() && (playState == 3 || playState == 4))
            clock.patternPos += clock.blockLenPpq;
        return;
    }
    // Note-offs from a stop go out first, at the stop's sample, before a newly started part can
    // queue anything.
    if (flushAtSample >= 0)
    {
        flushNoteOffs (midi, flushAtSample);
        flushAtSample = -1;
    }
    if (! blockTempo.isUsable())
        return;

    // Starting needs the tree, so states 1 and 2 wait for a block that has it.
    if ((playState == 1 || playState == 2) && treeAvailable)
        start (midi);
    if (playState == 3 || playState == 4)
    {
        render (midi);
        // The position advances after rendering, because render measures its times from the
        // block's start.
        clock.patternPos += clock.blockLenPpq;
    }
}

void PatternPlayData::start (juce::MidiBuffer& midi)
{
    // Request 1 (a part key) keeps the key press's offset; request 2 starts at the block's start.
    const int requested = playState;
    if (requested == 2)
        clock.startOffsetPpq = 0.0;
    // Notes of the pattern that still sound end where the new one starts.
    flushNoteOffs (midi, juce::jlimit (0, std::max (0, blockTempo.numSamples - 1),
                                       (int) (clock.startOffsetPpq * blockTempo.samplesPerQuarter)));
    // The cycle bookkeeping restarts at pattern time 0; every later time is measured from
    // startOffsetPpq.
    buffers.startPpq = 0.0;
    buffers.nextStartPpq = 0.0;
    // Notes of the first cycle pulled ahead of the key press sound at the key press.
    buffers.earliestPpq = 0.0;
    endingAtPpq = -1.0;
    queueCount = 0;
    variantRandom.setSeedRandomly();
    // Set before queuing, because determineQuarterNotePatternQueue picks its mode from playState;
    // 1 becomes 3 and 2 becomes 4.
    playState = requested == 1 ? 3 : 4;
    clock.patternPos = 0.0;

    // The first cycle is queued here, and if none can be, the pattern stops at once.
    if (! determineQuarterNotePatternQueue (blockTempo.numerator, blockTempo.denominator, 0))
        stop (0, true);
    notify (playbackChangedNotification);
}

void PatternPlayData::render (juce::MidiBuffer& midi)
{
    auto& on = buffers.noteOnQueue;
    auto& off = buffers.noteOffQueue;
    const double offset = clock.startOffsetPpq;
    // Times that the clock's running sum misses by a rounding error count as on the beat: a
    // thousandth of a sample, in quarter notes.
    const double tolerance = timeTolerance();
    // With 512 samples per quarter, the tolerance is 1e-3 / 512, about 2e-6 quarters, so a note at
    // 3.999999 counts in a block starting at 4.0.
    const double blockStart = clock.patternPos - tolerance;
    const double blockEnd = clock.patternPos + clock.blockLenPpq - tolerance;

    // Queued a little past the block's end, so a cycle starting right at the boundary is already
    // in the queues.
    queueDueCycles (blockEnd + 2 * tolerance);

    // When nothing more could be queued, the pattern ends once its last note has started.
    const bool endsInBlock = endingAtPpq >= 0.0 && endingAtPpq + offset < blockEnd;
    // Each pass of the loop below emits or discards one note and stops when neither queue holds
    // anything before end.
    const double end = endsInBlock ? endingAtPpq + offset + tolerance : blockEnd;

    // Both queues leave earliest first; at equal times note-offs go first, so a note-off never ends
    // a note of its key that starts where it ends.
    for (;;)
    {
        const double tOn = on.empty() ? end : on.frontTime() + offset;
        const double tOff = off.empty() ? end : off.frontTime() + offset;
        if (tOff < end && tOff <= tOn + tolerance)
        {
            midi.addEvent (off.front().noteOff(), sampleOffsetOf (tOff));
            off.popFront();
        }
        else if (tOn < end)
        {
            // A note is late only when its block went by without the tree (an edit held it).
            if (tOn >= blockStart)
                startNote (on.front(), tOn, midi);
            on.popFront();
        }
        else
            break;
    }

    // Stopping here sends the remaining note-offs at the end's sample and clears the selection.
    if (endsInBlock)
    {
        stop (sampleOffsetOf (end), true);
        flushNoteOffs (midi, flushAtSample);
        flushAtSample = -1;
    }
}

void PatternPlayData::queueDueCycles (double blockEnd)
{
    // A cycle is queued as soon as one of its notes may fall into this block: a negative humanising
    // deviation pulls notes up to its size ahead of their cycle.
    const double lead = std::max (0.0, -humanDeviation());
    // At most maxRefillsPerBlock cycles per block; the loop also stops once the tree is
    // unavailable or the ending is known.
    for (int refills = 0; refills < maxRefillsPerBlock && treeAvailable && endingAtPpq < 0.0; ++refills)
    {
        const double next = buffers.nextStartPpq;
        // A negative nextStartPpq means there is no next cycle. With an offset of 0.5, a lead of
        // 0.1 and next at 8.0, the cycle is queued once blockEnd reaches 8.4.
        if (next < 0.0 || next + clock.startOffsetPpq - lead > blockEnd)
            return;

        // As at the start, notes pulled ahead of this point sound at it; here the point is the
        // pattern time already played, never below 0.
        buffers.earliestPpq = std::max (0.0, clock.patternPos - clock.startOffsetPpq);
        ++queueCount;
        const bool queued = determineQuarterNotePatternQueue (blockTempo.numerator, blockTempo.denominator, 0);
        notify (playbackChangedNotification);
        if (! queued)
        {
            buffers.nextStartPpq = -1.0;
            // The ending is the later of the start of the cycle that could not be queued and the
            // last note-on.
            endingAtPpq = std::max (next, buffers.lastNoteOnPpq);
        }
    }
}

double PatternPlayData::humanDeviation() const
{
    // Test play (state 4) is never humanised.
    if (playState == 4 || parameters == nullptr)
        return 0.0;
    const double deviation = parameterValue (parameters->humanDeviationPpq);
    return juce::jlimit (-PatternPlayerPlayBuffers::maxHumanShift, PatternPlayerPlayBuffers::maxHumanShift, deviation);
}

double PatternPlayData::timeTolerance() const
{
    return sampleTolerance / std::max (1.0, clock.samplesPerQuarter);
}

int PatternPlayData::sampleOffsetOf (double time) const
{
    // With patternPos 4 and 480 samples per quarter, time 4.5 gives 240.001, which truncates to
    // 240. Values past the last sample are clamped to it, and anything not above 0 gives 0.
    const double samples = (time - clock.patternPos) * clock.samplesPerQuarter + sampleTolerance;
    const int last = std::max (0, blockTempo.numSamples - 1);
    if (! (samples > 0.0))
        return 0;
    return samples >= last ? last : (int) samples;
}

void PatternPlayData::startNote (const PatternNote& note, double time, juce::MidiBuffer& midi)
{
    // A muted note neither starts nor ends; a note that starts always gets its note-off queued.
    if (muted)
        return;
    // A note that needs a note-off but finds the off queue full is dropped whole and counted, so
    // no note starts without its end queued.
    if (note.hasNoteOff && ! buffers.noteOffQueue.push (note))
    {
        ++buffers.droppedNotes;
        return;
    }
    midi.addEvent (note.noteOn(), sampleOffsetOf (time));
}

void PatternPlayData::flushNoteOffs (juce::MidiBuffer& midi, int samplePosition)
{
    auto& off = buffers.noteOffQueue;
    // Sends every queued note-off in storage order, all at the one sample.
    for (int i = 0; i < off.size(); ++i)
        midi.addEvent (off[i].noteOff(), samplePosition);
    buffers.clear();
}

//==============================================================================
bool PatternPlayData::determineQuarterNotePatternQueue (int numerator, int denominator, int)
{
    if (patterns == nullptr)
        return false;

    // Marks that there is no next cycle, optionally clearing the variant.
    auto fail = [this] (bool clearVariant) {
        if (clearVariant)
            variant = nullptr;
        buffers.nextStartPpq = -1.0;
        return false;
    };

    // Normal play picks a weighted variant for each cycle and applies the humanising parameters.
    if (playState != 4)
    {
        auto* current = part.load();
        if (current == nullptr)
            return false;
        if (current->variants.empty())
            return fail (true);
        auto* chosen = chooseVariant (*current);
        variant = chosen;
        buffers.fillQuarterNoteMidiQueue (chosen, numerator, denominator, 0, 0, humanDeviation(),
                                          parameters != nullptr ? parameterValue (parameters->humanAmount) : 0.0);
        return true;
    }

    PatternVariantDefinition* chosen = nullptr;
    // Mode 3 replays the selected variant, mode 2 picks a weighted variant of the part, and mode 1
    // walks through the style's parts one per cycle.
    switch (testMode.load())
    {
        case 3:
            chosen = variant.load();
            if (chosen == nullptr)
                return fail (false);
            break;
        case 2:
        {
            auto* current = part.load();
            if (current == nullptr || current->variants.empty())
                return fail (true);
            chosen = chooseVariant (*current);
            break;
        }
        case 1:
        {
            auto* currentStyle = style.load();
            if (currentStyle == nullptr || currentStyle->parts.empty())
                return fail (true);
            // queueCount is 0 for the first cycle and rises by one for each refill, so with 3
            // parts the cycles play parts 0, 1, 2, 0 and so on, each with its first variant.
            auto& next = currentStyle->parts[(size_t) (queueCount % (int) currentStyle->parts.size())];
            part = &next;
            if (next.variants.empty())
                return fail (true);
            chosen = &next.variants.front();
            break;
        }
        default:
            // Any other mode ends play without clearing the variant.
            return fail (false);
    }
    variant = chosen;
    // Test play is never humanised.
    buffers.fillQuarterNoteMidiQueue (chosen, numerator, denominator, 0, 0, 0.0, 0.0);
    return true;
}

PatternVariantDefinition* PatternPlayData::chooseVariant (PatternPartDefinition& chosenPart)
{
    double r = 0.0;
    // The first cycle uses r = 0, which falls in the first variant's range, so the first variant
    // plays first.
    if (queueCount < 1)
        variantRandom.setSeedRandomly();
    else
        r = variantRandom.nextDouble();

    double sum = 0.0;
    for (auto& v : chosenPart.variants)
    {
        // Ranges are cumulative and inclusive. With probabilities 0.5, 0.3 and 0.2, r = 0.6 picks
        // the second and r = 0.5 the first; an r beyond the total falls back to the first variant.
        if (sum <= r && r <= sum + v.prob)
            return &v;
        sum += v.prob;
    }
    return &chosenPart.variants.front();
}

//==============================================================================
void PatternPlayData::updateLearningStatus()
{
    // Any step still marked learn enters step learning (state 3); with none marked, all marks are
    // cleared and the state goes to 0.
    auto* target = learnVariant.load();
    if (target == nullptr)
        return;
    for (auto& track : target->tracks)
        for (auto& step : track.beatList)
            if (step.learn)
            {
                learnState = 3;
                return;
            }
    for (auto& track : target->tracks)
        for (auto& step : track.beatList)
            step.learn = false;
    learnState = 0;
}

uint32_t PatternPlayData::deliverNotifications()
{
    // The pending bits are taken and cleared in one step, so a bit raised afterwards waits for the
    // next call.
    const auto bits = notifier.take();
    deliver (bits);
    return bits;
}

void PatternPlayData::deliver (uint32_t bits)
{
    // The conversion runs inside a ScopedTreeEdit, so the audio thread never reads the variant
    // half-written, and the buffers are resized for its new events.
    if (conversionPending.load())
    {
        ScopedTreeEdit edit (*this);
        if (auto* target = conversionTarget.load())
            convertRecording (*target);
        conversionTarget = nullptr;
        // Cleared last, because beginBlock will not arm a new recording over the buffer while this
        // flag is set.
        conversionPending = false;
    }

    if (broadcasters == nullptr)
        return;
    // Only notification indexes from learnProgressNotification to playbackChangedNotification are
    // sent, and an index without a broadcaster is skipped.
    for (int index = learnProgressNotification; index <= playbackChangedNotification; ++index)
        if ((bits & (1u << index)) != 0)
            if (auto* broadcaster = broadcasters->getBroadcaster (index))
                broadcaster->sendChangeMessage();
}

void PatternPlayData::convertRecording (PatternVariantDefinition& target)
{
    const double limit = std::max (1, target.bars) * PatternPlayerPlayBuffers::quartersPerBar (recordingNumerator, recordingDenominator);
    // The quantise grid counts the bar's whole quarter notes, as a MIDI variant read without one.
    const int q = std::max (1, PatternVariantDefinition::defaultMidiBeats (recordingNumerator, recordingDenominator));

    target.events.clear();
    target.midi = true;
    target.sigNum = recordingNumerator;
    target.sigDenum = recordingDenominator;

    for (int i = 0; i < recordingCount; ++i)
    {
        const auto& entry = recording[(size_t) i];
        const double diff = entry.time - recordingStart;
        // Messages from before the start (earlier in the block that began the recording) are not
        // part of the recorded bars.
        if (diff < 0.0 || diff > limit)
            continue;
        const auto& message = entry.message;
        if (message.isNoteOn (false))
        {
            // A note-on exactly at the limit is dropped, while a note-off there still ends its
            // note.
            if (diff < limit)
                target.events.push_back ({ diff, message.getNoteNumber(), message.getVelocity() / 127.0f, 1.0 });
        }
        else if (message.isNoteOff (true))
        {
            // A note-off ends the newest event of its key, whose length starts at 1.0. For C at 0
            // and C at 1 with an off at 1.5, the second gets length 0.5 and the first keeps 1.0.
            for (auto event = target.events.rbegin(); event != target.events.rend(); ++event)
                if (event->note == message.getNoteNumber())
                {
                    event->length = diff - event->ppq;
                    break;
                }
        }
    }

    // The track grids are resized only when the beat count changes.
    if (q != target.beats)
    {
        target.beats = q;
        for (auto& track : target.tracks)
        {
            track.beats = q;
            track.bars = target.bars;
            track.beatList.resize ((size_t) track.expectedSteps());
        }
    }

    target.modified = true;
    // Everything is marked modified so that the converted variant and all its steps count as
    // changed.
    for (auto& track : target.tracks)
    {
        track.modified = true;
        for (auto& step : track.beatList)
            step.modified = true;
    }
}

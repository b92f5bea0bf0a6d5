/*
 * Builds MIDI clips for the host. The base adds note-ons on channel 1 at triggerVelocity and
 * zero-velocity note-offs, but only for keys that isKey accepts. The part, mute and stop factories
 * send fixed key chords. The variant factory turns a pattern's steps or recorded events into
 * notes, scaled to the host's metre given at construction.
 */
#include "MidiSequenceFactories.h"

#include <cmath>

namespace
{
// Rounds a 0–1 velocity to a MIDI byte and clamps it: 0.5 gives lround (63.5) = 64, and values
// outside 0–1 end at 0 or 127.
juce::uint8 velocityByte (float velocity)
{
    return (juce::uint8) juce::jlimit (0, 127, (int) std::lround (velocity * 127.0f));
}

// The message is taken by value, so the caller's copy keeps its own timestamp.
juce::MidiMessage at (juce::MidiMessage message, double tick)
{
    message.setTimeStamp (tick);
    return message;
}

// Meta event type 3 is the track name in a standard MIDI file.
juce::MidiMessage trackName (const char* name)
{
    return juce::MidiMessage::textMetaEvent (3, name);
}
}  // namespace

void MidiSequenceFactoryBase::addNoteOn (juce::MidiMessageSequence& sequence, int key, double tick)
{
    if (isKey (key))
        sequence.addEvent (at (juce::MidiMessage::noteOn (1, key, triggerVelocity), tick));
}

void MidiSequenceFactoryBase::addNoteOff (juce::MidiMessageSequence& sequence, int key, double tick)
{
    if (isKey (key))
        sequence.addEvent (at (juce::MidiMessage::noteOff (1, key, (juce::uint8) 0), tick));
}

//==============================================================================
PartMidiSequenceFactory::PartMidiSequenceFactory (const PatternsDefinition& patterns, const PatternGenreDefinition& genre,
                                                  const PatternStyleDefinition& style, const PatternPartDefinition& part)
    : keys { patterns.key, genre.key, style.key, part.key }
{
}

// The four keys go down together at tick 0 and up together one quarter note later; a key that
// isKey rejects is left out of both.
juce::MidiMessageSequence PartMidiSequenceFactory::createMidiSequence (int ticksPerQuarterNote)
{
    juce::MidiMessageSequence sequence;
    for (int key : keys)
        addNoteOn (sequence, key, 0.0);
    for (int key : keys)
        addNoteOff (sequence, key, ticksPerQuarterNote);
    return sequence;
}

//==============================================================================
VariantMidiSequenceFactory::VariantMidiSequenceFactory (const PatternVariantDefinition& source, double numerator, double denominator)
    : variant (source), hostNumerator (numerator), hostDenominator (denominator)
{
}

juce::MidiMessageSequence VariantMidiSequenceFactory::createMidiSequence (int ticksPerQuarterNote)
{
    juce::MidiMessageSequence sequence;
    // A zero or negative host metre gives an empty clip; both note builders below divide by
    // hostDenominator.
    if (hostNumerator <= 0.0 || hostDenominator <= 0.0)
        return sequence;
    if (variant.midi)
        addMidiNotes (sequence, ticksPerQuarterNote);
    else
        addStepNotes (sequence, ticksPerQuarterNote);
    return sequence;
}

void VariantMidiSequenceFactory::addStepNotes (juce::MidiMessageSequence& sequence, int ticksPerQuarterNote) const
{
    for (auto& track : variant.tracks)
    {
        const int numSteps = (int) track.beatList.size();
        if (numSteps == 0)
            continue;
        // A track spreads its steps over its bars in the host metre, e.g. 1 bar of 4/4 with 16
        // steps at 240 ticks per quarter gives 1 × (1 × 4 / 16 × 240) = 60 ticks per step; the
        // result is truncated to whole ticks.
        const int stepTicks = (int) (track.bars * (hostNumerator / hostDenominator * 4.0 / numSteps * ticksPerQuarterNote));
        for (int j = 0; j < numSteps; ++j)
        {
            const auto& step = track.beatList[(size_t) j];
            // Silent steps carry no note; the clip holds only what sounds.
            if (! step.isSounding())
                continue;
            // The mask keeps the note number within 0–127.
            const int note = step.note & 0x7f;
            const auto velocity = velocityByte (step.velocity);
            // A step with no positive length lasts one whole step; length 0.5 on step 3 ends at
            // step 3.5, tick 210 with 60-tick steps.
            const double offStep = step.length > 0.0 ? j + step.length : j + 1.0;
            sequence.addEvent (at (juce::MidiMessage::noteOn (1, note, velocity), (double) j * stepTicks));
            sequence.addEvent (at (juce::MidiMessage::noteOff (1, note, velocity), offStep * stepTicks));
        }
    }
}

void VariantMidiSequenceFactory::addMidiNotes (juce::MidiMessageSequence& sequence, int ticksPerQuarterNote) const
{
    const bool validMetre = variant.sigNum > 0 && variant.sigDenum > 0;
    // Event positions are scaled from the variant's metre to the host's: a 4/4 variant in a 3/4
    // host gives 0.75, so an event at quarter 2 lands at 2 × 240 × 0.75 = 360 ticks. Without a
    // valid variant metre, positions are kept.
    const double stretch = validMetre ? (hostNumerator / hostDenominator) / ((double) variant.sigNum / variant.sigDenum) : 1.0;
    for (auto& event : variant.events)
    {
        // Events with no note number above zero or no velocity add nothing.
        if (event.note <= 0 || event.velocity <= 0.0f)
            continue;
        const int note = event.note & 0x7f;
        const auto velocity = velocityByte (event.velocity);
        sequence.addEvent (at (juce::MidiMessage::noteOn (1, note, velocity), event.ppq * ticksPerQuarterNote * stretch));
        sequence.addEvent (at (juce::MidiMessage::noteOff (1, note, velocity), (event.ppq + event.length) * ticksPerQuarterNote * stretch));
    }
}

//==============================================================================
MuteMidiSequenceFactory::MuteMidiSequenceFactory (const PatternsDefinition& patterns)
    : patternKey (patterns.key), muteKey (patterns.muteKey)
{
}

juce::MidiMessageSequence MuteMidiSequenceFactory::createMidiSequence (int ticksPerQuarterNote)
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent (at (trackName ("Mute"), 0.0));
    addNoteOn (sequence, patternKey, 0.0);
    addNoteOn (sequence, muteKey, 0.0);
    addNoteOff (sequence, muteKey, ticksPerQuarterNote);
    // The mute key is released after one quarter note while the pattern key stays down until the
    // second, so the mute key only sounds with the pattern key held.
    addNoteOff (sequence, patternKey, 2.0 * ticksPerQuarterNote);
    return sequence;
}

//==============================================================================
StopMidiSequenceFactory::StopMidiSequenceFactory (const PatternsDefinition& patterns)
    : patternKey (patterns.key), stopKey (patterns.stopKey)
{
}

juce::MidiMessageSequence StopMidiSequenceFactory::createMidiSequence (int ticksPerQuarterNote)
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent (at (trackName ("Stop"), 0.0));
    addNoteOn (sequence, patternKey, 0.0);
    addNoteOn (sequence, stopKey, 0.0);
    // Unlike the mute clip, both keys are released at the same tick.
    addNoteOff (sequence, patternKey, ticksPerQuarterNote);
    addNoteOff (sequence, stopKey, ticksPerQuarterNote);
    return sequence;
}

#pragma once

#include "PatternDefinition.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Builders of the MIDI clips dragged out of the pattern tab. Each factory copies what it needs
// when it is constructed, so it stays valid whatever happens to the tree afterwards; build one
// when the drag starts. Times of the sequences are in ticks. Message thread.
class MidiSequenceFactoryBase
{
public:
    virtual ~MidiSequenceFactoryBase() = default;

    // Message thread. The clip, with T = ticksPerQuarterNote ticks per quarter note.
    virtual juce::MidiMessageSequence createMidiSequence (int ticksPerQuarterNote) = 0;

protected:
    static constexpr juce::uint8 triggerVelocity = 100;

    static bool isKey (int key) { return key >= 0 && key <= 127; }
    static void addNoteOn (juce::MidiMessageSequence& sequence, int key, double tick);
    static void addNoteOff (juce::MidiMessageSequence& sequence, int key, double tick);
};

// A part row: pattern key, genre key, style key and part key pressed at 0 and released at T, which
// selects and starts the part when played through the plug-in.
class PartMidiSequenceFactory : public MidiSequenceFactoryBase
{
public:
    PartMidiSequenceFactory (const PatternsDefinition& patterns, const PatternGenreDefinition& genre,
                             const PatternStyleDefinition& style, const PatternPartDefinition& part);
    juce::MidiMessageSequence createMidiSequence (int ticksPerQuarterNote) override;

private:
    int keys[4];
};

// A variant row: the variant's notes laid out in the host's metre.
class VariantMidiSequenceFactory : public MidiSequenceFactoryBase
{
public:
    VariantMidiSequenceFactory (const PatternVariantDefinition& variant, double hostNumerator, double hostDenominator);
    juce::MidiMessageSequence createMidiSequence (int ticksPerQuarterNote) override;

private:
    void addStepNotes (juce::MidiMessageSequence& sequence, int ticksPerQuarterNote) const;
    void addMidiNotes (juce::MidiMessageSequence& sequence, int ticksPerQuarterNote) const;

    PatternVariantDefinition variant;
    double hostNumerator;
    double hostDenominator;
};

// The mute key label: pattern key and mute key pressed, the mute key released after one quarter
// note and the pattern key after two, which mutes the pattern output for one quarter note.
class MuteMidiSequenceFactory : public MidiSequenceFactoryBase
{
public:
    explicit MuteMidiSequenceFactory (const PatternsDefinition& patterns);
    juce::MidiMessageSequence createMidiSequence (int ticksPerQuarterNote) override;

private:
    int patternKey;
    int muteKey;
};

// The stop key label: pattern key and stop key pressed together for one quarter note.
class StopMidiSequenceFactory : public MidiSequenceFactoryBase
{
public:
    explicit StopMidiSequenceFactory (const PatternsDefinition& patterns);
    juce::MidiMessageSequence createMidiSequence (int ticksPerQuarterNote) override;

private:
    int patternKey;
    int stopKey;
};

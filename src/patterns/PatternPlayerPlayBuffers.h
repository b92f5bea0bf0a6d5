#pragma once

#include "PatternDefinition.h"
#include "PatternNoteQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The pattern player's two output queues, filled one cycle (one variant, its bars) at a time. Time
// stamps are quarter notes of pattern time. Audio thread, except reserve().
class PatternPlayerPlayBuffers
{
public:
    PatternPlayerPlayBuffers();

    // Message thread, while the audio thread is kept out. Sizes the queues for cycles of up to
    // notesPerCycle notes; note-offs of long notes may trail several cycles behind.
    void reserve (int notesPerCycle);

    // Audio thread. Appends one cycle of the variant to the queues and moves startPpq to the next
    // cycle. deviation is the largest humanising shift in quarter notes (may be negative),
    // probability the chance that a note draws a new shift. The unnamed integers are not used.
    void fillQuarterNoteMidiQueue (const PatternVariantDefinition* variant, int numerator, int denominator, int, int,
                                   double deviation, double probability);

    // Audio thread. Empties both queues.
    void clear();

    // Any thread. Host quarter notes per bar in integer arithmetic (6/8 and 7/8 give 3), never
    // below 1 so that a cycle always moves the clock on.
    static int quartersPerBar (int numerator, int denominator);

    // Any thread. The most notes one cycle of the variant can queue.
    static int maxNotesPerCycle (const PatternVariantDefinition& variant);

    static constexpr int minNoteOnCapacity = 512;
    static constexpr int noteOffCycles = 8;

    juce::Random humanizeGate;
    juce::Random humanizeAmount;
    double startPpq = 0.0;
    PatternNoteQueue noteOnQueue;
    PatternNoteQueue noteOffQueue;
    double nextStartPpq = 0.0;  // -1 when nothing more can be queued
    int droppedNotes = 0;       // notes left out because the queues were full

private:
    void queueNote (int note, float velocity, double onPpq, double offPpq, bool withNoteOff);
};

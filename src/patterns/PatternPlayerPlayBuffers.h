#pragma once

#include "PatternDefinition.h"
#include "PatternNoteQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The pattern player's two queues, filled one cycle (one variant, its bars) at a time: notes waiting
// to start, and notes that sound waiting to end (the player moves a note there when it starts it).
// Times are quarter notes of pattern time. Audio thread, except reserve().
class PatternPlayerPlayBuffers
{
public:
    PatternPlayerPlayBuffers();

    // Message thread, while the audio thread is kept out. Sizes the queues for cycles of up to
    // notesPerCycle notes: the next cycle is queued while the current one still plays, and
    // note-offs of long notes may trail several cycles behind.
    void reserve (int notesPerCycle);

    // Audio thread. Appends one cycle of the variant to the note-on queue and moves startPpq to the
    // next cycle. deviation is the largest humanising shift in quarter notes (may be negative, at
    // most maxHumanShift either way), probability the chance that a note draws a new shift. A note
    // shifted before earliestPpq is moved there whole. The unnamed integers are not used.
    void fillQuarterNoteMidiQueue (const PatternVariantDefinition* variant, int numerator, int denominator, int, int,
                                   double deviation, double probability);

    // Audio thread. Empties both queues.
    void clear();

    // Any thread. Host quarter notes per bar, exactly (7/8 gives 3.5), never below
    // shortestBarQuarters so that a cycle always moves the clock on.
    static double quartersPerBar (int numerator, int denominator);

    // Any thread. The most notes one cycle of the variant can queue.
    static int maxNotesPerCycle (const PatternVariantDefinition& variant);

    static constexpr double maxHumanShift = 0.5;
    static constexpr double shortestBarQuarters = 0.125;
    static constexpr int minNoteOnCapacity = 512;
    static constexpr int noteOffCycles = 8;

    juce::Random humanizeGate;
    juce::Random humanizeAmount;
    double startPpq = 0.0;
    PatternNoteQueue noteOnQueue { PatternNoteQueue::Due::atStart };
    PatternNoteQueue noteOffQueue { PatternNoteQueue::Due::atEnd };
    double nextStartPpq = 0.0;   // -1 when nothing more can be queued
    double earliestPpq = 0.0;    // no note is queued to start before this time
    double lastNoteOnPpq = 0.0;  // the latest start queued since the queues were cleared
    int droppedNotes = 0;        // notes left out because the queues were full

private:
    void queueNote (int note, float velocity, double onPpq, double offPpq, bool withNoteOff);

    juce::uint32 nextOrder = 0;
};

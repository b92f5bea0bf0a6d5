#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// One note the pattern player has queued: its key and velocity byte, its start and end in quarter
// notes of pattern time, and its place in queuing order, which decides between notes due at the
// same time.
struct PatternNote
{
    double onPpq = 0.0;
    double offPpq = 0.0;  // never before onPpq
    int note = 0;         // 0..127
    juce::uint8 velocity = 0;
    bool hasNoteOff = false;
    juce::uint32 order = 0;

    // Any thread. The note's messages, on MIDI channel 1; the note-off carries the note's velocity.
    juce::MidiMessage noteOn() const { return juce::MidiMessage::noteOn (1, note, velocity); }
    juce::MidiMessage noteOff() const { return juce::MidiMessage::noteOff (1, note, velocity); }
};

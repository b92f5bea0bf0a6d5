#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Hands a time-ordered MIDI sequence (timestamps in seconds) to a processor block by block, as an
// offline render does. Each event is placed in the block that holds its sample, events before the first
// block at its start. juce::MidiBuffer::addEvent looks for the insertion point from the start of the
// buffer, so a block of many events at one sample position would take quadratic time; the events come in
// time order here, so each is appended in constant time instead. Any one thread.
class MidiBlockFeeder
{
public:
    MidiBlockFeeder (const juce::MidiMessageSequence& sequence, double sampleRate);

    // Clears midi and fills it with the events whose sample lies before position + numSamples and that
    // were not handed out yet, positions relative to the block.
    void fillBlock (juce::int64 position, int numSamples, juce::MidiBuffer& midi);

private:
    // Adds a message at or after every event already in midi.
    static void append (juce::MidiBuffer& midi, const juce::MidiMessage& message, int samplePosition);


    const juce::MidiMessageSequence& sequence;
    double sampleRate;
    int nextEvent = 0;
};

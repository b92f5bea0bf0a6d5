#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Hands a time-ordered MIDI sequence (timestamps in seconds) to a processor block by block, as an
// offline render does. Each event is placed in the block that holds its sample, events before the first
// block at its start. The events come in time order, so each is appended in constant time
// (MidiBufferAppender), also when many share one sample position. Any one thread.
class MidiBlockFeeder
{
public:
    MidiBlockFeeder (const juce::MidiMessageSequence& sequence, double sampleRate);

    // Clears midi and fills it with the events whose sample lies before position + numSamples and that
    // were not handed out yet, positions relative to the block.
    void fillBlock (juce::int64 position, int numSamples, juce::MidiBuffer& midi);

private:
    const juce::MidiMessageSequence& sequence;
    double sampleRate;
    int nextEvent = 0;
};

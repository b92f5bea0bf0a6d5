/*
 * Each call resumes the sequence where the previous block stopped and stops at the first event
 * beyond the block, which then waits for the next call.
 */
#include "MidiBlockFeeder.h"

#include "MidiBufferAppender.h"

#include <cmath>

MidiBlockFeeder::MidiBlockFeeder (const juce::MidiMessageSequence& s, double rate) : sequence (s), sampleRate (rate) {}

void MidiBlockFeeder::fillBlock (juce::int64 position, int numSamples, juce::MidiBuffer& midi)
{
    midi.clear();
    int lastPosition = 0;
    for (; nextEvent < sequence.getNumEvents(); ++nextEvent)
    {
        const auto& message = sequence.getEventPointer (nextEvent)->message;
        // At 48000 Hz a timestamp of 0.01 s rounds to sample 480; with position 256 and numSamples
        // 512 it lands at 224.
        const auto sample = (juce::int64) std::llround (message.getTimeStamp() * sampleRate);
        if (sample >= position + numSamples)
            break;
        const auto samplePosition = (int) juce::jmax<juce::int64> (0, sample - position);
        // lastPosition is the highest position so far; an earlier event takes addEvent's sorted
        // insert, since append needs a non-decreasing position.
        if (samplePosition >= lastPosition)
            MidiBufferAppender::append (midi, message, samplePosition);
        else
            midi.addEvent (message, samplePosition);  // a sequence out of time order; not made by MidiFileInput
        lastPosition = juce::jmax (lastPosition, samplePosition);
    }
}

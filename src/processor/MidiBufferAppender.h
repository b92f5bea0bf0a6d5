#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Adds events to a juce::MidiBuffer that arrive in time order, each in constant time.
// juce::MidiBuffer::addEvent looks for the insertion point from the start of the buffer, so filling a
// buffer with many events at one sample position takes quadratic time; an event at or after every event
// already in the buffer belongs at its end, where it is appended here. Any thread; allocates only when
// the buffer outgrows the space reserved for it, as addEvent does.
namespace MidiBufferAppender
{
// samplePosition must be at or after the position of every event already in midi.
void append (juce::MidiBuffer& midi, const juce::MidiMessage& message, int samplePosition);
}

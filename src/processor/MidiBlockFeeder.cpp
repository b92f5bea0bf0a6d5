#include "MidiBlockFeeder.h"

#include <cmath>

MidiBlockFeeder::MidiBlockFeeder (const juce::MidiMessageSequence& s, double rate) : sequence (s), sampleRate (rate) {}

void MidiBlockFeeder::fillBlock (juce::int64 position, int numSamples, juce::MidiBuffer& midi)
{
    midi.clear();
    int lastPosition = 0;
    for (; nextEvent < sequence.getNumEvents(); ++nextEvent)
    {
        const auto& message = sequence.getEventPointer (nextEvent)->message;
        const auto sample = (juce::int64) std::llround (message.getTimeStamp() * sampleRate);
        if (sample >= position + numSamples)
            break;
        const auto samplePosition = (int) juce::jmax<juce::int64> (0, sample - position);
        if (samplePosition >= lastPosition)
            append (midi, message, samplePosition);
        else
            midi.addEvent (message, samplePosition);  // a sequence out of time order; not made by MidiFileInput
        lastPosition = juce::jmax (lastPosition, samplePosition);
    }
}

// A MidiBuffer stores each event as its sample position (int32), its size (uint16) and its bytes, in
// time order; an event at or after the last one belongs at the end. Anything but a plain channel message
// goes through addEvent, which knows how to measure it. The tests check that the result reads back as
// addEvent alone would have made it.
void MidiBlockFeeder::append (juce::MidiBuffer& midi, const juce::MidiMessage& message, int samplePosition)
{
    const auto* bytes = message.getRawData();
    const int size = message.getRawDataSize();
    const bool isChannelMessage = size > 0 && bytes[0] >= 0x80 && bytes[0] < 0xf0
                                  && juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]) == size;
    if (! isChannelMessage)
    {
        midi.addEvent (message, samplePosition);
        return;
    }

    juce::uint8 header[sizeof (juce::int32) + sizeof (juce::uint16)];
    juce::writeUnaligned<juce::int32> (header, samplePosition);
    juce::writeUnaligned<juce::uint16> (header + sizeof (juce::int32), (juce::uint16) size);
    midi.data.addArray (static_cast<const juce::uint8*> (header), (int) sizeof (header));
    midi.data.addArray (bytes, size);
}

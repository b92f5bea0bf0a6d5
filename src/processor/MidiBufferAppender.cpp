#include "MidiBufferAppender.h"

// A MidiBuffer stores each event as its sample position (int32), its size (uint16) and its bytes, in
// time order. Anything but a plain channel message goes through addEvent, which knows how to measure it.
// The tests check that the result reads back as addEvent alone would have made it.
void MidiBufferAppender::append (juce::MidiBuffer& midi, const juce::MidiMessage& message, int samplePosition)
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

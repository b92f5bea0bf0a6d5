#include "processor/MidiBlockFeeder.h"

#include <gtest/gtest.h>

namespace
{
juce::MidiMessage at (juce::MidiMessage message, double seconds)
{
    message.setTimeStamp (seconds);
    return message;
}

// Every event of a buffer as "position:hex bytes", in the order the buffer iterates them.
juce::StringArray eventsOf (const juce::MidiBuffer& midi)
{
    juce::StringArray events;
    for (const auto metadata : midi)
        events.add (juce::String (metadata.samplePosition) + ":" + juce::String::toHexString (metadata.data, metadata.numBytes));
    return events;
}

// The blocks a feeder makes read back exactly as buffers filled with MidiBuffer::addEvent alone: same
// positions, same bytes, same order among events of one position, system exclusive messages included.
TEST (MidiBlockFeeder, BlocksReadBackAsAddEventWouldMakeThem)
{
    const double rate = 1000.0;  // one sample a millisecond
    juce::MidiMessageSequence sequence;
    sequence.addEvent (at (juce::MidiMessage::noteOn (1, 60, 0.5f), -0.002));  // before the first block
    for (int note = 0; note < 5; ++note)
        sequence.addEvent (at (juce::MidiMessage::noteOn (2, 40 + note, (juce::uint8) 90), 0.003));
    const juce::uint8 sysex[] = { 1, 2, 3 };
    sequence.addEvent (at (juce::MidiMessage::createSysExMessage (sysex, 3), 0.003));
    sequence.addEvent (at (juce::MidiMessage::programChange (3, 7), 0.003));
    sequence.addEvent (at (juce::MidiMessage::pitchWheel (1, 9000), 0.0039));  // rounds into the next block
    sequence.addEvent (at (juce::MidiMessage::noteOff (2, 41), 0.0071));
    sequence.addEvent (at (juce::MidiMessage::channelPressureChange (4, 5), 0.020));

    MidiBlockFeeder feeder (sequence, rate);
    juce::MidiBuffer fed;
    int next = 0;
    for (juce::int64 position = 0; position < 24; position += 4)
    {
        feeder.fillBlock (position, 4, fed);

        juce::MidiBuffer expected;
        for (; next < sequence.getNumEvents(); ++next)
        {
            const auto& message = sequence.getEventPointer (next)->message;
            const auto sample = (juce::int64) std::llround (message.getTimeStamp() * rate);
            if (sample >= position + 4)
                break;
            expected.addEvent (message, (int) juce::jmax<juce::int64> (0, sample - position));
        }
        EXPECT_EQ (eventsOf (fed), eventsOf (expected)) << "block at " << position;
        EXPECT_EQ (fed.getNumEvents(), expected.getNumEvents());
    }
    EXPECT_EQ (next, sequence.getNumEvents());
}
}  // namespace

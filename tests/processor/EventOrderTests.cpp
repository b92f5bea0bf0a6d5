/*
 * Checks how BlockEventOrder reorders and trims one block's MIDI before it is played. Each test
 * builds a MidiBuffer from Seen values through add, passes it through ordered with a block length
 * of 64 and a MidiKeyMap, and compares the resulting positions and raw bytes with an expected
 * list. The cases cover which note-ons go first at one sample, which repeated values at one sample
 * collapse into one, and dropping events that fall at or past the block's end.
 */
#include "processor/BlockEventOrder.h"

#include <gtest/gtest.h>

namespace
{
// One event as the tests compare it: its sample position and its raw bytes. Equality checks both,
// so any change in timing, order or content fails the comparison.
struct Seen
{
    int sample;
    std::vector<juce::uint8> bytes;
    bool operator== (const Seen& other) const { return sample == other.sample && bytes == other.bytes; }
};

// Lets gtest print a failing vector readably, e.g. a note-on of key 60 at sample 5 prints as "@5:
// 144 60 100".
std::ostream& operator<< (std::ostream& out, const Seen& seen)
{
    out << "@" << seen.sample << ":";
    for (auto b : seen.bytes)
        out << " " << int (b);
    return out;
}

// A fresh BlockEventOrder on each call, so no state carries over between cases. Each event's bytes
// are copied into a Seen while the local order object still exists.
std::vector<Seen> ordered (const juce::MidiBuffer& midi, int numSamples, const MidiKeyMap& keyMap)
{
    BlockEventOrder order;
    std::vector<Seen> result;
    for (auto& event : order.order (midi, numSamples, keyMap))
        result.push_back ({ event.samplePosition(),
                            std::vector<juce::uint8> (event.metadata.data, event.metadata.data + event.metadata.numBytes) });
    return result;
}

Seen noteOn (int sample, int note, int velocity) { return { sample, { 0x90, (juce::uint8) note, (juce::uint8) velocity } }; }
Seen noteOff (int sample, int note) { return { sample, { 0x80, (juce::uint8) note, 0 } }; }
Seen controller (int sample, int number, int value, int channel = 1)
{
    // The low nibble of the status byte is the channel minus one, so channel 2 gives 0xb1.
    return { sample, { (juce::uint8) (0xb0 + channel - 1), (juce::uint8) number, (juce::uint8) value } };
}
// Splits a 14-bit wheel value into low and high 7 bits, e.g. 9000 becomes bytes 40 and 70, and
// 8192 becomes 0 and 64.
Seen wheel (int sample, int value) { return { sample, { 0xe0, (juce::uint8) (value & 0x7f), (juce::uint8) (value >> 7) } }; }
Seen channelPressure (int sample, int value) { return { sample, { 0xd0, (juce::uint8) value } }; }

void add (juce::MidiBuffer& midi, const Seen& event)
{
    // Events added at the same sample keep the order they were added in, which stands in for the
    // host's order.
    midi.addEvent (event.bytes.data(), (int) event.bytes.size(), event.sample);
}
}  // namespace

TEST (BlockEventOrder, controlKeysComeBeforeOrdinaryNotesAtTheSameSample)
{
    MidiKeyMap keyMap;
    keyMap.setFlags (36, MidiKeyMap::genreKey);
    keyMap.setFlags (40, MidiKeyMap::partKey);
    keyMap.setFlags (45, MidiKeyMap::patternKey);
    keyMap.setFlags (20, MidiKeyMap::playRange);

    juce::MidiBuffer midi;
    add (midi, noteOn (5, 20, 100));  // ordinary note, lowest number
    add (midi, noteOn (5, 40, 100));  // part key
    add (midi, noteOn (5, 36, 100));  // genre key
    add (midi, noteOff (5, 90));      // not a note-on: first
    add (midi, noteOn (5, 45, 100));  // pattern key
    add (midi, noteOn (5, 36, 0));    // velocity 0: not a sounding note-on, so no key priority

    // Traced: the note-off and the velocity-0 note-on come first, in host order. The sounding
    // note-ons follow by their map flag, pattern then genre then part then ordinary. Key number
    // plays no part: 45 goes before 36, and 20 goes last.
    std::vector<Seen> expected { noteOff (5, 90), noteOn (5, 36, 0), noteOn (5, 45, 100), noteOn (5, 36, 100),
                                 noteOn (5, 40, 100), noteOn (5, 20, 100) };
    EXPECT_EQ (ordered (midi, 64, keyMap), expected);
}

TEST (BlockEventOrder, equalControllersAtOneSampleCollapseToTheLater)
{
    MidiKeyMap keyMap;
    juce::MidiBuffer midi;
    add (midi, controller (3, 7, 10));
    add (midi, controller (3, 7, 99));
    add (midi, controller (3, 1, 50));
    add (midi, controller (4, 7, 20));

    // The two values of controller 7 at sample 3 leave only 99. Controller 1 at the same sample
    // and controller 7 at sample 4 differ in number or sample, so both stay.
    std::vector<Seen> expected { controller (3, 7, 99), controller (3, 1, 50), controller (4, 7, 20) };
    EXPECT_EQ (ordered (midi, 64, keyMap), expected);
}

// Only values of one controller (or the wheel) on one channel replace each other; every other pair of
// messages at one sample survives, in the host's order.
TEST (BlockEventOrder, differentKindsOfEventsAtOneSampleNeverCollapse)
{
    struct Case
    {
        const char* name;
        std::vector<Seen> in;
        std::vector<Seen> out;
    };
    // Status 0x91 is a note-on on channel 2, for the same key as noteOn (3, 60, 100).
    const Seen onChannelTwo { 3, { 0x91, 60, 100 } };
    // The wheel cases collapse even when every data byte differs (100, then 8197 as bytes 5 and
    // 64, then 50), so a wheel match depends on status alone. In the last case, controller 1 at
    // value 5 is dropped although a note-off lies between it and value 6, and the survivor keeps
    // its later place.
    const Case cases[] = {
        { "note-off of key 64 and sustain up", { noteOff (3, 64), controller (3, 64, 0) }, { noteOff (3, 64), controller (3, 64, 0) } },
        { "sustain up before the note-off", { controller (3, 64, 0), noteOff (3, 64) }, { controller (3, 64, 0), noteOff (3, 64) } },
        { "two wheel values: the last stays", { wheel (3, 9000), wheel (3, 8192) }, { wheel (3, 8192) } },
        { "wheel values by their low byte", { wheel (3, 100), wheel (3, 8192 + 5), wheel (3, 50) }, { wheel (3, 50) } },
        { "one controller on two channels", { controller (3, 7, 10, 1), controller (3, 7, 90, 2) }, { controller (3, 7, 10, 1), controller (3, 7, 90, 2) } },
        { "pressure and the controller of its value", { channelPressure (3, 64), controller (3, 64, 127) }, { channelPressure (3, 64), controller (3, 64, 127) } },
        { "one key on two channels", { noteOn (3, 60, 100), onChannelTwo }, { noteOn (3, 60, 100), onChannelTwo } },
        { "a value overwritten around other events", { controller (3, 1, 5), noteOff (3, 1), controller (3, 1, 6) }, { noteOff (3, 1), controller (3, 1, 6) } },
    };

    MidiKeyMap keyMap;
    for (auto& c : cases)
    {
        juce::MidiBuffer midi;
        for (auto& event : c.in)
            add (midi, event);
        EXPECT_EQ (ordered (midi, 64, keyMap), c.out) << c.name;
    }
}

TEST (BlockEventOrder, eventsAtOrAfterTheBlockEndAreDroppedWithAllAfterThem)
{
    MidiKeyMap keyMap;
    juce::MidiBuffer midi;
    add (midi, noteOn (0, 60, 100));
    add (midi, noteOn (63, 61, 100));
    add (midi, noteOn (64, 62, 100));
    add (midi, noteOn (70, 63, 100));

    // With 64 samples in the block, 63 is the last position kept. The events at 64 and 70 are both
    // dropped.
    std::vector<Seen> expected { noteOn (0, 60, 100), noteOn (63, 61, 100) };
    EXPECT_EQ (ordered (midi, 64, keyMap), expected);
}

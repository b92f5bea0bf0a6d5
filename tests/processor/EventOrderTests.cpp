#include "processor/BlockEventOrder.h"

#include <gtest/gtest.h>

namespace
{
struct Seen
{
    int sample;
    std::vector<juce::uint8> bytes;
    bool operator== (const Seen& other) const { return sample == other.sample && bytes == other.bytes; }
};

std::ostream& operator<< (std::ostream& out, const Seen& seen)
{
    out << "@" << seen.sample << ":";
    for (auto b : seen.bytes)
        out << " " << int (b);
    return out;
}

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
Seen controller (int sample, int number, int value) { return { sample, { 0xb0, (juce::uint8) number, (juce::uint8) value } }; }

void add (juce::MidiBuffer& midi, const Seen& event)
{
    midi.addEvent (event.bytes.data(), (int) event.bytes.size(), event.sample);
}
} // namespace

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

    std::vector<Seen> expected { noteOn (5, 36, 0), noteOff (5, 90), noteOn (5, 45, 100), noteOn (5, 36, 100),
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

    std::vector<Seen> expected { controller (3, 1, 50), controller (3, 7, 99), controller (4, 7, 20) };
    EXPECT_EQ (ordered (midi, 64, keyMap), expected);
}

TEST (BlockEventOrder, eventsAtOrAfterTheBlockEndAreDroppedWithAllAfterThem)
{
    MidiKeyMap keyMap;
    juce::MidiBuffer midi;
    add (midi, noteOn (0, 60, 100));
    add (midi, noteOn (63, 61, 100));
    add (midi, noteOn (64, 62, 100));
    add (midi, noteOn (70, 63, 100));

    std::vector<Seen> expected { noteOn (0, 60, 100), noteOn (63, 61, 100) };
    EXPECT_EQ (ordered (midi, 64, keyMap), expected);
}

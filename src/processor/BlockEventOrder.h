#pragma once

#include "sampler/MidiKeyMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Orders one block's MIDI for the pattern player: by sample position, then non-note-on messages,
// then note-ons of pattern-control keys (pattern, mute, stop, genre, style, part), then ordinary
// note-ons, each group by note or controller number. Events with equal order keys collapse into the
// later one; collection stops at the first event outside the block. Audio thread; the event storage
// is reserved beforehand so ordinary blocks allocate nothing.
class BlockEventOrder
{
public:
    struct Event
    {
        juce::int64 key;  // sample position * 10000 + priority + note or controller number
        int arrival;      // position in the host buffer; among equal keys the later one wins
        juce::MidiMessageMetadata metadata;

        int samplePosition() const { return static_cast<int> (key / positionScale); }
    };

    static constexpr juce::int64 positionScale = 10000;

    // Message thread, before playback.
    void reserve (int numEvents) { events.reserve ((size_t) numEvents); }

    // Audio thread. The events refer to the bytes of midi, which must outlive their use.
    const std::vector<Event>& order (const juce::MidiBuffer& midi, int numSamples, const MidiKeyMap& keyMap);

    // The order-key priority of a note-on whose key carries these flags.
    static int notePriority (uint32_t flags);

private:
    std::vector<Event> events;
};

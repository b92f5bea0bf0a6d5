#pragma once

#include "sampler/MidiKeyMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// Orders one block's MIDI for the pattern player: by sample position; at one position every message
// that is not a sounding note-on comes first, in the host's order, then note-ons of pattern-control
// keys (pattern, mute, stop, genre, style, part), then ordinary note-ons, each group by note number.
// Controller and pitch-wheel values are states, not events: of several values of one controller (or
// of the wheel) on one channel at one position only the last reaches the player. Nothing else is ever
// dropped or merged, so a note-off and a controller of the same number both arrive. Collection stops
// at the first event outside the block. Audio thread; the event storage is reserved beforehand so
// ordinary blocks allocate nothing.
class BlockEventOrder
{
public:
    struct Event
    {
        int position;      // sample position in the block
        int rank;          // 0 for messages that are not sounding note-ons, else priority + note number
        int arrival;       // position in the host buffer
        bool overwritten;  // a later value of the same controller or wheel follows at this position
        juce::MidiMessageMetadata metadata;

        int samplePosition() const { return position; }
    };

    // Message thread, before playback.
    void reserve (int numEvents) { events.reserve ((size_t) numEvents); }

    // Audio thread. The events refer to the bytes of midi, which must outlive their use.
    const std::vector<Event>& order (const juce::MidiBuffer& midi, int numSamples, const MidiKeyMap& keyMap);

    // The order priority of a note-on whose key carries these flags.
    static int notePriority (uint32_t flags);

private:
    void dropOverwrittenValues();

    // One slot per channel and controller, plus one per channel for the pitch wheel: the stamp of the
    // sample position at which a later value of it was last seen. Stamps only grow, so nothing needs
    // clearing between positions or blocks.
    static constexpr int valueSlotsPerChannel = 129;
    std::array<juce::int64, 16 * valueSlotsPerChannel> laterValueSeen {};
    juce::int64 stamp = 0;

    std::vector<Event> events;
};

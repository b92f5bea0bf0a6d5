/*
 * Orders one block's incoming MIDI for the player. Events are sorted by sample position, then by
 * rank, then by arrival. Only sounding note-ons get a rank above 0, so every other message at the
 * same position comes first. Note-ons are then ordered by their key role in the key map and then
 * by pitch. Finally, a controller or pitch-wheel value is dropped when a later value for the same
 * slot arrives at the same position. The returned vector is a member that is refilled on each
 * call.
 */
#include "BlockEventOrder.h"

#include <algorithm>

namespace
{
bool isSoundingNoteOn (const juce::MidiMessageMetadata& metadata)
{
    // A note-on with velocity 0 acts as a note-off and keeps rank 0.
    return metadata.numBytes >= 3 && (metadata.data[0] & 0xf0) == 0x90 && metadata.data[2] > 0;
}

// The slot of a controller or pitch-wheel value, or -1 for every other message.
int valueSlot (const juce::MidiMessageMetadata& metadata, int slotsPerChannel)
{
    if (metadata.numBytes < 3)
        return -1;
    const int status = metadata.data[0] & 0xf0;
    const int channel = metadata.data[0] & 0x0f;
    if (status == 0xb0)
        return channel * slotsPerChannel + (metadata.data[1] & 0x7f);
    if (status == 0xe0)
        return channel * slotsPerChannel + slotsPerChannel - 1;
    return -1;
}
}  // namespace

int BlockEventOrder::notePriority (uint32_t flags)
{
    if (flags & MidiKeyMap::patternKey)
        return 1000;
    if (flags & MidiKeyMap::muteKey)
        return 2000;
    if (flags & MidiKeyMap::stopKey)
        return 3000;
    if (flags & MidiKeyMap::genreKey)
        return 4000;
    if (flags & MidiKeyMap::styleKey)
        return 5000;
    if (flags & MidiKeyMap::partKey)
        return 6000;
    return 7000;
}

const std::vector<BlockEventOrder::Event>& BlockEventOrder::order (const juce::MidiBuffer& midi, int numSamples, const MidiKeyMap& keyMap)
{
    events.clear();
    int arrival = 0;
    for (const auto metadata : midi)
    {
        // MidiBuffer keeps its events in sample order, so the first position at or past numSamples
        // ends the walk.
        if (metadata.samplePosition < 0 || metadata.samplePosition >= numSamples)
            break;
        int rank = 0;
        if (isSoundingNoteOn (metadata))
            rank = notePriority (keyMap.getFlags (metadata.data[1])) + metadata.data[1];
        events.push_back ({ metadata.samplePosition, rank, arrival++, false, metadata });
    }

    std::sort (events.begin(), events.end(), [] (const Event& a, const Event& b) {
        if (a.position != b.position)
            return a.position < b.position;
        return a.rank != b.rank ? a.rank < b.rank : a.arrival < b.arrival;
    });

    dropOverwrittenValues();
    return events;
}

// Walks backwards so that the last value of each controller or wheel at a position is met first;
// earlier values at the same position are marked and then removed.
void BlockEventOrder::dropOverwrittenValues()
{
    int currentPosition = -1;
    for (auto it = events.rbegin(); it != events.rend(); ++it)
    {
        if (it->position != currentPosition)
        {
            currentPosition = it->position;
            // A new stamp for each position replaces clearing laterValueSeen: an entry matches
            // only when it was set at this same position.
            ++stamp;
        }
        const int slot = valueSlot (it->metadata, valueSlotsPerChannel);
        if (slot < 0)
            continue;
        if (laterValueSeen[(size_t) slot] == stamp)
            it->overwritten = true;
        else
            laterValueSeen[(size_t) slot] = stamp;
    }
    events.erase (std::remove_if (events.begin(), events.end(), [] (const Event& e) { return e.overwritten; }), events.end());
}

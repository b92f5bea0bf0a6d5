#include "BlockEventOrder.h"

#include <algorithm>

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
        if (metadata.samplePosition < 0 || metadata.samplePosition >= numSamples)
            break;

        const auto* bytes = metadata.data;
        const int byte1 = metadata.numBytes > 1 ? bytes[1] : 0;
        const bool isSoundingNoteOn = metadata.numBytes >= 3 && (bytes[0] & 0xf0) == 0x90 && bytes[2] > 0;
        const int priority = isSoundingNoteOn ? notePriority (keyMap.getFlags (byte1)) : 0;
        events.push_back ({ metadata.samplePosition * positionScale + priority + byte1, arrival++, metadata });
    }

    std::sort (events.begin(), events.end(), [] (const Event& a, const Event& b) {
        return a.key != b.key ? a.key < b.key : a.arrival < b.arrival;
    });

    auto kept = events.begin();
    for (auto it = events.begin(); it != events.end(); ++it)
    {
        if (kept != events.begin() && (kept - 1)->key == it->key)
            *(kept - 1) = *it;
        else
            *kept++ = *it;
    }
    events.erase (kept, events.end());
    return events;
}

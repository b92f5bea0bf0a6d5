#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

// A change broadcaster that carries a payload. The sender fills the payload, then calls
// sendChangeMessage(); the listener reads it on the message thread.
class ParameterChangeBroadcaster : public juce::ChangeBroadcaster
{
public:
    explicit ParameterChangeBroadcaster (int type) : messageType (type) {}

    const int messageType;
    int firstInt = 0;
    int secondInt = 0;
    float floatValue = 0.0f;
    juce::String text;
    bool error = false;
    juce::StringArray messages;
};

// The numbered message channel between processor, editor and pattern page. Message thread only.
class ActionBroadcasterHandler
{
public:
    static constexpr int numSlots = 64;

    ActionBroadcasterHandler() : slots (numSlots) {}

    // Replaces whatever is in the slot by a fresh broadcaster whose message type is the index.
    ParameterChangeBroadcaster* addBroadcaster (int index)
    {
        jassert (index >= 0);
        if (index >= static_cast<int> (slots.size()))
            slots.resize (static_cast<size_t> (index) + 1);
        slots[static_cast<size_t> (index)] = std::make_unique<ParameterChangeBroadcaster> (index);
        return slots[static_cast<size_t> (index)].get();
    }

    // The broadcaster in a slot, or null.
    ParameterChangeBroadcaster* getBroadcaster (int index) const
    {
        if (index < 0 || index >= static_cast<int> (slots.size()))
            return nullptr;
        return slots[static_cast<size_t> (index)].get();
    }

    // The slot holding this broadcaster among the first 64, as a typed pointer, or null.
    ParameterChangeBroadcaster* find (const juce::ChangeBroadcaster* source) const
    {
        for (int i = 0; i < numSlots && i < static_cast<int> (slots.size()); ++i)
            if (slots[static_cast<size_t> (i)].get() == source)
                return slots[static_cast<size_t> (i)].get();
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<ParameterChangeBroadcaster>> slots;
};

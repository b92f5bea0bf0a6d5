#pragma once

#include <juce_events/juce_events.h>

#include <deque>
#include <memory>
#include <vector>

// The numbers of the broadcasters that carry messages between processor, editor and pattern page.
namespace Broadcast
{
enum : int
{
    stepLearnProgress = 2,
    recordingConverted = 3,
    transportStarted = 4,
    transportStopped = 5,
    patternPlaybackChanged = 6,
    patternKeysChanged = 7,
    keyboardNoteOn = 17,
    keyboardNoteOff = 18,
    keyboardAllNotesOff = 19,
    errorReport = 20,
    instrumentPageRebuilt = 21,
    selectVariation = 22,
    selectPatch = 23,
    selectInstrument = 24
};
}  // namespace Broadcast

// What one message carries. The sender fills it before sending; the listener reads it.
struct BroadcastPayload
{
    int firstInt = 0;
    int secondInt = 0;
    float floatValue = 0.0f;
    juce::String text;
    bool error = false;
    juce::StringArray messages;
};

// A change broadcaster that carries a payload. The sender fills the payload, then calls
// sendChangeMessage(); the listener reads it on the message thread.
//
// JUCE's change messages coalesce: two sends before the message thread runs would reach the listener
// once, with the second payload only. So every send queues a copy of the payload, and the message
// thread delivers the copies one by one, each with its own synchronous listener call.
class ParameterChangeBroadcaster : public juce::ChangeBroadcaster, public BroadcastPayload, private juce::AsyncUpdater
{
public:
    explicit ParameterChangeBroadcaster (int type) : messageType (type) {}
    ~ParameterChangeBroadcaster() override { cancelPendingUpdate(); }

    // Any thread. Queues the payload as it is now; the listeners get it later on the message thread.
    // Hides juce::ChangeBroadcaster::sendChangeMessage so that no caller can send the coalescing kind.
    void sendChangeMessage()
    {
        {
            const juce::ScopedLock lock (queueLock);
            queue.push_back (static_cast<const BroadcastPayload&> (*this));
        }
        triggerAsyncUpdate();
    }

    // Message thread. Delivers every queued payload now (tests and shutdown use it).
    void deliverPending() { handleUpdateNowIfNeeded(); }

    const int messageType;

private:
    void handleAsyncUpdate() override
    {
        for (;;)
        {
            {
                const juce::ScopedLock lock (queueLock);
                if (queue.empty())
                    return;
                static_cast<BroadcastPayload&> (*this) = std::move (queue.front());
                queue.pop_front();
            }
            sendSynchronousChangeMessage();
        }
    }

    juce::CriticalSection queueLock;
    std::deque<BroadcastPayload> queue;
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

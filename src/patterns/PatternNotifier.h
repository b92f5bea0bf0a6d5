#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>

// Carries the player's notifications from the audio thread to the message thread. The audio thread
// only sets bits of an atomic word; a message-thread timer (or a direct call) takes the word and
// hands it to a delivery function that sends the change messages. Broadcasting from the audio thread
// itself would allocate and lock in the message queue.
class PatternNotifier : private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 10;

    // Message thread. deliver receives the bits taken; it runs on the message thread.
    explicit PatternNotifier (std::function<void (uint32_t)> deliver) : delivery (std::move (deliver)) {}
    ~PatternNotifier() override { stopTimer(); }

    // Message thread. Starts polling; without a message manager nothing is polled and the owner
    // delivers by calling poll().
    void start()
    {
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            startTimer (pollIntervalMs);
    }

    // Audio thread (any thread). Marks notification index (0..31) as pending.
    void raise (int index) { pending.fetch_or (1u << index, std::memory_order_acq_rel); }

    // Any thread. The pending bits, cleared.
    uint32_t take() { return pending.exchange (0, std::memory_order_acq_rel); }

    // Any thread. The pending bits, left pending.
    uint32_t peek() const { return pending.load (std::memory_order_acquire); }

    // Message thread. Delivers whatever is pending now.
    void poll() { delivery (take()); }

private:
    void timerCallback() override
    {
        if (peek() != 0)
            poll();
    }

    std::function<void (uint32_t)> delivery;
    std::atomic<uint32_t> pending { 0 };
};

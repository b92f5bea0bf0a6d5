#pragma once

#include <atomic>
#include <cstdint>

// Carries the player's notifications from the audio thread to the message thread. The audio thread
// only sets bits of an atomic word; the message thread takes the word (the processor's housekeeping
// timer, or a direct call) and sends the change messages. Broadcasting from the audio thread itself
// would allocate and lock in the message queue.
class PatternNotifier
{
public:
    // Audio thread (any thread). Marks notification index (0..31) as pending.
    void raise (int index) { pending.fetch_or (1u << index, std::memory_order_acq_rel); }

    // Any thread. The pending bits, cleared.
    uint32_t take() { return pending.exchange (0, std::memory_order_acq_rel); }

    // Any thread. The pending bits, left pending.
    uint32_t peek() const { return pending.load (std::memory_order_acquire); }

private:
    std::atomic<uint32_t> pending { 0 };
};

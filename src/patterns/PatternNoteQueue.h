#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// A first-in first-out queue of MIDI messages with storage fixed beforehand, so that the audio
// thread pushes and pops without allocating (short messages live inside juce::MidiMessage).
class PatternNoteQueue
{
public:
    // Message thread (while the audio thread is kept out). Grows the storage to hold at least
    // capacity messages, keeping the queued ones.
    void reserve (int newCapacity)
    {
        if (newCapacity <= capacity())
            return;
        std::vector<juce::MidiMessage> grown ((size_t) newCapacity);
        for (int i = 0; i < count; ++i)
            grown[(size_t) i] = (*this)[i];
        slots.swap (grown);
        head = 0;
    }

    // Audio thread. False, queuing nothing, when the queue is full.
    bool push (const juce::MidiMessage& message)
    {
        if (count >= capacity())
            return false;
        slots[(size_t) ((head + count) % capacity())] = message;
        ++count;
        return true;
    }

    const juce::MidiMessage& front() const { return slots[(size_t) head]; }

    void popFront()
    {
        if (count == 0)
            return;
        head = (head + 1) % capacity();
        --count;
    }

    // The i-th queued message from the front.
    const juce::MidiMessage& operator[] (int index) const { return slots[(size_t) ((head + index) % capacity())]; }

    void clear()
    {
        head = 0;
        count = 0;
    }

    bool empty() const { return count == 0; }
    int size() const { return count; }
    int capacity() const { return (int) slots.size(); }
    int freeSpace() const { return capacity() - count; }

private:
    std::vector<juce::MidiMessage> slots;
    int head = 0;
    int count = 0;
};

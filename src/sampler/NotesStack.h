#pragma once

#include <array>
#include <cstddef>

// The keys held down, in the order pressed, each key at most once, with the velocity as received.
// Fixed capacity (one entry per MIDI key), so adding and removing never allocates. Audio thread.
class NotesStack
{
public:
    struct Entry
    {
        int note = 0;
        float velocity = 0.0f;
    };

    static constexpr int capacity = 128;

    // Appends the key unless it is already held or the stack is full. Returns whether it was added.
    bool add (int note, float velocity);

    // Removes the first entry of the key. Returns whether the key was found; wasNewest tells
    // whether it was the most recently added entry.
    bool remove (int note, bool& wasNewest);

    bool contains (int note) const;
    bool isEmpty() const { return count == 0; }
    int size() const { return count; }
    void clear() { count = 0; }

    // The most recently added entry; only valid when the stack is not empty.
    const Entry& newest() const { return entries[(size_t) (count - 1)]; }
    const Entry& operator[] (int index) const { return entries[(size_t) index]; }

private:
    int indexOf (int note) const;

    std::array<Entry, capacity> entries {};
    int count = 0;
};

#pragma once

#include "PatternNote.h"

#include <algorithm>
#include <vector>

// Pattern notes waiting to start, or waiting to end, the earliest first whatever order they were
// queued in: a binary heap on storage fixed beforehand, so that the audio thread pushes and pops
// without allocating. Notes due at the same time leave in the order they were queued.
class PatternNoteQueue
{
public:
    // Which of a note's times the queue orders by.
    enum class Due
    {
        atStart,
        atEnd
    };

    explicit PatternNoteQueue (Due dueAt) : due (dueAt) {}

    // Message thread (while the audio thread is kept out). Grows the storage to hold at least
    // capacity notes, keeping the queued ones.
    void reserve (int newCapacity)
    {
        if (newCapacity <= capacity())
            return;
        std::vector<PatternNote> grown ((size_t) newCapacity);
        std::copy (slots.begin(), slots.begin() + count, grown.begin());
        slots.swap (grown);
    }

    // Audio thread. False, queuing nothing, when the queue is full.
    bool push (const PatternNote& note)
    {
        if (count >= capacity())
            return false;
        slots[(size_t) count++] = note;
        std::push_heap (slots.begin(), slots.begin() + count, leavesLater());
        return true;
    }

    // The note due first, and its time (start or end, as the queue orders); only when not empty.
    const PatternNote& front() const { return slots.front(); }
    double frontTime() const { return timeOf (slots.front(), due); }

    void popFront()
    {
        if (count == 0)
            return;
        std::pop_heap (slots.begin(), slots.begin() + count, leavesLater());
        --count;
    }

    // The i-th queued note, in no particular order.
    const PatternNote& operator[] (int index) const { return slots[(size_t) index]; }

    void clear() { count = 0; }
    bool empty() const { return count == 0; }
    int size() const { return count; }
    int capacity() const { return (int) slots.size(); }
    int freeSpace() const { return capacity() - count; }

private:
    // The heap's ordering: true when a leaves after b.
    struct LeavesLater
    {
        Due due;
        bool operator() (const PatternNote& a, const PatternNote& b) const
        {
            const double ta = timeOf (a, due), tb = timeOf (b, due);
            return ta > tb || (ta == tb && a.order > b.order);
        }
    };

    static double timeOf (const PatternNote& note, Due due) { return due == Due::atStart ? note.onPpq : note.offPpq; }
    LeavesLater leavesLater() const { return { due }; }

    const Due due;
    std::vector<PatternNote> slots;
    int count = 0;
};

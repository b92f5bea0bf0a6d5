/*
 * Keeps held keys in press order in a fixed array; add and remove find a key by indexOf's linear
 * scan over the first count entries.
 */
#include "NotesStack.h"

bool NotesStack::add (int note, float velocity)
{
    if (count >= capacity || contains (note))
        return false;
    entries[(size_t) count++] = { note, velocity };
    return true;
}

bool NotesStack::remove (int note, bool& wasNewest)
{
    wasNewest = false;
    const int index = indexOf (note);
    if (index < 0)
        return false;

    wasNewest = index == count - 1;
    // Shifting down keeps press order, which newest() relies on.
    for (int i = index; i < count - 1; ++i)
        entries[(size_t) i] = entries[(size_t) i + 1];
    --count;
    return true;
}

bool NotesStack::contains (int note) const
{
    return indexOf (note) >= 0;
}

int NotesStack::indexOf (int note) const
{
    for (int i = 0; i < count; ++i)
        if (entries[(size_t) i].note == note)
            return i;
    return -1;
}

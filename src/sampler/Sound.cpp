/*
 * Tells the synthesiser which notes a sound answers; without a definition, none.
 */
#include "Sound.h"

#include "definitions/SoundDefinition.h"

bool Sound::appliesToNote (int midiNoteNumber)
{
    return definition != nullptr && definition->noteRangeFrom <= midiNoteNumber && midiNoteNumber <= definition->noteRangeTo;
}

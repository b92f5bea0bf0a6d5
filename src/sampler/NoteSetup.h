#pragma once

class Sound;
struct KeyGroupDefinition;

// What the sampler decides about a note before a voice starts it: the key, the sound, the key-group
// settings and the overrides of legato and retrigger transitions. A voice carries its own copy; the
// semitone retrigger copies it out and back in to restart a note elsewhere.
struct NoteSetup
{
    bool noteActive = false;
    int keyNote = -1;       // the key after the play-range shift
    int soundLayer = -1;    // the sound's patch layer
    float velocity = 0.0f;  // after the velocity curve
    Sound* sound = nullptr;
    const KeyGroupDefinition* monoKeyGroup = nullptr;
    float keyGroupGain = 1.0f;  // product of the gains of the key groups holding the key
    float keyGroupPan = 0.0f;   // sum of their pans
    int keyGroupTuneSt = 0;     // sum of their rounded semitone tunings
    float keyGroupTune = 0.0f;  // sum of their fine tunings, semitones
    float bevelGain = 1.0f;     // product of their bevel factors
    int outputBus = 0;
    int playNote = -1;  // the key the pitch is computed from
    float pressure = 0.0f;
    float offsetOverride = -1.0f;   // seconds; -1 = use "offsetT"
    float releaseOverride = -1.0f;  // seconds; -1 = use "releaseT"
    float attackOverride = -1.0f;   // seconds; -1 = use "attackT"

    // Back to the values before a note is set up: no key, no sound, neutral key-group settings.
    void resetNoteSetup() { *this = NoteSetup(); }
};

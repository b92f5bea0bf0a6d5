#pragma once

#include "common/ErrorInfo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The demo song: sixteen seconds at 120 beats per minute in 4/4 for the "Keys" patch of the melodic
// demo instrument. It plays the velocity layers and a crossfade, round robin on a repeated note, a
// chord, a note held far beyond its sample's length, both sound-set keyswitches, and a lead line first
// with the legato switch held and then without.
class DemoSong
{
public:
    static constexpr double beatsPerMinute = 120.0;
    static constexpr int ticksPerQuarterNote = 960;
    static constexpr int channel = 1;

    struct Note
    {
        double startQuarter;  // from the start of the song
        double lengthQuarters;
        int key;
        int velocity;  // MIDI velocity 1..127
    };

    // Any thread. Every note of the song, keyswitches included, ordered by start.
    static std::vector<Note> notes();

    // Any thread. Seconds from the start of the song at a position in quarter notes.
    static double secondsAt (double quarter) { return quarter * 60.0 / beatsPerMinute; }

    // Any thread. The song as a type 1 MIDI file: tempo, time signature and track name, then the notes.
    static juce::MidiFile midiFile();

    // Any thread. Writes the MIDI file; false after a message when it could not be written.
    static bool write (const juce::File& file, ErrorInfo& errors);
};

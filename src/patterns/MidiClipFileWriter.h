#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Writes a clip as a standard MIDI file of type 0: one track, the sequence's events and an
// end-of-track event, no tempo or time signature, so the receiving host lays it out at its own
// tempo. Message thread.
class MidiClipFileWriter
{
public:
    static constexpr int ticksPerQuarterNote = 240;
    static constexpr int streamBufferBytes = 32768;
    static constexpr const char* dragFileName = "QuorvaneDnD.mid";

    // Message thread. Replaces file with the clip; false when it could not be written completely
    // (a partial file is removed).
    static bool write (const juce::MidiMessageSequence& sequence, const juce::File& file);

    // Message thread. The file handed to the host on a drag: "QuorvaneDnD.mid" in the home folder.
    static juce::File dragFile();
};

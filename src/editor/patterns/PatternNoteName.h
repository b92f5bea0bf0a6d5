#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The name the pattern pages show for a key: sharps, and middle C (60) is "C3". Values outside the
// MIDI range show nothing.
inline juce::String patternNoteName (int note)
{
    if (note < 0 || note > 127)
        return {};
    return juce::MidiMessage::getMidiNoteName (note, true, true, 3);
}

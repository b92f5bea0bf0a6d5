#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Reads a standard MIDI file as the command-line renderer plays it: every channel message of every
// track in one list ordered by time, timestamps in seconds (the file's tempo map applied). Meta events
// and system exclusive messages are left out. Any thread.
namespace MidiFileInput
{
// Files larger than this are refused rather than read into memory.
constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;

// Files with events later than this are refused: a damaged delta time or tempo would otherwise
// have the renderer write hours of silence.
constexpr double maxSeconds = 4 * 60 * 60;

// Reads the bytes of a MIDI file. False with a message in error, and nothing added to sequence, when
// they are not a MIDI file or its times cannot be placed.
bool read (const void* data, size_t size, juce::MidiMessageSequence& sequence, juce::String& error);

// Reads a MIDI file from disk. False with a message in error when it is missing, too large or not a
// MIDI file.
bool read (const juce::File& file, juce::MidiMessageSequence& sequence, juce::String& error);
}

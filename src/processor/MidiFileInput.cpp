#include "MidiFileInput.h"

bool MidiFileInput::read (const void* data, size_t size, juce::MidiMessageSequence& sequence, juce::String& error)
{
    juce::MemoryInputStream stream (data, size, false);
    juce::MidiFile midi;
    if (! midi.readFrom (stream, true))
    {
        error = "not a standard MIDI file";
        return false;
    }
    midi.convertTimestampTicksToSeconds();
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (auto* event : *midi.getTrack (t))
            if (! event->message.isMetaEvent() && ! event->message.isSysEx())
                sequence.addEvent (event->message);
    sequence.sort();
    return true;
}

bool MidiFileInput::read (const juce::File& file, juce::MidiMessageSequence& sequence, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "cannot open MIDI file " + file.getFullPathName();
        return false;
    }
    if (file.getSize() > maxFileBytes)
    {
        error = "MIDI file is larger than 64 MB: " + file.getFullPathName();
        return false;
    }
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || ! read (bytes.getData(), bytes.getSize(), sequence, error))
    {
        error = "not a standard MIDI file: " + file.getFullPathName();
        return false;
    }
    return true;
}

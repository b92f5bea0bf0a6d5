/*
 * Deletes any old file, writes the sequence as a one-track MIDI file through a buffered stream,
 * and removes the file again when writing or flushing failed.
 */
#include "MidiClipFileWriter.h"

bool MidiClipFileWriter::write (const juce::MidiMessageSequence& sequence, const juce::File& file)
{
    if (file.exists() && ! file.deleteFile())
        return false;

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerQuarterNote);
    midiFile.addTrack (sequence);

    // The braces close the stream before the failed file is deleted below.
    bool written = false;
    {
        juce::FileOutputStream stream (file, streamBufferBytes);
        if (! stream.openedOk())
            return false;
        written = midiFile.writeTo (stream, 0);
        stream.flush();
        written = written && stream.getStatus().wasOk();
    }
    if (! written)
        file.deleteFile();
    return written;
}

juce::File MidiClipFileWriter::dragFile()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (dragFileName);
}

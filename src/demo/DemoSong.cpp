#include "DemoSong.h"

#include "DemoKeys.h"

#include <algorithm>

std::vector<DemoSong::Note> DemoSong::notes()
{
    constexpr int low = DemoKeys::lowRootKey;
    std::vector<Note> song {
        // Bar 1: C3 in the soft, middle and loud layers, then the loud layer again (its other round robin).
        { 0.0, 0.9, low, 30 },
        { 1.0, 0.9, low, 80 },
        { 2.0, 0.9, low, 120 },
        { 3.0, 0.9, low, 120 },
        // Bar 2: a C major chord at a velocity between the soft and middle layers (crossfade), then G3.
        { 4.0, 1.9, low, 60 },
        { 4.0, 1.9, low + 4, 60 },
        { 4.0, 1.9, low + 7, 60 },
        { 6.0, 1.9, low + 7, 100 },
        // Bars 3 and 4: C4 held for six quarters (three seconds) on a one-second sample: the loop sustains it.
        { 8.0, 6.0, 60, 100 },
        // Bar 5: Reed keyswitch (permanent), an arpeggio in the Reed sound set, back to Glass.
        { 15.5, 0.25, DemoKeys::reedKeyswitch, 100 },
        { 16.0, 0.9, low, 100 },
        { 17.0, 0.9, low + 4, 100 },
        { 18.0, 0.9, low + 7, 100 },
        { 19.5, 0.25, DemoKeys::glassKeyswitch, 100 },
        // Bar 6: the legato switch held while the mono lead group plays overlapping notes.
        { 19.875, 4.0, DemoKeys::legatoKeyswitch, 100 },
        { 20.0, 1.1, 72, 90 },
        { 21.0, 1.1, 74, 90 },
        { 22.0, 1.1, 76, 90 },
        { 23.0, 0.9, 77, 90 },
        // Bars 7 and 8: the same lead group without legato; the last note is held for four quarters.
        { 24.0, 1.1, 79, 90 },
        { 25.0, 1.1, 77, 90 },
        { 26.0, 1.1, 76, 90 },
        { 27.0, 0.9, 74, 90 },
        { 28.0, 4.0, 72, 110 },
    };
    std::stable_sort (song.begin(), song.end(), [] (const Note& a, const Note& b) { return a.startQuarter < b.startQuarter; });
    return song;
}

juce::MidiFile DemoSong::midiFile()
{
    juce::MidiMessageSequence track;
    auto trackName = juce::MidiMessage::textMetaEvent (3, "Demo Keys song");
    track.addEvent (trackName, 0.0);
    track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) (60000000.0 / beatsPerMinute)), 0.0);
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);

    double end = 0.0;
    for (auto& note : notes())
    {
        const double on = note.startQuarter * ticksPerQuarterNote;
        const double off = (note.startQuarter + note.lengthQuarters) * ticksPerQuarterNote;
        track.addEvent (juce::MidiMessage::noteOn (channel, note.key, (juce::uint8) note.velocity), on);
        track.addEvent (juce::MidiMessage::noteOff (channel, note.key), off);
        end = juce::jmax (end, off);
    }
    track.addEvent (juce::MidiMessage::endOfTrack(), end);
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (track);
    return file;
}

bool DemoSong::write (const juce::File& file, ErrorInfo& errors)
{
    juce::MemoryOutputStream bytes;
    if (midiFile().writeTo (bytes, 1) && file.replaceWithData (bytes.getData(), bytes.getDataSize()))
        return true;
    errors.addUncoded ("Could not write " + file.getFullPathName());
    return false;
}

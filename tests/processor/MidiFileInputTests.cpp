#include "demo/DemoInstruments.h"
#include "processor/MidiFileInput.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using quorvane::test::TemporaryFolder;

namespace
{
using Bytes = std::vector<juce::uint8>;

void appendBigEndian (Bytes& bytes, juce::uint32 value, int numBytes)
{
    for (int i = numBytes - 1; i >= 0; --i)
        bytes.push_back ((juce::uint8) (value >> (8 * i)));
}

void appendVariableLength (Bytes& bytes, juce::uint32 value)
{
    Bytes reversed { (juce::uint8) (value & 0x7f) };
    while ((value >>= 7) != 0)
        reversed.push_back ((juce::uint8) ((value & 0x7f) | 0x80));
    bytes.insert (bytes.end(), reversed.rbegin(), reversed.rend());
}

// A standard MIDI file from raw track chunks, so that damaged headers and huge tracks can be written.
Bytes midiFileOf (int timeFormat, const std::vector<Bytes>& tracks, int type = 1)
{
    Bytes file { 'M', 'T', 'h', 'd' };
    appendBigEndian (file, 6, 4);
    appendBigEndian (file, (juce::uint32) type, 2);
    appendBigEndian (file, (juce::uint32) tracks.size(), 2);
    appendBigEndian (file, (juce::uint32) timeFormat & 0xffff, 2);
    for (auto& track : tracks)
    {
        file.insert (file.end(), { 'M', 'T', 'r', 'k' });
        appendBigEndian (file, (juce::uint32) track.size() + 4, 4);
        file.insert (file.end(), track.begin(), track.end());
        file.insert (file.end(), { 0x00, 0xff, 0x2f, 0x00 });
    }
    return file;
}

void appendTempo (Bytes& track, juce::uint32 delta, juce::uint32 microsecondsPerQuarter)
{
    appendVariableLength (track, delta);
    track.insert (track.end(), { 0xff, 0x51, 0x03 });
    appendBigEndian (track, microsecondsPerQuarter, 3);
}

void appendChannelMessage (Bytes& track, juce::uint32 delta, std::initializer_list<juce::uint8> message)
{
    appendVariableLength (track, delta);
    track.insert (track.end(), message);
}

Bytes bytesOf (const juce::MidiFile& midi, int type)
{
    juce::MemoryOutputStream stream;
    midi.writeTo (stream, type);
    auto* data = static_cast<const juce::uint8*> (stream.getData());
    return { data, data + stream.getDataSize() };
}

// How quorvane-render read MIDI files before it had a reader of its own: JUCE's reader with matched
// note-offs and JUCE's tick conversion (both of which take quadratic time on some files).
juce::MidiMessageSequence readWithJuceMidiFile (const Bytes& bytes)
{
    juce::MemoryInputStream stream (bytes.data(), bytes.size(), false);
    juce::MidiFile midi;
    EXPECT_TRUE (midi.readFrom (stream, true));
    midi.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence sequence;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (auto* event : *midi.getTrack (t))
            if (! event->message.isMetaEvent() && ! event->message.isSysEx())
                sequence.addEvent (event->message);
    sequence.sort();
    return sequence;
}

juce::MidiMessageSequence readOrFail (const Bytes& bytes)
{
    juce::MidiMessageSequence sequence;
    juce::String error;
    EXPECT_TRUE (MidiFileInput::read (bytes.data(), bytes.size(), sequence, error)) << error;
    return sequence;
}

// A type-1 file with what makes the reading hard: tempo changes and time signatures between and at
// note times, events of two tracks at the same tick, a key struck again before its note-off, a note-off
// written as a note-on of velocity 0, a controller numbered like a sounding note.
juce::MidiFile awkwardTypeOneFile()
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (96);
    juce::MidiMessageSequence tempo;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (600000), 0);
    tempo.addEvent (juce::MidiMessage::timeSignatureMetaEvent (7, 8), 50);
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (333333), 96);
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (450000), 96);
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (1234567), 301);
    tempo.addEvent (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 377);
    midi.addTrack (tempo);

    juce::MidiMessageSequence keys;
    keys.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    keys.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 96);  // struck again, no note-off
    keys.addEvent (juce::MidiMessage::controllerEvent (1, 60, 5), 120);
    keys.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 200);  // velocity 0: a note-off
    keys.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 80), 301);
    keys.addEvent (juce::MidiMessage::pitchWheel (1, 10000), 333);
    keys.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 70), 377);
    keys.addEvent (juce::MidiMessage::noteOff (1, 64), 500);
    midi.addTrack (keys);

    juce::MidiMessageSequence drums;
    for (int tick : { 0, 96, 96, 192, 301, 302 })
        drums.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 120), tick);
    midi.addTrack (drums);
    return midi;
}
}  // namespace

// The reader gives exactly the events and times that JUCE's own reading gave, on files with tempo
// maps, several tracks, unmatched notes and SMPTE time.
TEST (MidiFileInput, readsTheSameEventsAndTimesAsJuceMidiFile)
{
    TemporaryFolder folder;
    ErrorInfo errors;
    ASSERT_TRUE (DemoInstruments::writeDemoSong (folder.child ("song.mid"), errors));
    juce::MemoryBlock song;
    ASSERT_TRUE (folder.child ("song.mid").loadFileAsData (song));

    // 25 frames per second of 40 ticks, written into the header by hand (JUCE's setter shifts a
    // negative number).
    auto smpte = bytesOf (awkwardTypeOneFile(), 1);
    smpte[12] = (juce::uint8) -25;
    smpte[13] = 40;
    juce::MidiFile typeZero;
    typeZero.setTicksPerQuarterNote (480);
    typeZero.addTrack (*awkwardTypeOneFile().getTrack (1));

    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        { "demo song", Bytes (static_cast<const juce::uint8*> (song.getData()), static_cast<const juce::uint8*> (song.getData()) + song.getSize()) },
        { "type 1", bytesOf (awkwardTypeOneFile(), 1) },
        { "type 0", bytesOf (typeZero, 0) },
        { "SMPTE", smpte },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto expected = readWithJuceMidiFile (c.bytes);
        auto read = readOrFail (c.bytes);
        ASSERT_EQ (read.getNumEvents(), expected.getNumEvents());
        ASSERT_GT (read.getNumEvents(), 4);
        for (int i = 0; i < read.getNumEvents(); ++i)
        {
            const auto& got = read.getEventPointer (i)->message;
            const auto& want = expected.getEventPointer (i)->message;
            EXPECT_EQ (got.getDescription(), want.getDescription()) << i;
            EXPECT_EQ (got.getTimeStamp(), want.getTimeStamp()) << i;  // bit for bit: renders must not move
        }
    }
}

// Files whose times cannot be placed are refused with a message, and nothing is added.
TEST (MidiFileInput, refusesFilesWhoseTimesCannotBePlaced)
{
    Bytes note;
    appendChannelMessage (note, 10, { 0x90, 60, 100 });
    Bytes farAway;  // one tick lasts 16.7 s, and the note comes 268 million ticks in
    appendTempo (farAway, 0, 0xffffff);
    appendChannelMessage (farAway, 0x0fffffff, { 0x90, 60, 100 });

    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    const Case cases[] = {
        { "not MIDI", { 'R', 'I', 'F', 'F', 1, 2, 3 }, "not a standard MIDI file" },
        { "zero ticks per quarter note", midiFileOf (0, { note }), "without a time division" },
        { "zero ticks per SMPTE frame", midiFileOf (0xe700, { note }), "without a time division" },
        { "events beyond four hours", midiFileOf (1, { farAway }), "later than 4 hours" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MidiMessageSequence sequence;
        juce::String error;
        EXPECT_FALSE (MidiFileInput::read (c.bytes.data(), c.bytes.size(), sequence, error));
        EXPECT_TRUE (error.contains (c.message)) << error;
        EXPECT_EQ (sequence.getNumEvents(), 0);
    }

    TemporaryFolder folder;
    auto file = folder.child ("far.mid");
    auto bytes = midiFileOf (1, { farAway });
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    juce::MidiMessageSequence sequence;
    juce::String error;
    EXPECT_FALSE (MidiFileInput::read (file, sequence, error));
    EXPECT_TRUE (error.contains ("later than 4 hours") && error.contains (file.getFullPathName())) << error;
}

// A track of 100,000 tempo changes and one of 100,000 strikes of a key without note-offs: JUCE's
// reading walks the tempo map for every event and searches for note-offs from every note-on, minutes of
// work on files of a few hundred kilobytes.
TEST (MidiFileInput, readsLongTempoMapsAndUnfinishedNotesInOnePass)
{
    constexpr int count = 100000;
    constexpr int ticksPerQuarter = 480;

    Bytes tempoTrack;
    double expectedSeconds = 0.5 / ticksPerQuarter;  // the first tick at the default 120 beats per minute
    for (int i = 0; i < count; ++i)
    {
        const juce::uint32 microseconds = i % 2 == 0 ? 500000 : 250000;
        appendTempo (tempoTrack, 1, microseconds);
        expectedSeconds += microseconds / 1.0e6 / ticksPerQuarter;
    }
    appendChannelMessage (tempoTrack, 1, { 0x90, 60, 100 });  // one tick after the last change
    auto tempoRead = readOrFail (midiFileOf (ticksPerQuarter, { tempoTrack }, 0));
    ASSERT_EQ (tempoRead.getNumEvents(), 1);
    EXPECT_NEAR (tempoRead.getEventTime (0), expectedSeconds, 1e-6);

    Bytes strikes;
    for (int i = 0; i < count; ++i)
        appendChannelMessage (strikes, 1, { 0x91, 40, 100 });
    auto strikesRead = readOrFail (midiFileOf (ticksPerQuarter, { strikes }, 0));
    ASSERT_EQ (strikesRead.getNumEvents(), 2 * count - 1);
    for (int i = 1; i < strikesRead.getNumEvents(); i += 2)
    {
        const auto& off = strikesRead.getEventPointer (i)->message;
        const auto& on = strikesRead.getEventPointer (i + 1)->message;
        ASSERT_TRUE (off.isNoteOff() && off.getNoteNumber() == 40 && off.getChannel() == 2) << i;
        ASSERT_TRUE (on.isNoteOn()) << i;
        ASSERT_EQ (off.getTimeStamp(), on.getTimeStamp()) << i;
    }
}

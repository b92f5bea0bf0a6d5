#include "MidiFileInput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
// Ticks per quarter note, or SMPTE frames per second with ticks per frame: a zero count would divide
// every time by zero.
bool hasTimeDivision (int timeFormat)
{
    if (timeFormat < 0)
        return (timeFormat & 0xff) != 0;
    return timeFormat != 0;
}

// Sorted through pointers: juce::MidiMessage's move assignment leaks the heap data of the message it
// overwrites, so the messages themselves are never moved around.
void sortByTime (std::vector<const juce::MidiMessage*>& messages)
{
    std::stable_sort (messages.begin(), messages.end(),
                      [] (const auto* a, const auto* b) { return a->getTimeStamp() < b->getTimeStamp(); });
}

// The events of one track, with a note-off put before every note-on whose key still sounds from an
// earlier note-on, as juce::MidiFile does when asked to match note-offs. Its way of doing it searches
// forward from every note-on and takes quadratic time on a track of unfinished notes; one pass that
// remembers which keys sound gives the same list.
void addWithMatchingNoteOffs (const juce::MidiMessageSequence& track, std::vector<juce::MidiMessage>& events)
{
    std::array<bool, 16 * 256> sounding {};
    for (auto* holder : track)
    {
        const auto& message = holder->message;
        if (message.isNoteOnOrOff())
        {
            auto& key = sounding[(size_t) ((message.getChannel() - 1) * 256 + message.getNoteNumber())];
            if (message.isNoteOn() && key)
            {
                auto noteOff = juce::MidiMessage::noteOff (message.getChannel(), message.getNoteNumber());
                noteOff.setTimeStamp (message.getTimeStamp());
                events.push_back (noteOff);
            }
            key = message.isNoteOn();
        }
        events.push_back (message);
    }
}

// Tick times to seconds through the file's tempo map, with the arithmetic of
// juce::MidiFile::convertTimestampTicksToSeconds and so with the same results. That one walks the tempo
// map from its start for every event, in time proportional to events times tempo changes; here the walk
// is made once and every time looks up the point of the walk it starts from.
class TickTime
{
public:
    TickTime (int fileTimeFormat, const std::vector<juce::MidiMessage>& events)
        : timeFormat (fileTimeFormat), tickLength (timeFormat > 0 ? 1.0 / timeFormat : 0.0)
    {
        if (timeFormat < 0)
            return;

        // Tempo and time signature events mark where the walk adds up the time so far.
        std::vector<const juce::MidiMessage*> changes;
        for (const auto& message : events)
            if (message.isTempoMetaEvent() || message.isTimeSignatureMetaEvent())
                changes.push_back (&message);
        sortByTime (changes);

        auto point = start();
        for (size_t i = 0; i < changes.size();)
        {
            const auto ticks = changes[i]->getTimeStamp();
            point.seconds += (ticks - point.ticks) * point.secondsPerTick;
            point.ticks = ticks;
            for (; i < changes.size() && changes[i]->getTimeStamp() == ticks; ++i)
                if (changes[i]->isTempoMetaEvent() && changes[i]->getMetaEventLength() >= 3)
                    point.secondsPerTick = tickLength * changes[i]->getTempoSecondsPerQuarterNote();
            walk.push_back (point);
        }
    }

    double toSeconds (double ticks) const
    {
        if (timeFormat < 0)
            return ticks / (-(timeFormat >> 8) * (timeFormat & 0xff));

        // The tempo changes strictly before the time apply.
        auto after = std::lower_bound (walk.begin(), walk.end(), ticks, [] (const Point& p, double t) { return p.ticks < t; });
        const auto point = after == walk.begin() ? start() : *(after - 1);
        return point.seconds + (ticks - point.ticks) * point.secondsPerTick;
    }

private:
    struct Point
    {
        double ticks;
        double seconds;
        double secondsPerTick;
    };

    Point start() const { return { 0.0, 0.0, 0.5 * tickLength }; }  // 120 beats per minute until a tempo says otherwise

    int timeFormat;
    double tickLength;
    std::vector<Point> walk;
};
}  // namespace

bool MidiFileInput::read (const void* data, size_t size, juce::MidiMessageSequence& sequence, juce::String& error)
{
    juce::MemoryInputStream stream (data, size, false);
    juce::MidiFile midi;
    if (! midi.readFrom (stream, false))
    {
        error = "not a standard MIDI file";
        return false;
    }
    if (! hasTimeDivision (midi.getTimeFormat()))
    {
        error = "MIDI file without a time division";
        return false;
    }

    // All tracks in one list, in track order: sorting it by time then orders events of the same time
    // by track, as adding them to a sequence one by one would, in n log n instead of quadratic time.
    std::vector<juce::MidiMessage> events;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        addWithMatchingNoteOffs (*midi.getTrack (t), events);

    const auto timeFormat = midi.getTimeFormat();
    midi.clear();

    const TickTime tickTime (timeFormat, events);
    std::vector<const juce::MidiMessage*> played;
    for (auto& message : events)
    {
        if (message.isMetaEvent() || message.isSysEx())
            continue;
        const auto seconds = tickTime.toSeconds (message.getTimeStamp());
        if (! std::isfinite (seconds) || seconds > maxSeconds)
        {
            error = "MIDI file with events later than " + juce::String (maxSeconds / 3600.0) + " hours";
            return false;
        }
        message.setTimeStamp (seconds);
        played.push_back (&message);
    }
    sortByTime (played);
    for (auto* message : played)
        sequence.addEvent (*message);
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
    if (! file.loadFileAsData (bytes))
    {
        error = "cannot read MIDI file " + file.getFullPathName();
        return false;
    }
    if (! read (bytes.getData(), bytes.getSize(), sequence, error))
    {
        error << ": " << file.getFullPathName();
        return false;
    }
    return true;
}

#pragma once

#include "common/ErrorInfo.h"

#include <juce_core/juce_core.h>

#include <vector>

// The pattern tree of an instrument that plays patterns: genres, styles, parts, variants, tracks and
// steps. Plain value types; each level owns its children in file order. Nodes are read and edited on
// the message thread; the player reads them on the audio thread, so structural edits (anything that
// adds, removes or moves nodes) go through PatternPlayData::ScopedTreeEdit while a player exists.

// One step of a step track.
struct PatternBeatDefinition
{
    bool learn = false;
    bool modified = false;
    int note = 0;           // 0 or below: silent step
    float velocity = 0.0f;  // 0..1
    double length = 0.0;    // in steps; 0 schedules no note-off

    // Any thread. Setters mark the step modified when the value changes.
    void setNote (int newNote);
    void setVelocity (float newVelocity);
    void setLength (double newLength);

    bool isSounding() const { return note > 0 && velocity > 0.0f; }

    // Any thread. Equal in every field, the flags included.
    bool operator== (const PatternBeatDefinition& other) const;
    bool operator!= (const PatternBeatDefinition& other) const { return ! (*this == other); }
};

// One note of a free MIDI variant.
struct PatternNoteEvent
{
    double ppq = 0.0;  // start in quarter notes from the start of the variant
    int note = 0;
    float velocity = 0.0f;
    double length = 0.0;  // in quarter notes

    bool operator== (const PatternNoteEvent& other) const;
    bool operator!= (const PatternNoteEvent& other) const { return ! (*this == other); }
};

struct PatternTrackDefinition
{
    int beats = 0;
    int bars = 0;
    bool modified = true;
    int id = -1;
    std::vector<PatternBeatDefinition> beatList;

    // Message thread. The number of steps a well-formed track holds (never negative).
    int expectedSteps() const;
    // Message thread. Replaces the steps by beats x bars empty steps.
    void reset();
    // Message thread. Pads the steps up to beats x bars; a longer list is left alone.
    void repair();
    // Message thread. Exchanges the two bars of a two-bar track.
    void swapBars();
    // Message thread. Gives the track newBeats steps per bar. Each step that holds anything moves to
    // the step of the new grid nearest its place in its bar (rounding down at the half, never past the
    // bar's last step) and keeps its duration (its length in steps is scaled); where several land on
    // one step a sounding one wins over a silent one, then the earlier. Every bar the track holds is
    // kept, so it holds at least newBeats x bars steps afterwards, as repair() would leave it.
    void changeStepsPerBar (int newBeats);
    // Any thread. Step i, or null when the track holds fewer steps.
    const PatternBeatDefinition* stepAt (int index) const;

    // Any thread. Equal in every field and step, the change flags included.
    bool operator== (const PatternTrackDefinition& other) const;
    bool operator!= (const PatternTrackDefinition& other) const { return ! (*this == other); }
};

struct PatternVariantDefinition
{
    int beats = 0;
    int bars = 1;
    double prob = 0.0;
    bool modified = true;
    juce::String name;
    std::vector<PatternTrackDefinition> tracks;
    bool midi = false;
    std::vector<PatternNoteEvent> events;
    int sigNum = 4;
    int sigDenum = 4;

    // Any thread. The quantise grid of a MIDI variant that names none: the quarter notes of a bar
    // of its metre, counted whole.
    static int defaultMidiBeats (int sigNum, int sigDenum) { return sigDenum > 0 ? sigNum * 4 / sigDenum : 0; }

    // Message thread. Fills the variant from a "Variant" element; messages go to errors.
    void read (const juce::XmlElement* element, ErrorInfo& errors);
    // Message thread. Appends this variant's "Variant" element to parent.
    void write (juce::XmlElement* parent) const;
    // Message thread. Sets bars and gives every track the same bars, padded to a full grid.
    void fitTracksToBars (int newBars);
    // Message thread. Sets beats and moves every track's steps onto the new grid (see
    // PatternTrackDefinition::changeStepsPerBar); marks the variant modified when beats change.
    void changeStepsPerBar (int newBeats);
    // Any thread. True when the variant or anything below it carries a change.
    bool isModified() const;
    // Message thread. Clears the flags of the variant, its tracks and steps.
    void resetModified();

    // Any thread. Equal in every field, track, step and event, the change and learn flags included:
    // the pattern editors compare their working copy with snapshots and with the tree by it.
    bool operator== (const PatternVariantDefinition& other) const;
    bool operator!= (const PatternVariantDefinition& other) const { return ! (*this == other); }

private:
    void readEvents (const juce::XmlElement* element);
    void readTrack (const juce::XmlElement* element, ErrorInfo& errors);
};

struct PatternPartDefinition
{
    int bars = 1;
    bool modified = true;
    juce::String name;
    int key = -1;
    std::vector<PatternVariantDefinition> variants;

    void read (const juce::XmlElement* element, ErrorInfo& errors);
    void write (juce::XmlElement* parent) const;
    // Message thread. Exchanges two variants (both indices valid); marks the part modified.
    void swapVariants (int first, int second);
    bool isModified() const;
    void resetModified();
};

struct PatternStyleDefinition
{
    bool modified = true;
    juce::String name;
    int key = -1;
    std::vector<PatternPartDefinition> parts;

    void read (const juce::XmlElement* element, ErrorInfo& errors);
    void write (juce::XmlElement* parent) const;
    // Message thread. Exchanges two parts (both indices valid); marks the style modified.
    void swapParts (int first, int second);
    // Any thread. True when the style or anything below it carries a change.
    bool isModified() const;
    void resetModified();
};

struct PatternGenreDefinition
{
    bool modified = true;
    juce::String name;
    int key = -1;
    std::vector<PatternStyleDefinition> styles;
    bool fromMan = true;

    void read (const juce::XmlElement* element, ErrorInfo& errors);
    void write (juce::XmlElement* parent) const;
    // Message thread. Exchanges two styles (both indices valid); marks the genre modified.
    void swapStyles (int first, int second);
    // Message thread. Clears every change flag of the genre and everything below it.
    void resetModified();
};

struct PatternsDefinition
{
    static constexpr const char* backupExtension = ".ptx";

    bool modified = true;
    int key = 45;  // held to give pattern commands
    int muteKey = 47;
    int stopKey = 46;
    std::vector<PatternGenreDefinition> genres;
    juce::String version;
    juce::String filePath;  // empty: never saved

    // Message thread. Reads the pattern file at filePath into this tree; messages go to errors.
    void readFile (ErrorInfo& errors);
    // Message thread. Reads a whole "Patterns" document held in text.
    void readText (const juce::String& text, ErrorInfo& errors);
    // Message thread. The "Patterns" element of the whole tree.
    std::unique_ptr<juce::XmlElement> createXml() const;
    // Message thread. Appends a copy of the genre; marks the root modified.
    void addGenre (const PatternGenreDefinition& genre);
    // Message thread. Exchanges two genres (both indices valid); marks the root modified.
    void swapGenres (int first, int second);
    // Any thread. True when anything in the tree changed since it was read or saved.
    bool needsSaving() const;
    // Message thread. Writes the tree when it needs saving, keeping the previous file as ".ptx".
    // Returns false only when a write was needed and failed (the new file or the backup); the
    // previous file and backup then stay as they were and the change flags stay set.
    bool save();
    // Message thread. Clears every change flag of the tree.
    void resetModified();
};

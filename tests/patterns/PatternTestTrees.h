/*
 * Builders for small pattern definitions used by the pattern tests. Step and MIDI variants are
 * wrapped into parts, and tree nests those parts under one style in one genre, with fixed trigger
 * keys. Each builder fills a fresh definition by value and moves the given vectors in.
 */
#pragma once

#include "patterns/PatternDefinition.h"

// Small pattern trees shared by the pattern tests.
namespace patterntest
{
// Defaults give velocity 1.0 and length 1.0, so most tests pass only the note.
inline PatternBeatDefinition step (int note, float velocity = 1.0f, double length = 1.0)
{
    PatternBeatDefinition s;
    s.note = note;
    s.velocity = velocity;
    s.length = length;
    return s;
}

// A step variant whose single track has the given steps (padded to beats x bars with silence).
inline PatternVariantDefinition stepVariant (int beats, int bars, std::vector<PatternBeatDefinition> steps, double prob = 1.0)
{
    PatternVariantDefinition v;
    v.midi = false;
    v.beats = beats;
    v.bars = bars;
    v.prob = prob;
    PatternTrackDefinition track;
    // The single track always has id 1 and copies the variant's beats and bars.
    track.id = 1;
    track.beats = beats;
    track.bars = bars;
    track.beatList = std::move (steps);
    track.repair();
    v.tracks.push_back (track);
    return v;
}

inline PatternVariantDefinition midiVariant (int sigNum, int sigDenum, std::vector<PatternNoteEvent> events, int bars = 1)
{
    PatternVariantDefinition v;
    v.midi = true;
    v.sigNum = sigNum;
    v.sigDenum = sigDenum;
    // beats is quarter notes per bar, by integer division: 4/4 gives 16/4 = 4, and 6/8 gives 24/8
    // = 3.
    v.beats = sigNum * 4 / sigDenum;
    v.bars = bars;
    v.prob = 1.0;
    v.events = std::move (events);
    return v;
}

inline PatternPartDefinition part (int key, std::vector<PatternVariantDefinition> variants, int bars = 1)
{
    PatternPartDefinition p;
    p.key = key;
    p.bars = bars;
    // Names follow the key, so key 40 gives "Part40".
    p.name = "Part" + juce::String (key);
    p.variants = std::move (variants);
    return p;
}

// Pattern key 46, stop 45, mute 47; genre 36 > style 38 > the given parts.
inline PatternsDefinition tree (std::vector<PatternPartDefinition> parts)
{
    PatternsDefinition patterns;
    patterns.key = 46;
    patterns.stopKey = 45;
    patterns.muteKey = 47;
    PatternStyleDefinition style;
    style.key = 38;
    style.name = "Style";
    style.parts = std::move (parts);
    PatternGenreDefinition genre;
    genre.key = 36;
    genre.name = "Genre";
    genre.styles.push_back (std::move (style));
    patterns.genres.push_back (std::move (genre));
    return patterns;
}
}  // namespace patterntest

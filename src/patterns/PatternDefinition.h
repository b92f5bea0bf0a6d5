#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The pattern tree of an instrument that plays patterns: genres, styles, parts, variants, tracks and
// steps. Plain value types; each level owns its children in file order.

struct PatternBeatDefinition
{
    bool learn = false;
    bool modified = true;
    int note = 0;          // 0 or below: silent step
    float velocity = 0.0f; // 0..1
    double length = 0.0;   // in steps; 0 schedules no note-off
};

struct PatternNoteEvent
{
    double ppq = 0.0;      // start in quarter notes from the start of the variant
    int note = 0;
    float velocity = 0.0f;
    double length = 0.0;   // in quarter notes
};

struct PatternTrackDefinition
{
    int beats = 0;
    int bars = 0;
    bool modified = true;
    int id = -1;
    std::vector<PatternBeatDefinition> beatList;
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
};

struct PatternPartDefinition
{
    int bars = 1;
    bool modified = true;
    juce::String name;
    int key = -1;
    std::vector<PatternVariantDefinition> variants;
};

struct PatternStyleDefinition
{
    bool modified = true;
    juce::String name;
    int key = -1;
    std::vector<PatternPartDefinition> parts;
};

struct PatternGenreDefinition
{
    bool modified = true;
    juce::String name;
    int key = -1;
    std::vector<PatternStyleDefinition> styles;
    bool fromMan = true;
};

struct PatternsDefinition
{
    bool modified = true;
    int key = 45;      // held to give pattern commands
    int muteKey = 47;
    int stopKey = 46;
    std::vector<PatternGenreDefinition> genres;
    juce::String version;
    juce::String filePath;  // empty: never saved
};

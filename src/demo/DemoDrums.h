#pragma once

#include "DemoBinFolder.h"

#include <array>

// The drum demo instrument: five synthesised drum sounds on the usual General MIDI keys and a pattern
// file with one genre, one style and two parts of step variants. Kick, snare and clap are one-shots;
// the two hi-hats release on note-off and share a mono key group, so a closed hat chokes an open one.
class DemoDrums
{
public:
    static constexpr auto instrumentName = "Demo Drums";
    static constexpr int sampleRate = 44100;

    static constexpr int kickKey = 36;
    static constexpr int snareKey = 38;  // two round robin samples
    static constexpr int clapKey = 39;
    static constexpr int closedHatKey = 42;
    static constexpr int openHatKey = 46;
    static constexpr int lowestKey = 35;
    static constexpr int highestKey = 50;

    // Pattern control keys, all below the drums.
    static constexpr int patternKey = 24;
    static constexpr int stopKey = 25;
    static constexpr int muteKey = 26;
    static constexpr int genreKey = 28;     // genre "Rock"
    static constexpr int styleKey = 29;     // style "Straight"
    static constexpr int beatPartKey = 31;  // part "Beat": variants "Basic" (weight 0.75) and "Busy" (0.25)
    static constexpr int fillPartKey = 33;  // part "Fill": variant "Roll"
    static constexpr int stepsPerBar = 16;

    // One step of a track: the step index in the bar, MIDI velocity and length in steps.
    struct Step
    {
        int index;
        int velocity;
        double length;
    };

    // Any thread. Builds the whole instrument: documents, icon, images and samples.
    static DemoBinFolder build();

    static juce::String metaDocument();
    static juce::String setupDocument();
    static juce::String uiDocument();

    // Any thread. The pattern file's document, written by hand in the pattern file format.
    static std::unique_ptr<juce::XmlElement> patternDocument();

    // Any thread. Writes the pattern document as a UTF-8 XML file; false after a message on failure.
    static bool writePatternFile (const juce::File& file, ErrorInfo& errors);

    // Any thread. The step string of a track: ten characters per step (note, velocity, length x 100),
    // "----------" for silent steps.
    static juce::String stepString (int note, const std::vector<Step>& steps, int numSteps);
};

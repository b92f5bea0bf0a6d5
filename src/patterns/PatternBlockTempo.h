#pragma once

#include <cmath>

// The host's tempo, position and metre for one block, as the pattern player needs them. The
// processor fills it from the play head each block; keeping it here leaves the player free of the
// processor's types.
struct PatternBlockTempo
{
    double sampleRate = 0.0;
    double bpm = 120.0;
    double samplesPerQuarter = 0.0;  // sample rate x 60 / bpm
    double quartersPerBlock = 0.0;   // bpm x numSamples / (sample rate x 60)
    double ppqPosition = 0.0;        // host position of the block start, in quarter notes
    bool isPlaying = false;
    int numerator = 4;
    int denominator = 4;
    int numSamples = 0;

    // Any thread. The values for a block of numSamples at this rate, tempo, position and metre.
    static PatternBlockTempo make (double sampleRate, double bpm, int numSamples, double ppqPosition, bool isPlaying,
                                   int numerator, int denominator)
    {
        PatternBlockTempo tempo;
        tempo.sampleRate = sampleRate;
        tempo.bpm = bpm;
        tempo.numSamples = numSamples;
        tempo.ppqPosition = ppqPosition;
        tempo.isPlaying = isPlaying;
        tempo.numerator = numerator;
        tempo.denominator = denominator;
        tempo.samplesPerQuarter = sampleRate * 60.0 / bpm;
        tempo.quartersPerBlock = bpm * numSamples / (sampleRate * 60.0);
        return tempo;
    }

    // Any thread. The offset in quarter notes of an event at this sample of the block.
    double quartersAtSample (int samplePosition) const { return samplePosition * bpm / (sampleRate * 60.0); }

    // Any thread. False for values a confused host may report (no rate, no tempo, not finite); the
    // player does not render such a block.
    bool isUsable() const
    {
        return std::isfinite (samplesPerQuarter) && std::isfinite (quartersPerBlock) && std::isfinite (ppqPosition)
               && sampleRate > 0.0 && bpm > 0.0 && numSamples >= 0;
    }
};

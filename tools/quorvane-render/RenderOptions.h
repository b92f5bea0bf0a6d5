#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

// The command line of quorvane-render, checked: every number within the range the renderer can use.
struct RenderOptions
{
    juce::File binsFolder;
    juce::String instrument;
    juce::String patch;  // index or name; empty: the first patch
    juce::File midiFile;
    juce::File outFile;
    double sampleRate = 48000.0;
    int blockSize = 512;
    double bpm = 120.0;
    int sigNumerator = 4;
    int sigDenominator = 4;
    bool allBuses = false;
    double tailSeconds = 2.0;
    std::vector<std::pair<juce::String, float>> parameterSettings;
    juce::File stateIn;
    juce::File stateOut;
    int bitsPerSample = 32;  // 32 means float

    // Parses the arguments (without the program name). On failure returns nothing and sets error.
    static std::optional<RenderOptions> parse (const juce::StringArray& args, juce::String& error);

    static juce::String usage();
};

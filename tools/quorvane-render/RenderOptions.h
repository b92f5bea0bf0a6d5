#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The command line of quorvane-render, checked: every number within the range the renderer can use.
struct RenderOptions
{
    enum class Buses
    {
        mix,   // all eight buses summed into one stereo file
        all,   // one file of 16 channels
        split  // one stereo file per bus that sounded
    };

    enum class FileType
    {
        wav,
        flac
    };

    juce::File binsFolder;
    juce::String instrument;
    juce::String patch;  // index or name; empty: the first patch
    juce::File midiFile;
    bool midiFromStandardInput = false;
    juce::File outFile;
    bool outToStandardOutput = false;
    FileType fileType = FileType::wav;
    int bitsPerSample = 32;  // 32 means float
    double sampleRate = 48000.0;
    int blockSize = 512;
    double bpm = 120.0;
    int sigNumerator = 4;
    int sigDenominator = 4;
    Buses buses = Buses::mix;
    std::vector<int> channels;  // MIDI channels 1-16 to play; empty: all
    double tailSeconds = 2.0;
    std::vector<std::pair<juce::String, float>> parameterSettings;
    juce::File stateIn;
    juce::File stateOut;
    bool list = false;
    bool json = false;

    struct ParseResult;

    // Parses the command line, argv[0] being the program's name.
    static ParseResult parse (int argc, const char* const* argv);
};

struct RenderOptions::ParseResult
{
    std::optional<RenderOptions> options;  // nothing: print text and exit with exitCode
    int exitCode = 0;                      // 0 after --help and --version, 2 on wrong usage
    std::string text;
};

#include "RenderOptions.h"

#include "definitions/XmlReading.h"

namespace
{
bool parseNumber (const juce::String& text, double min, double max, double& result)
{
    auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE"))
        return false;
    auto value = XmlReading::parseDouble (trimmed);
    if (! std::isfinite (value) || value < min || value > max)
        return false;
    result = value;
    return true;
}

bool parseInteger (const juce::String& text, int min, int max, int& result)
{
    auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.substring (trimmed.startsWithChar ('-') ? 1 : 0).containsOnly ("0123456789") || trimmed.length() > 9)
        return false;
    auto value = trimmed.getIntValue();
    if (value < min || value > max)
        return false;
    result = value;
    return true;
}
} // namespace

juce::String RenderOptions::usage()
{
    return "Usage: quorvane-render --bins <dir> --instrument <name> [--patch <index-or-name>] --midi <in.mid> --out <out.wav>\n"
           "                       [--rate 48000] [--block 512] [--bpm 120] [--sig 4/4] [--buses mix|all] [--tail <seconds>]\n"
           "                       [--set <paramId>=<value>]... [--state-in <file>] [--state-out <file>]\n"
           "                       [--format float32|int24|int16]\n"
           "\n"
           "Renders a MIDI file through the plug-in's processor, headless and offline, into a WAV file.\n"
           "  --bins        the instrument library folder\n"
           "  --instrument  the instrument's name as the library lists it (bin folders with a leading \"*\")\n"
           "  --patch       patch number from 0, or patch name (default: the first patch)\n"
           "  --rate        sample rate, 8000 to 384000 (default 48000)\n"
           "  --block       block size, 1 to 65536 (default 512)\n"
           "  --bpm         host tempo, 1 to 999 (default 120); --sig host time signature (default 4/4)\n"
           "  --buses       mix: all eight buses summed into stereo (default); all: 16 channels\n"
           "  --tail        seconds rendered after the last MIDI event, 0 to 600 (default 2)\n"
           "  --set         sets a parameter to a plain value after the instrument is loaded (repeatable)\n"
           "  --state-in    restores a plug-in state saved with --state-out instead of --instrument/--patch\n"
           "  --state-out   saves the plug-in state after rendering\n"
           "  --format      sample format of the WAV file (default float32)\n"
           "Exit status: 0 rendered, 1 the instrument or patch failed, 2 wrong usage.\n";
}

std::optional<RenderOptions> RenderOptions::parse (const juce::StringArray& args, juce::String& error)
{
    RenderOptions options;
    bool hasInstrument = false;

    for (int i = 0; i < args.size(); ++i)
    {
        auto option = args[i];
        if (i + 1 >= args.size())
        {
            error = "missing value after " + option;
            return std::nullopt;
        }
        auto value = args[++i];

        if (option == "--bins")
            options.binsFolder = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--instrument")
        {
            options.instrument = value;
            hasInstrument = true;
        }
        else if (option == "--patch")
            options.patch = value;
        else if (option == "--midi")
            options.midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--out")
            options.outFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--rate")
        {
            if (! parseNumber (value, 8000, 384000, options.sampleRate))
                error = "--rate needs a number from 8000 to 384000";
        }
        else if (option == "--block")
        {
            if (! parseInteger (value, 1, 65536, options.blockSize))
                error = "--block needs a whole number from 1 to 65536";
        }
        else if (option == "--bpm")
        {
            if (! parseNumber (value, 1, 999, options.bpm))
                error = "--bpm needs a number from 1 to 999";
        }
        else if (option == "--sig")
        {
            auto numerator = value.upToFirstOccurrenceOf ("/", false, false);
            auto denominator = value.fromFirstOccurrenceOf ("/", false, false);
            if (! value.containsChar ('/') || ! parseInteger (numerator, 1, 64, options.sigNumerator)
                || ! parseInteger (denominator, 1, 64, options.sigDenominator) || ! juce::isPowerOfTwo (options.sigDenominator))
                error = "--sig needs a signature such as 4/4 or 6/8";
        }
        else if (option == "--buses")
        {
            if (value != "mix" && value != "all")
                error = "--buses is mix or all";
            options.allBuses = value == "all";
        }
        else if (option == "--tail")
        {
            if (! parseNumber (value, 0, 600, options.tailSeconds))
                error = "--tail needs seconds from 0 to 600";
        }
        else if (option == "--set")
        {
            double number = 0;
            auto id = value.upToFirstOccurrenceOf ("=", false, false);
            if (! value.containsChar ('=') || id.isEmpty() || ! parseNumber (value.fromFirstOccurrenceOf ("=", false, false), -1.0e6, 1.0e6, number))
                error = "--set needs <paramId>=<number>";
            options.parameterSettings.push_back ({ id, (float) number });
        }
        else if (option == "--state-in")
            options.stateIn = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--state-out")
            options.stateOut = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--format")
        {
            if (value == "float32")
                options.bitsPerSample = 32;
            else if (value == "int24")
                options.bitsPerSample = 24;
            else if (value == "int16")
                options.bitsPerSample = 16;
            else
                error = "--format is float32, int24 or int16";
        }
        else
            error = "unknown option " + option;

        if (error.isNotEmpty())
            return std::nullopt;
    }

    if (options.binsFolder == juce::File())
        error = "--bins is required";
    else if (! hasInstrument && options.stateIn == juce::File())
        error = "--instrument (or --state-in) is required";
    else if (options.midiFile == juce::File())
        error = "--midi is required";
    else if (options.outFile == juce::File())
        error = "--out is required";
    if (error.isNotEmpty())
        return std::nullopt;
    return options;
}

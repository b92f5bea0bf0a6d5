/*
 * Turns the command line into a RenderOptions in two passes. CLI11 checks each option on its own,
 * writing numbers straight into the options and text into RawArguments. finish() then converts
 * that text and checks rules that involve several options together. parse returns help, version
 * and every usage error as a ParseResult with no options, exit status 0 or 2 and the text to
 * print; only when both passes succeed does it carry the options. Defaults come from the member
 * initializers of RenderOptions and RawArguments, because CLI11 leaves a variable alone when its
 * option is absent.
 */
#include "RenderOptions.h"

#include <CLI/CLI.hpp>

namespace
{
constexpr auto description =
    "Renders a MIDI file through the plug-in's processor, headless and offline, into a WAV or FLAC file.\n"
    "Exit status: 0 rendered, 1 the instrument, the state or the output failed, 2 wrong usage.";
// Appended to every usage error, after the message itself.
constexpr auto seeHelp = "\"quorvane-render --help\" lists every option.\n";

// A range check whose message gives the bounds as they were written.
CLI::Validator within (double min, double max)
{
    // The range is formatted once, here, and captured by value: the lambda runs later, during
    // app.parse.
    const auto range = juce::String (min) + " to " + juce::String (max);
    return CLI::Validator (
        [min, max, range] (std::string& text) -> std::string {
            double value = 0;
            // The test is written as "not inside" so that NaN fails it too, since every comparison
            // with NaN is false. Returning an empty string tells CLI11 the value passed; the
            // second argument to the Validator is the bracketed range shown in --help.
            if (! CLI::detail::lexical_cast (text, value) || ! (value >= min && value <= max))
                return "needs a number from " + range.toStdString() + ", got " + text;
            return {};
        },
        "[" + range.toStdString() + "]");
}

juce::File fileFromArgument (const std::string& argument)
{
    // Relative names are resolved against the working directory, while absolute ones stand as
    // given. Decoding as UTF-8 keeps non-ASCII file names intact.
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argument.c_str()));
}

// "4/4", "6/8": numerator 1 to 64, a power-of-two denominator up to 64.
bool parseSignature (const std::string& text, int& numerator, int& denominator)
{
    const auto value = juce::String (text);
    // Without a "/", upToFirstOccurrenceOf returns the whole text, so the containsChar test below
    // is what rejects "4". For "6/8", top is "6" and bottom is "8".
    const auto top = value.upToFirstOccurrenceOf ("/", false, false);
    const auto bottom = value.fromFirstOccurrenceOf ("/", false, false);
    // The two-digit limit keeps getIntValue well inside int before the range test. For example,
    // "12/3" passes this step but fails the power-of-two test; "0/4" fails numerator >= 1.
    if (! value.containsChar ('/') || ! top.containsOnly ("0123456789") || ! bottom.containsOnly ("0123456789")
        || top.isEmpty() || bottom.isEmpty() || top.length() > 2 || bottom.length() > 2)
        return false;
    numerator = top.getIntValue();
    denominator = bottom.getIntValue();
    return numerator >= 1 && numerator <= 64 && denominator >= 1 && denominator <= 64 && juce::isPowerOfTwo (denominator);
}

bool parseSetting (const std::string& text, std::pair<juce::String, float>& setting)
{
    const auto value = juce::String::fromUTF8 (text.c_str());
    // The id is what stands before the first "=" and the value is everything after it, so "a=b=1"
    // fails because "b=1" is not a number. Both sides are trimmed, so " gain = 0.5 " gives
    // ("gain", 0.5).
    const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
    double number = 0;
    // isfinite rejects the infinities and NaN that lexical_cast may read from text such as "inf"
    // or "nan".
    if (! value.containsChar ('=') || id.isEmpty()
        || ! CLI::detail::lexical_cast (value.fromFirstOccurrenceOf ("=", false, false).trim().toStdString(), number)
        || ! std::isfinite (number))
        return false;
    setting = { id, (float) number };
    return true;
}

struct RawArguments
{
    // --sig and --buses get their defaults here because CLI11 stores nothing when those options
    // are not given.
    std::string bins, instrument, patch, midi, out, type, format, signature { "4/4" }, buses { "mix" }, stateIn, stateOut;
    std::vector<std::string> settings;
};

// The checks that concern several options, after each option's own check has passed.
std::string finish (const RawArguments& raw, RenderOptions& options)
{
    // Checked before the --list branch, so --list needs --bins too.
    if (raw.bins.empty())
        return "--bins is required";
    options.binsFolder = fileFromArgument (raw.bins);
    options.instrument = juce::String::fromUTF8 (raw.instrument.c_str());
    options.patch = juce::String::fromUTF8 (raw.patch.c_str());
    if (! raw.stateIn.empty())
        options.stateIn = fileFromArgument (raw.stateIn);
    if (! raw.stateOut.empty())
        options.stateOut = fileFromArgument (raw.stateOut);

    // --sig, --buses and --set are converted before --list is handled, so a malformed value is
    // refused even when nothing is rendered.
    if (! parseSignature (raw.signature, options.sigNumerator, options.sigDenominator))
        return "--sig needs a signature such as 4/4 or 6/8";
    // Any other text cannot reach this point, because IsMember has already limited --buses to
    // these three words.
    options.buses = raw.buses == "all" ? RenderOptions::Buses::all : raw.buses == "split" ? RenderOptions::Buses::split
                                                                                          : RenderOptions::Buses::mix;
    for (auto& text : raw.settings)
    {
        std::pair<juce::String, float> setting;
        if (! parseSetting (text, setting))
            return "--set needs <paramId>=<number>, got " + text;
        options.parameterSettings.push_back (setting);
    }

    // --list needs neither --midi nor --out; the empty string means no problem.
    if (options.list)
        return options.instrument.isEmpty() && ! raw.patch.empty() ? "--patch needs --instrument" : "";
    if (options.json)
        return "--json goes with --list";
    // --state-in can stand in for --instrument, so only the absence of both is an error.
    if (raw.instrument.empty() && raw.stateIn.empty())
        return "--instrument (or --state-in) is required";
    if (raw.midi.empty())
        return "--midi is required";
    if (raw.out.empty())
        return "--out is required";

    options.midiFromStandardInput = raw.midi == "-";
    if (! options.midiFromStandardInput)
        options.midiFile = fileFromArgument (raw.midi);
    options.outToStandardOutput = raw.out == "-";
    // With split, one file is written per bus, and there is only one standard output.
    if (options.outToStandardOutput && options.buses == RenderOptions::Buses::split)
        return "--buses split writes several files and cannot write to standard output";
    if (! options.outToStandardOutput)
        options.outFile = fileFromArgument (raw.out);

    // The file type comes from --type or the extension; the two must agree, and an extension that names
    // neither is refused rather than written as something it does not say.
    const auto extension = options.outFile.getFileExtension().toLowerCase();
    // When writing to standard output, outFile stays a default File with an empty extension, so
    // the extension test is skipped.
    if (! options.outToStandardOutput && extension != ".wav" && extension != ".flac")
        return "--out needs a .wav or .flac file name (or - for standard output), got " + raw.out;
    // Examples: --out song.flac without --type gives "flac"; --out - without --type gives "wav".
    // The extension was lowercased, so "SONG.WAV" also agrees with "wav".
    const auto type = raw.type.empty() ? (extension == ".flac" ? "flac" : "wav") : raw.type;
    // Example: --type wav with --out a.flac compares ".wav" against ".flac" and is refused.
    if (! options.outToStandardOutput && "." + type != extension)
        return "--type " + type + " does not agree with the extension of " + raw.out;
    options.fileType = type == "flac" ? RenderOptions::FileType::flac : RenderOptions::FileType::wav;

    // An explicit --format always wins; otherwise the default follows the file type.
    const auto format = raw.format.empty() ? (options.fileType == RenderOptions::FileType::flac ? "int24" : "float32") : raw.format;
    // 32 stands for float32, the same meaning RenderOptions gives bitsPerSample.
    options.bitsPerSample = format == "int16" ? 16 : format == "int24" ? 24
                                                                       : 32;
    // Example: --out x.flac --format float32 ends here.
    if (options.fileType == RenderOptions::FileType::flac && options.bitsPerSample == 32)
        return "FLAC stores whole numbers: --format int24 or int16";
    return {};
}
}  // namespace

RenderOptions::ParseResult RenderOptions::parse (int argc, const char* const* argv)
{
    RenderOptions options;
    RawArguments raw;

    // The second argument is the program name CLI11 shows in the usage line.
    CLI::App app (description, "quorvane-render");
    app.set_version_flag ("--version", "quorvane-render " QUORVANE_VERSION);
    // Widens the help column so that option names and their type names line up.
    app.get_formatter()->column_width (26);
    app.add_option ("--bins", raw.bins, "the instrument library folder")->type_name ("DIR");
    app.add_option ("--instrument", raw.instrument,
                    "the instrument's name as the library lists it (bin folders with a leading \"*\")")
        ->type_name ("NAME");
    app.add_option ("--patch", raw.patch, "patch number from 0, or patch name (default: the first patch)");
    app.add_option ("--midi", raw.midi, "the standard MIDI file to play; - reads standard input")->type_name ("FILE");
    app.add_option ("--out", raw.out, "the file to write, .wav or .flac; - writes to standard output (WAV unless --type flac)")->type_name ("FILE");
    app.add_option ("--type", raw.type, "wav or flac (default: from the --out extension; wav for -)")
        ->check (CLI::IsMember ({ "wav", "flac" }));
    app.add_option ("--format", raw.format, "sample format: float32 (WAV only), int24, int16 (default float32 for WAV, int24 for FLAC)")
        ->check (CLI::IsMember ({ "float32", "int24", "int16" }));
    // Numeric options write straight into options, so the defaults of RenderOptions stay in place
    // when they are absent.
    app.add_option ("--rate", options.sampleRate, "sample rate (default 48000)")->check (within (8000, 384000));
    app.add_option ("--block", options.blockSize, "block size (default 512)")->check (within (1, 65536));
    app.add_option ("--bpm", options.bpm, "host tempo (default 120)")->check (within (1, 999));
    app.add_option ("--sig", raw.signature, "host time signature (default 4/4)")->type_name ("N/D");
    app.add_option ("--buses", raw.buses, "mix: the eight buses summed into stereo (default); all: 16 channels; "
                                          "split: one stereo file per bus that sounded, named <out>-bus<N>")
        ->check (CLI::IsMember ({ "mix", "all", "split" }));
    // Values are split at commas and may repeat: "--channel 1,2 --channel 10" gives {1, 2, 10},
    // and each value is checked against 1 to 16.
    app.add_option ("--channel", options.channels, "play only these MIDI channels (1-16; a list, repeatable)")
        ->delimiter (',')
        ->check (within (1, 16));
    app.add_option ("--tail", options.tailSeconds, "seconds rendered after the last MIDI event (default 2)")->check (within (0, 600));
    // With extra arguments off, each --set takes exactly one ID=VALUE, so more settings need the
    // option repeated.
    app.add_option ("--set", raw.settings, "sets a parameter to a plain value after the instrument is loaded; a value "
                                           "outside the parameter's range is reported and clamped (repeatable)")
        ->type_name ("ID=VALUE")
        ->allow_extra_args (false);
    app.add_option ("--state-in", raw.stateIn, "restores a plug-in state saved with --state-out instead of --instrument/--patch")->type_name ("FILE");
    app.add_option ("--state-out", raw.stateOut, "saves the plug-in state after rendering")->type_name ("FILE");
    app.add_flag ("--list", options.list, "lists the library's instruments; with --instrument its patches and the parameters");
    app.add_flag ("--json", options.json, "with --list: prints one JSON object");

    try
    {
        // CLI11 reports help, version and every parse error by throwing, and the handlers below
        // turn each into a ParseResult.
        app.parse (argc, argv);
    }
    catch (const CLI::CallForHelp&)
    {
        return { std::nullopt, 0, app.help() };
    }
    catch (const CLI::CallForVersion& version)
    {
        return { std::nullopt, 0, version.what() + std::string ("\n") };
    }
    catch (const CLI::ParseError& error)
    {
        // A usage error exits with status 2 and carries the program's name and a pointer to
        // --help.
        return { std::nullopt, 2, "quorvane-render: " + std::string (error.what()) + "\n" + seeHelp };
    }

    // finish runs only after every option has passed its own check, so it sees only values CLI11
    // accepted.
    auto problem = finish (raw, options);
    if (! problem.empty())
        return { std::nullopt, 2, "quorvane-render: " + problem + "\n" + seeHelp };
    return { options, 0, {} };
}

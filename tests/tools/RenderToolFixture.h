#pragma once

// Runs the quorvane-render that this build made, through the shell so that tests can redirect its
// standard input and output and limit the size of the files it writes, against a library holding
// the demo instruments and the demo song.

#include "demo/DemoInstruments.h"
#include "support/JuceTestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace rendertool
{
constexpr auto program = QUORVANE_BINARY_DIR "/tools/quorvane-render/quorvane-render";

struct ToolRun
{
    int exitCode = -1;
    juce::String output;  // what the shell command printed: standard error, and standard output unless redirected
};

// Quotes a word for the shell.
inline juce::String quoted (const juce::String& word)
{
    return "'" + word.replace ("'", "'\\''") + "'";
}

// Runs `shellPrefix quorvane-render arguments shellSuffix` in folder, e.g. with a suffix "> out.wav".
inline ToolRun runRender (const juce::File& folder, const juce::StringArray& arguments, const juce::String& shellSuffix = {},
                          const juce::String& shellPrefix = {})
{
    juce::String command = "cd " + quoted (folder.getFullPathName()) + " && " + shellPrefix + " " + quoted (program);
    for (auto& argument : arguments)
        command << " " << quoted (argument);
    command << " 2>&1 " << shellSuffix;  // standard error to the pipe before any redirection of the output

    juce::ChildProcess process;
    ToolRun run;
    if (! process.start (juce::StringArray { "/bin/sh", "-c", command }))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

// A library of the demo instruments and the demo song ("song.mid") in a folder of the test's own.
class DemoLibrary : public ::testing::Test
{
protected:
    quorvane::test::TemporaryFolder folder;
    juce::File bins = folder.child ("bins");
    juce::File song = folder.child ("song.mid");

    void SetUp() override
    {
        ErrorInfo errors;
        ASSERT_TRUE (DemoInstruments::writeAll (bins, errors)) << errors.messages.joinIntoString ("\n");
        ASSERT_TRUE (DemoInstruments::writeDemoSong (song, errors));
    }

    // Renders the demo song with the demo keys into name; more arguments follow.
    ToolRun renderSong (const juce::String& name, const juce::StringArray& more = {}, const juce::String& shellSuffix = {})
    {
        juce::StringArray arguments { "--bins", "bins", "--instrument", DemoInstruments::keysName, "--midi", "song.mid", "--out", name };
        arguments.addArray (more);
        return runRender (folder.get(), arguments, shellSuffix);
    }

    // The samples of an audio file in the folder; an empty buffer when it cannot be read.
    juce::AudioBuffer<float> samplesOf (const juce::String& name) const
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (folder.child (name)));
        juce::AudioBuffer<float> samples;
        if (reader == nullptr)
            return samples;
        samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
        return samples;
    }

    // The names in the folder other than the demo library and song, sorted; hidden files included.
    juce::StringArray filesLeft() const
    {
        juce::StringArray names;
        for (auto& file : folder.get().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
            if (file != song)
                names.add (file.getFileName());
        names.sort (false);
        return names;
    }
};

inline bool sameSamples (const juce::AudioBuffer<float>& a, int aFirstChannel, const juce::AudioBuffer<float>& b,
                         int bFirstChannel, int numChannels)
{
    if (a.getNumSamples() != b.getNumSamples() || a.getNumSamples() == 0)
        return false;
    for (int c = 0; c < numChannels; ++c)
        if (memcmp (a.getReadPointer (aFirstChannel + c), b.getReadPointer (bFirstChannel + c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
}  // namespace rendertool

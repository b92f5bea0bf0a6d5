#include "demo/DemoInstruments.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <set>

namespace
{
const juce::File lv2Folder { juce::File (QUORVANE_LV2_BUNDLE_PARENT).getFullPathName() };
const juce::File bundle = lv2Folder.getChildFile ("Quorvane.lv2");

struct RunResult
{
    int exitCode = -1;
    juce::String output;
};

RunResult run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    RunResult result;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    result.exitCode = (int) process.getExitCode();
    return result;
}

std::unique_ptr<juce::AudioBuffer<float>> readWav (const juce::File& wav)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
    if (reader == nullptr)
        return nullptr;
    auto buffer = std::make_unique<juce::AudioBuffer<float>> ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (buffer.get(), 0, (int) reader->lengthInSamples, 0, true, true);
    return buffer;
}

// Runs the independent host on the bundles in bundleParent and reads back the WAV it wrote.
std::unique_ptr<juce::AudioBuffer<float>> renderInHost (int blockSize, const juce::File& events, const juce::File& wav,
                                                        const juce::StringArray& extraOptions = {},
                                                        const juce::File& bundleParent = lv2Folder)
{
    juce::StringArray command { "/usr/bin/env", "LV2_PATH=" + bundleParent.getFullPathName(), QUORVANE_LV2RENDER,
                                "-b", juce::String (blockSize), "-r", "48000" };
    command.addArray (extraOptions);
    command.addArray ({ QUORVANE_LV2_URI, events.getFullPathName(), wav.getFullPathName() });
    auto result = run (command);
    EXPECT_EQ (result.exitCode, 0) << result.output;
    return readWav (wav);
}
} // namespace

TEST (LV2Bundle, manifestNamesTheUriAndTheDescriptionListsEveryParameter)
{
    auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    auto description = bundle.getChildFile ("dsp.ttl").loadFileAsString();
    ASSERT_TRUE (manifest.isNotEmpty()) << bundle.getFullPathName();

    EXPECT_TRUE (manifest.contains ("<" QUORVANE_LV2_URI ">\n\ta lv2:Plugin"));

    int parameters = 0;
    for (auto& line : juce::StringArray::fromLines (description))
        if (line == "\ta lv2:Parameter ;")
            ++parameters;
    EXPECT_EQ (parameters, 166);
    EXPECT_TRUE (description.contains ("plug:gain\n"));
    EXPECT_TRUE (description.contains ("plug:humanDeviationPpq\n"));
}

// lv2_validate finds faults in the turtle that JUCE's LV2 wrapper writes for every plug-in: the doap
// and preset details, and port properties written on discrete parameters (switches and lists).
// Anything else would be ours.
TEST (LV2Bundle, validatorFindsNothingBeyondTheWrappersOwnTurtle)
{
    if (juce::String (QUORVANE_LV2_VALIDATE).isEmpty())
        GTEST_SKIP() << "lv2_validate is not installed (package lv2-dev)";

    juce::StringArray command { QUORVANE_LV2_VALIDATE };
    for (auto& file : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        command.add (file.getFullPathName());
    auto result = run (command);
    auto lines = juce::StringArray::fromLines (result.output);

    const std::set<juce::String> wrapperFaults {
        "error: Subject not in domain <http://usefulinc.com/ns/doap#Project>",
        "error: Use of undefined property",
        "error: Property <" QUORVANE_LV2_URI ":Program> has no label",
        "error: Subject not in domain <http://lv2plug.in/ns/lv2core#Port>",
    };

    int errors = 0;
    for (int i = 0; i < lines.size(); ++i)
    {
        if (! lines[i].startsWith ("error:"))
            continue;
        ++errors;
        EXPECT_EQ (wrapperFaults.count (lines[i].trim()), 1u) << lines[i] << "\n" << lines[i + 1] << "\n" << lines[i + 2];
        if (lines[i].contains ("lv2core#Port>"))
            EXPECT_TRUE (lines[i + 2].contains ("lv2core#portProperty")) << lines[i + 1];
    }
    EXPECT_GT (errors, 0) << "the validator printed nothing; is sordi installed?\n" << result.output;
}

TEST (LV2Host, rendersSixteenSilentOutputsWithoutAnInstrumentAtEveryBlockSize)
{
    if (juce::String (QUORVANE_LV2RENDER).isEmpty())
        GTEST_SKIP() << "LV2 host test skipped: " << QUORVANE_LV2RENDER_SKIP_REASON;

    auto folder = juce::File::createTempFile ("quorvane-host");
    folder.createDirectory();
    auto events = folder.getChildFile ("events.txt");
    events.replaceWithText ("0.0 on 1 60 100\n0.3 cc 1 64 127\n0.5 off 1 60\n0.6 cc 1 64 0\n");

    for (int blockSize : { 64, 1000, 4096 })
    {
        SCOPED_TRACE (blockSize);
        auto buffer = renderInHost (blockSize, events, folder.getChildFile ("out" + juce::String (blockSize) + ".wav"));
        ASSERT_NE (buffer, nullptr);
        EXPECT_EQ (buffer->getNumChannels(), 16);
        EXPECT_GE (buffer->getNumSamples(), 48000);
        for (int channel = 0; channel < buffer->getNumChannels(); ++channel)
            EXPECT_EQ (buffer->getMagnitude (channel, 0, buffer->getNumSamples()), 0.0f) << "channel " << channel;
    }
    folder.deleteRecursively();
}

// The demo instrument restored by the host from a state the plug-in saved, playing the demo song, sounds
// exactly like quorvane-render's offline rendering of the same instrument, patch, notes and block size.
TEST (LV2Host, restoredDemoInstrumentRendersLikeTheCommandLineRenderer)
{
    if (juce::String (QUORVANE_LV2RENDER).isEmpty())
        GTEST_SKIP() << "LV2 host test skipped: " << QUORVANE_LV2RENDER_SKIP_REASON;

    auto folder = juce::File::createTempFile ("quorvane-host-demo");
    folder.createDirectory();
    auto library = folder.getChildFile ("QuorvaneBins");  // beside the bundle: the plug-in's own library
    ErrorInfo errors;
    ASSERT_TRUE (DemoInstruments::writeAll (library, errors)) << errors.messages.joinIntoString ("\n");
    auto song = folder.getChildFile ("song.mid");
    ASSERT_TRUE (DemoInstruments::writeDemoSong (song, errors));
    ASSERT_TRUE (bundle.copyDirectoryTo (folder.getChildFile ("Quorvane.lv2")));

    juce::MemoryBlock state;
    {
        SimpleSamplerComponentAudioProcessor processor ({ {}, {}, library });
        ASSERT_TRUE (processor.loadInstrument (DemoInstruments::keysName, errors));
        processor.setPatch (0, errors);
        ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("\n");
        processor.getStateInformation (state);
    }
    auto stateFile = folder.getChildFile ("state.ttl");
    stateFile.replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                               "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                               "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
                               "<>\n\ta pset:Preset ;\n\tlv2:appliesTo <" QUORVANE_LV2_URI "> ;\n"
                               "\tstate:state [\n\t\t<" QUORVANE_LV2_URI ":StateString> \""
                               + state.toBase64Encoding() + "\"\n\t] .\n");

    constexpr int blockSize = 512;
    auto hosted = renderInHost (blockSize, song, folder.getChildFile ("host.wav"),
                                { "-l", stateFile.getFullPathName() }, folder);
    auto rendered = folder.getChildFile ("render.wav");
    auto result = run ({ QUORVANE_RENDER, "--bins", library.getFullPathName(), "--instrument", DemoInstruments::keysName,
                         "--midi", song.getFullPathName(), "--out", rendered.getFullPathName(), "--buses", "all",
                         "--block", juce::String (blockSize), "--rate", "48000" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    auto offline = readWav (rendered);
    ASSERT_NE (hosted, nullptr);
    ASSERT_NE (offline, nullptr);
    ASSERT_EQ (hosted->getNumChannels(), 16);
    ASSERT_EQ (offline->getNumChannels(), 16);

    const int length = juce::jmin (hosted->getNumSamples(), offline->getNumSamples());
    ASSERT_GT (length, 48000 * 15);
    EXPECT_GT (hosted->getMagnitude (0, 0, length), 0.1f);
    int differing = 0;
    for (int channel = 0; channel < 16; ++channel)
        for (int i = 0; i < length; ++i)
            differing += hosted->getSample (channel, i) != offline->getSample (channel, i) ? 1 : 0;
    EXPECT_EQ (differing, 0);
    folder.deleteRecursively();
}

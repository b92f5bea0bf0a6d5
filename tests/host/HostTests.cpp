#include "bins/StreamingInstrument.h"
#include "demo/DemoInstruments.h"
#include "processor/PluginProcessor.h"
#include "support/JuceTestEnvironment.h"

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
}  // namespace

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

// The author's address is a URI: a bare address would read as a file path inside the bundle.
TEST (LV2Bundle, authorsAddressIsAMailtoUri)
{
    juce::String turtle;
    for (auto& file : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        turtle << file.loadFileAsString();
    EXPECT_TRUE (turtle.contains ("foaf:mbox <mailto:support@glimmerack.example>"))
        << turtle.fromFirstOccurrenceOf ("foaf:mbox", true, false).upToFirstOccurrenceOf ("\n", false, false);
}

// lv2_validate finds faults in the turtle that JUCE's LV2 wrapper writes for every plug-in: the doap
// and preset details, port properties written on discrete parameters (switches and lists), and the
// extension data and features it names for the editor's UI. Anything else would be ours.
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
        "error: Object not in range <http://lv2plug.in/ns/lv2core#ExtensionData>",
        "error: Object not in range <http://lv2plug.in/ns/lv2core#Feature>",
    };

    int errors = 0;
    for (int i = 0; i < lines.size(); ++i)
    {
        if (! lines[i].startsWith ("error:"))
            continue;
        ++errors;
        EXPECT_EQ (wrapperFaults.count (lines[i].trim()), 1u) << lines[i] << "\n"
                                                              << lines[i + 1] << "\n"
                                                              << lines[i + 2];
        if (lines[i].contains ("lv2core#ExtensionData>") || lines[i].contains ("lv2core#Feature>"))
        {
            EXPECT_TRUE ((lines[i + 1] + lines[i + 2]).contains (QUORVANE_LV2_URI ":UI")) << lines[i + 1] << lines[i + 2];
        }
        if (lines[i].contains ("lv2core#Port>"))
        {
            EXPECT_TRUE (lines[i + 2].contains ("lv2core#portProperty")) << lines[i + 1];
        }
    }
    EXPECT_GT (errors, 0) << "the validator printed nothing; is sordi installed?\n"
                          << result.output;
}

TEST (LV2Host, rendersSixteenSilentOutputsWithoutAnInstrumentAtEveryBlockSize)
{
    if (juce::String (QUORVANE_LV2RENDER).isEmpty())
        GTEST_SKIP() << "LV2 host test skipped: " << QUORVANE_LV2RENDER_SKIP_REASON;

    const quorvane::test::TemporaryFolder folder;
    auto events = folder.child ("events.txt");
    events.replaceWithText ("0.0 on 1 60 100\n0.3 cc 1 64 127\n0.5 off 1 60\n0.6 cc 1 64 0\n");

    for (int blockSize : { 64, 1000, 4096 })
    {
        SCOPED_TRACE (blockSize);
        auto buffer = renderInHost (blockSize, events, folder.child ("out" + juce::String (blockSize) + ".wav"));
        ASSERT_NE (buffer, nullptr);
        EXPECT_EQ (buffer->getNumChannels(), 16);
        EXPECT_GE (buffer->getNumSamples(), 48000);
        for (int channel = 0; channel < buffer->getNumChannels(); ++channel)
            EXPECT_EQ (buffer->getMagnitude (channel, 0, buffer->getNumSamples()), 0.0f) << "channel " << channel;
    }
}

// JUCE's LV2 wrapper allocates the size written in front of a stored state before decoding it; a
// negative size, or one of 2^31 or more (which wraps to negative), threw std::bad_alloc out of the
// host's restore call and killed the host. The plug-in refuses such a state and plays on.
TEST (LV2Host, aStateWithAnImpossibleSizeIsRefusedAndTheHostPlaysOn)
{
    if (juce::String (QUORVANE_LV2RENDER).isEmpty())
        GTEST_SKIP() << "LV2 host test skipped: " << QUORVANE_LV2RENDER_SKIP_REASON;

    const quorvane::test::TemporaryFolder folder;
    auto events = folder.child ("events.txt");
    events.replaceWithText ("0.0 on 1 60 100\n0.5 off 1 60\n");
    for (auto* text : { "-5.AAAA", "2147483648.AAAA", "4000000000.AAAA", "-2147483648.", "1000000.AAAA" })
    {
        SCOPED_TRACE (text);
        auto state = folder.child ("damaged.ttl");
        state.replaceWithText (juce::String ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                             "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
                                             "<>\n\ta pset:Preset ;\n\tlv2:appliesTo <" QUORVANE_LV2_URI "> ;\n"
                                             "\tstate:state [\n\t\t<" QUORVANE_LV2_URI ":StateString> \"")
                               + text + "\"\n\t] .\n");
        auto buffer = renderInHost (512, events, folder.child ("out.wav"), { "-l", state.getFullPathName() });
        ASSERT_NE (buffer, nullptr);
        EXPECT_EQ (buffer->getNumChannels(), 16);
        EXPECT_EQ (buffer->getMagnitude (0, 0, buffer->getNumSamples()), 0.0f);
    }
}

namespace
{
// A folder holding a copy of the bundle with the demo instruments inside it as the plug-in's own
// library, the demo song, and state documents that name a demo instrument and patch.
class HostedDemo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::String (QUORVANE_LV2RENDER).isEmpty())
            GTEST_SKIP() << "LV2 host test skipped: " << QUORVANE_LV2RENDER_SKIP_REASON;

        folder.createDirectory();
        ASSERT_TRUE (bundle.copyDirectoryTo (folder.getChildFile ("Quorvane.lv2")));
        ErrorInfo errors;
        ASSERT_TRUE (DemoInstruments::writeAll (library, errors)) << errors.messages.joinIntoString ("\n");
        ASSERT_TRUE (DemoInstruments::writeDemoSong (song, errors));
    }

    void TearDown() override { folder.deleteRecursively(); }

    // A state file for the host that names the instrument and patch, saved by the plug-in itself.
    juce::File writeState (const juce::String& instrument, int patch)
    {
        juce::MemoryBlock state;
        ErrorInfo errors;
        SimpleSamplerComponentAudioProcessor processor ({ {}, {}, library });
        EXPECT_TRUE (processor.loadInstrument (instrument, errors));
        processor.setPatch (patch, errors);
        EXPECT_FALSE (errors.error) << errors.messages.joinIntoString ("\n");
        processor.getStateInformation (state);

        auto file = folder.getChildFile (instrument.removeCharacters ("* ") + juce::String (patch) + ".ttl");
        file.replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                              "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
                              "<>\n\ta pset:Preset ;\n\tlv2:appliesTo <" QUORVANE_LV2_URI "> ;\n"
                              "\tstate:state [\n\t\t<" QUORVANE_LV2_URI ":StateString> \""
                              + state.toBase64Encoding() + "\"\n\t] .\n");
        return file;
    }

    std::unique_ptr<juce::AudioBuffer<float>> host (int blockSize, const juce::File& events, const juce::String& wavName,
                                                    const juce::StringArray& options)
    {
        return renderInHost (blockSize, events, folder.getChildFile (wavName), options, folder);
    }

    static int countDifferences (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int length)
    {
        int differing = 0;
        for (int channel = 0; channel < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++channel)
            for (int i = 0; i < length; ++i)
                differing += a.getSample (channel, i) != b.getSample (channel, i) ? 1 : 0;
        return differing;
    }

    juce::File folder { juce::File::createTempFile ("quorvane-host-demo") };
    juce::File library { folder.getChildFile ("Quorvane.lv2/QuorvaneBins") };  // inside the bundle: the plug-in's own library
    juce::File song { folder.getChildFile ("song.mid") };
};
}  // namespace

// The demo instrument restored by the host from a state the plug-in saved, playing the demo song, sounds
// exactly like quorvane-render's offline rendering of the same instrument, patch, notes and block size.
TEST_F (HostedDemo, restoredInstrumentRendersLikeTheCommandLineRenderer)
{
    constexpr int blockSize = 512;
    auto hosted = host (blockSize, song, "host.wav", { "-l", writeState (DemoInstruments::keysName, 0).getFullPathName() });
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
    EXPECT_EQ (countDifferences (*hosted, *offline, length), 0);
}

// Parameters changed in the host are saved with the state; a new host process restoring that state
// renders the same audio bit for bit, also for values that activating the patch takes from the patch.
TEST_F (HostedDemo, stateSavedByTheHostRestoresBitIdentically)
{
    auto savedFolder = folder.getChildFile ("saved");
    auto first = host (256, song, "first.wav",
                       { "-l", writeState ("*Demo Keys", 1).getFullPathName(), "-P", QUORVANE_LV2_URI ":veloCurve=2",
                         "-P", QUORVANE_LV2_URI ":kg0OutputBus=3", "-P", QUORVANE_LV2_URI ":attackT=0.3",
                         "-P", QUORVANE_LV2_URI ":gain=0.5", "-s", savedFolder.getFullPathName() });
    auto second = host (256, song, "second.wav", { "-l", savedFolder.getChildFile ("state.ttl").getFullPathName() });
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    const int length = juce::jmin (first->getNumSamples(), second->getNumSamples());
    EXPECT_GT (first->getMagnitude (0, 0, length), 0.05f);
    EXPECT_EQ (countDifferences (*first, *second, length), 0);
}

// An LV2 host gets all eight stereo buses (the wrapper switches every bus on): a key group sent to bus 5
// sounds on outputs 10 and 11 and nowhere else.
TEST_F (HostedDemo, aKeyGroupsBusSoundsOnlyOnItsOwnOutputs)
{
    auto events = folder.getChildFile ("note.txt");
    events.replaceWithText ("0.0 on 1 60 100\n0.5 off 1 60\n");
    juce::StringArray options { "-l", writeState (DemoInstruments::keysName, 0).getFullPathName() };
    for (int group = 0; group < 16; ++group)
        options.addArray ({ "-P", QUORVANE_LV2_URI ":kg" + juce::String (group) + "OutputBus=5" });
    auto hosted = host (256, events, "bus5.wav", options);
    ASSERT_NE (hosted, nullptr);
    ASSERT_EQ (hosted->getNumChannels(), 16);
    for (int channel = 0; channel < 16; ++channel)
    {
        const auto level = hosted->getMagnitude (channel, 0, hosted->getNumSamples());
        if (channel == 10 || channel == 11)
            EXPECT_GT (level, 0.05f) << "channel " << channel;
        else
            EXPECT_EQ (level, 0.0f) << "channel " << channel;
    }
}

// Host block sizes (including one that is not a power of two) and sample rates change nothing about
// when notes start.
TEST_F (HostedDemo, notesStartOnTheirSampleAtEveryBlockSizeAndRate)
{
    auto state = writeState (DemoInstruments::drumsName, 0);
    auto events = folder.getChildFile ("kicks.txt");
    const double times[] = { 0.1, 0.6, 1.15, 1.7 };  // closed hat: noise from its first sample, short release
    juce::String text;
    for (auto t : times)
        text << t << " on 1 42 110\n"
             << t + 0.1 << " off 1 42\n";
    events.replaceWithText (text);

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        std::vector<int> reference;
        for (int blockSize : { 32, 128, 1000, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (blockSize));
            auto audio = renderInHost (blockSize, events, folder.getChildFile ("kicks.wav"),
                                       { "-l", state.getFullPathName(), "-r", juce::String ((int) rate) }, folder);
            ASSERT_NE (audio, nullptr);
            std::vector<int> found;
            int quiet = 4800;
            for (int i = 0; i < audio->getNumSamples(); ++i)
            {
                float level = 0.0f;
                for (int channel = 0; channel < audio->getNumChannels(); ++channel)
                    level = juce::jmax (level, std::abs (audio->getSample (channel, i)));
                if (level > 0.001f && quiet >= 4800)
                    found.push_back (i);
                quiet = level > 0.001f ? 0 : quiet + 1;
            }
            ASSERT_EQ (found.size(), std::size (times));
            for (size_t n = 0; n < found.size(); ++n)
            {
                const auto due = (int) std::llround (times[n] * rate);
                EXPECT_GE (found[n], due) << "note " << n;
                EXPECT_LE (found[n], due + 8) << "note " << n;
            }
            if (reference.empty())
                reference = found;
            for (size_t n = 0; n < found.size(); ++n)
                EXPECT_LE (std::abs (found[n] - reference[n]), 1) << "note " << n;
        }
    }
}

// Free-wheeling (offline) in the host: a patch that streams its long samples from disk renders exactly
// like the same sounds loaded whole, so a bounce never has dropouts. Also with streaming sizes beyond the
// parameters' ranges (a preload of 100000 frames, chunks of 50000): notes stream with the sizes their
// samples were loaded with and play to their ends.
TEST_F (HostedDemo, freeWheelingStreamingPatchRendersLikeTheWholeSamples)
{
    namespace streaming = quorvane::streaming;
    struct Case
    {
        const char* instrument;
        streaming::PatchShape shape;
        int seconds;
    };
    for (const auto& c : { Case { "Streams", {}, 60 }, Case { "Large Streams", { 100000, 50000, 11025, 8, 8 }, 10 } })
    {
        SCOPED_TRACE (c.instrument);
        const int frames = c.seconds * streaming::sampleRate;
        std::vector<streaming::SampleShape> samples { { "Left", 2, frames, 60 }, { "Mono", 1, frames, 62 }, { "Right", 2, frames, 64 }, { "Short", 1, frames / 4, 66 } };
        ErrorInfo errors;
        ASSERT_TRUE (streaming::writeInstrument (library, c.instrument, samples, c.shape, errors)) << errors.messages.joinIntoString ("\n");

        // Notes at 0, 0.5, 1, 2 and 3 s of the length, released at 1/3 to 3/4 of it.
        const double s = c.seconds / 60.0;
        auto events = folder.getChildFile ("long.txt");
        juce::String text;
        text << 0.0 << " on 1 60 100\n"
             << 0.5 * s << " on 1 61 90\n"
             << 1.0 * s << " on 1 62 100\n"
             << 2.0 * s << " on 1 64 80\n"
             << 3.0 * s << " on 1 66 100\n"
             << 20.0 * s << " off 1 60\n"
             << 25.0 * s << " off 1 61\n"
             << 30.0 * s << " off 1 62\n"
             << 40.0 * s << " off 1 64\n"
             << 45.0 * s << " off 1 66\n";
        events.replaceWithText (text);

        auto streamed = host (4096, events, "streamed.wav", { "-F", "-l", writeState (c.instrument, streaming::streamPatch).getFullPathName() });
        auto whole = host (4096, events, "whole.wav", { "-F", "-l", writeState (c.instrument, streaming::wholePatch).getFullPathName() });
        ASSERT_NE (streamed, nullptr);
        ASSERT_NE (whole, nullptr);
        const int length = juce::jmin (streamed->getNumSamples(), whole->getNumSamples());
        const int rate = 48000;
        ASSERT_GT (length, (int) (40 * s * rate));
        EXPECT_GT (whole->getMagnitude (0, (int) (30 * s * rate), (int) (s * rate)), 0.05f);
        EXPECT_EQ (countDifferences (*streamed, *whole, length), 0);
    }
}

// The host's rolling transport (-T) drives the demo kit's pattern player: holding the pattern key and
// choosing genre, style and part starts the part at the key press, as quorvane-render plays it with the
// same tempo.
TEST_F (HostedDemo, hostTransportDrivesThePatternPlayer)
{
    auto events = folder.getChildFile ("pattern.txt");
    events.replaceWithText ("0.0 on 1 24 100\n0.01 on 1 28 100\n0.02 on 1 29 100\n0.25 on 1 31 100\n"
                            "0.3 off 1 31\n0.35 off 1 28\n0.36 off 1 29\n0.4 off 1 24\n3.9 off 1 0\n");
    auto hosted = host (512, events, "pattern.wav", { "-T", "120", "-l", writeState (DemoInstruments::drumsName, 0).getFullPathName() });
    ASSERT_NE (hosted, nullptr);

    const int pressed = 12000;  // 0.25 s at 48 kHz
    float beforePress = 0.0f;
    for (int channel = 0; channel < hosted->getNumChannels(); ++channel)
        beforePress = juce::jmax (beforePress, hosted->getMagnitude (channel, 0, pressed));
    EXPECT_EQ (beforePress, 0.0f);

    // Sixteenth steps at 120 bpm are 6000 samples apart: every step of the first bar that the part plays
    // starts on that grid from the key press.
    int firstSound = -1;
    for (int i = pressed; i < hosted->getNumSamples() && firstSound < 0; ++i)
        for (int channel = 0; channel < hosted->getNumChannels(); ++channel)
            if (std::abs (hosted->getSample (channel, i)) > 0.001f)
                firstSound = i;
    EXPECT_GE (firstSound, pressed);
    EXPECT_LE (firstSound, pressed + 8);
    float lateInBar = 0.0f;
    for (int channel = 0; channel < hosted->getNumChannels(); ++channel)
        lateInBar = juce::jmax (lateInBar, hosted->getMagnitude (channel, pressed + 84000, 12000));
    EXPECT_GT (lateInBar, 0.01f);  // the pattern keeps playing after the keys are released
}

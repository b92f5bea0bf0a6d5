// Direct-from-disk streaming through the whole chain: a packed bin written to disk, a patch that
// streams, the loading task, the voices with their stream buffers and the streaming pool.

#include "StreamingInstrument.h"

#include "bins/DFD.h"
#include "bins/SampleBin.h"
#include "bins/SampleBinSample.h"
#include "processor/PluginProcessor.h"
#include "sampler/Voice.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane::streaming;
using quorvane::test::TemporaryFolder;

namespace
{
constexpr int preload = 44100;
constexpr int loadFrames = 22050;
constexpr int loadAtFramesLeft = 11025;

// Ten full chunks after the preload and a last one of 1234 frames.
constexpr int longMonoFrames = preload + 10 * loadFrames + 1234;
constexpr int longStereoFrames = 250001;

enum Key
{
    longMono = 60,
    longStereo = 62,
    edge88200 = 64,
    edge88201 = 66,
    shortSample = 68
};

const std::vector<SampleShape>& librarySamples()
{
    static const std::vector<SampleShape> samples {
        { "Long Mono", 1, longMonoFrames, longMono },
        { "Long Stereo", 2, longStereoFrames, longStereo },
        { "Edge 88200", 1, 88200, edge88200 },
        { "Edge 88201", 1, 88201, edge88201 },
        { "Short", 1, 30000, shortSample },
    };
    return samples;
}

// Sizes beyond the parameters' ranges (preload above 88200, chunks above 44100 frames) and a
// load-at-frames-left that differs from the parameter's default.
constexpr PatchShape largeSizes { 100000, 50000, 2000, 4, 8 };

// One library for the whole program: "Streaming" with eight buffers, "Two Buffers" with two, "Large
// Sizes" with the sizes above.
const juce::File& library()
{
    static TemporaryFolder folder;
    static const bool written = [] {
        ErrorInfo errors;
        PatchShape patch { preload, loadFrames, loadAtFramesLeft, 8, 8 };
        bool ok = writeInstrument (folder.get(), "Streaming", librarySamples(), patch, errors);
        patch.numBuffers = 2;
        ok = ok && writeInstrument (folder.get(), "Two Buffers", { librarySamples()[0], librarySamples()[1] }, patch, errors);
        ok = ok && writeInstrument (folder.get(), "Large Sizes", { librarySamples()[0], librarySamples()[1] }, largeSizes, errors);
        EXPECT_TRUE (ok) << errors.messages.joinIntoString ("\n");
        return ok;
    }();
    juce::ignoreUnused (written);
    return folder.get();
}

float expectedFrame (int sampleIndex, int channel, juce::int64 frame)
{
    return sampleValue (sampleIndex, channel, frame);
}

struct StreamingProcessor
{
    explicit StreamingProcessor (int patch, bool offline = false, const char* instrument = "Streaming", int block = 128,
                                 const juce::File& libraryFolder = library())
        : processor (std::make_unique<SimpleSamplerComponentAudioProcessor> (InstrumentLibrary::Locations { {}, {}, libraryFolder })),
          blockSize (block)
    {
        processor->setNonRealtime (offline);
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        ErrorInfo errors;
        EXPECT_TRUE (processor->loadInstrument (instrument, errors)) << errors.messages.joinIntoString ("\n");
        processor->setPatch (patch, errors);
        EXPECT_FALSE (errors.error) << errors.messages.joinIntoString ("\n");
    }

    // Renders numSamples in host blocks, the events at their positions from the current sample on;
    // with drain, waits after every block until the streaming pool has nothing left to do.
    juce::AudioBuffer<float> render (const juce::MidiBuffer& midi, int numSamples, bool drain = false)
    {
        juce::AudioBuffer<float> result (2, numSamples);
        result.clear();
        juce::AudioBuffer<float> block (processor->getTotalNumOutputChannels(), blockSize);
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int length = juce::jmin (blockSize, numSamples - start);
            block.setSize (block.getNumChannels(), length, false, false, true);
            block.clear();
            juce::MidiBuffer blockMidi;
            for (const auto event : midi)
                if (event.samplePosition >= now + start && event.samplePosition < now + start + length)
                    blockMidi.addEvent (event.getMessage(), event.samplePosition - now - start);
            processor->processBlock (block, blockMidi);
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                result.addFrom (channel % 2, start, block, channel, 0, length);
            if (drain)
                drainPool();
        }
        now += numSamples;
        return result;
    }

    void drainPool()
    {
        while (processor->getStreamingPool().getNumJobs() > 0)
            juce::Thread::sleep (1);
    }

    Voice& voice (int index) { return *static_cast<Voice*> (processor->getSampler().getVoice (index)); }

    // The voice playing key, or null.
    Voice* voicePlaying (int key)
    {
        for (int i = 0; i < processor->getSampler().getNumVoices(); ++i)
            if (voice (i).isVoiceActive() && voice (i).getCurrentlyPlayingNote() == key)
                return &voice (i);
        return nullptr;
    }

    int underruns()
    {
        int total = 0;
        for (int i = 0; i < processor->getSampler().getNumVoices(); ++i)
            total += voice (i).getStreamUnderruns();
        return total;
    }

    SampleBinSample* sample (const char* name) { return processor->getDataContainer().sampleBin->getSample (name); }

    std::unique_ptr<SimpleSamplerComponentAudioProcessor> processor;
    int blockSize;
    int now = 0;  // samples rendered so far
};

juce::MidiBuffer notesAt (std::initializer_list<std::pair<int, int>> onsets)
{
    juce::MidiBuffer midi;
    for (auto [key, position] : onsets)
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), position);
    return midi;
}

void expectIdentical (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual, const char* what)
{
    ASSERT_EQ (expected.getNumSamples(), actual.getNumSamples());
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (expected.getSample (channel, i), actual.getSample (channel, i)) << what << ": channel " << channel << " sample " << i;
}
}  // namespace

TEST (Streaming, loadsWholeUpToPreloadPlusTwoChunksAndStreamsBeyond)
{
    StreamingProcessor streaming (streamPatch);
    struct Case
    {
        const char* name;
        bool streamed;
        int framesInMemory;
    };
    for (const auto& c : { Case { "Edge 88200", false, 88200 }, Case { "Edge 88201", true, preload },
                           Case { "Long Stereo", true, preload }, Case { "Short", false, 30000 } })
    {
        auto* sample = streaming.sample (c.name);
        ASSERT_NE (sample, nullptr) << c.name;
        EXPECT_EQ (sample->isStreamed(), c.streamed) << c.name;
        ASSERT_NE (sample->getData(), nullptr) << c.name;
        EXPECT_EQ (sample->getData()->getNumSamples(), c.framesInMemory) << c.name;
        EXPECT_EQ (sample->getStreamReader() != nullptr, c.streamed) << c.name;
    }
    EXPECT_EQ (streaming.sample ("Long Stereo")->getData()->getNumChannels(), 2);
    EXPECT_EQ (streaming.processor->getStreamBuffers().size(), 8u);

    StreamingProcessor whole (wholePatch);
    EXPECT_FALSE (whole.sample ("Edge 88201")->isStreamed());
    EXPECT_EQ (whole.sample ("Edge 88201")->getData()->getNumSamples(), 88201);
}

TEST (Streaming, chunksAreRequestedAtTheirPointsAndLandInAlternateHalves)
{
    StreamingProcessor streaming (streamPatch);
    streaming.render (notesAt ({ { longMono, 0 } }), 33075);
    auto* voice = streaming.voicePlaying (longMono);
    ASSERT_NE (voice, nullptr);
    auto* buffer = voice->getLayerPlayer (0).loader;
    ASSERT_NE (buffer, nullptr);

    // Position 33075: not yet past preload - loadAtFramesLeft. 33076: the first chunk is asked for.
    streaming.render ({}, 1, true);
    EXPECT_FALSE (buffer->requested[0]);
    streaming.render ({}, 1, true);
    EXPECT_TRUE (buffer->requested[0]);
    EXPECT_FALSE (buffer->requested[1]);

    // Frames 44100 .. 66149 sit in half 0.
    for (int i : { 0, 1, 12345, loadFrames - 1 })
        EXPECT_NEAR (buffer->audio.getSample (0, i), expectedFrame (0, 0, preload + i), 1.0e-4) << i;

    // The second chunk: not at 55125, at 55126 (L = 11026), into half 1.
    streaming.render ({}, 55125 - streaming.now, true);
    EXPECT_FALSE (buffer->requested[1]);
    streaming.render ({}, 1, true);
    EXPECT_FALSE (buffer->requested[1]);
    ASSERT_EQ (streaming.now, 55126);
    streaming.render ({}, 1, true);
    EXPECT_TRUE (buffer->requested[1]);
    EXPECT_FALSE (buffer->requested[0]);
    for (int i : { 0, 777, loadFrames - 1 })
        EXPECT_NEAR (buffer->audio.getSample (0, loadFrames + i), expectedFrame (0, 0, preload + loadFrames + i), 1.0e-4) << i;

    // The third chunk goes back to half 0 once L passes 2K - A = 33075, that is at 77176.
    streaming.render ({}, 77176 - streaming.now, true);
    EXPECT_FALSE (buffer->requested[0]);
    streaming.render ({}, 1, true);
    EXPECT_TRUE (buffer->requested[0]);
    EXPECT_NEAR (buffer->audio.getSample (0, 5), expectedFrame (0, 0, preload + 2 * loadFrames + 5), 1.0e-4);
    EXPECT_EQ (streaming.underruns(), 0);
}

TEST (Streaming, lastChunkReadsOnlyTheFramesLeftAndTheNotePlaysToTheEnd)
{
    StreamingProcessor streaming (streamPatch);
    // The last chunk (number 10, 1234 frames from 264600) is due after 253575 and goes to half 0.
    streaming.render (notesAt ({ { longMono, 0 } }), 253576, true);
    auto* voice = streaming.voicePlaying (longMono);
    ASSERT_NE (voice, nullptr);
    auto* buffer = voice->getLayerPlayer (0).loader;
    ASSERT_NE (buffer, nullptr);
    ASSERT_FALSE (buffer->requested[0]);

    constexpr float sentinel = 7.0f;
    for (int i = 0; i < loadFrames; ++i)
        buffer->audio.setSample (0, i, sentinel);
    streaming.render ({}, 1, true);
    ASSERT_TRUE (buffer->requested[0]);
    constexpr int lastChunkFrames = longMonoFrames - preload - 10 * loadFrames;
    EXPECT_NEAR (buffer->audio.getSample (0, 0), expectedFrame (0, 0, preload + 10 * loadFrames), 1.0e-4);
    EXPECT_NEAR (buffer->audio.getSample (0, lastChunkFrames - 1), expectedFrame (0, 0, longMonoFrames - 1), 1.0e-4);
    EXPECT_EQ (buffer->audio.getSample (0, lastChunkFrames), sentinel);
    EXPECT_EQ (buffer->audio.getSample (0, loadFrames - 1), sentinel);

    // The note plays its last frames (from the ring) and ends; the buffer is back in the pool.
    const int tailStart = streaming.now;
    auto tail = streaming.render ({}, longMonoFrames - tailStart + 100, true);
    const int lastPlayed = longMonoFrames - 2 - tailStart;  // the last position with two frames to read
    EXPECT_NE (tail.getSample (0, lastPlayed), 0.0f);
    EXPECT_EQ (tail.getSample (0, lastPlayed + 2), 0.0f);
    EXPECT_EQ (streaming.voicePlaying (longMono), nullptr);
    EXPECT_TRUE (buffer->free);
    EXPECT_EQ (streaming.underruns(), 0);
}

TEST (Streaming, playsExactlyLikeTheWholeSampleInRealTimeAndOffline)
{
    // Mono and stereo, at pitch and a semitone up (fractional positions across chunk borders), a
    // note released and played again (a returned buffer reused), and notes that run to the ends of
    // their samples; several voices at once.
    juce::MidiBuffer midi = notesAt ({ { longMono, 0 }, { longStereo + 1, 300 }, { longStereo, 2000 }, { longMono + 1, 4000 }, { edge88201, 50 }, { edge88200 + 1, 100 }, { shortSample, 10 } });
    midi.addEvent (juce::MidiMessage::noteOff (1, longMono + 1), 150000);
    midi.addEvent (juce::MidiMessage::noteOn (1, longMono + 1, (juce::uint8) 90), 160000);
    constexpr int length = longMonoFrames + 8000;

    struct Mode
    {
        const char* name;
        bool offline;
        bool drain;
        int block;
    };
    for (const auto& mode : { Mode { "real time, pool drained after every block", false, true, 128 },
                              Mode { "offline, never drained, large blocks", true, false, 4096 } })
    {
        StreamingProcessor whole (wholePatch, mode.offline, "Streaming", mode.block);
        StreamingProcessor streaming (streamPatch, mode.offline, "Streaming", mode.block);
        const auto expected = whole.render (midi, length);
        const auto actual = streaming.render (midi, length, mode.drain);

        EXPECT_GT (expected.getMagnitude (0, 0, length), 0.5f) << mode.name;
        EXPECT_GT (expected.getMagnitude (1, longMonoFrames - 2000, 1000), 0.1f) << mode.name;
        expectIdentical (expected, actual, mode.name);
        EXPECT_EQ (streaming.underruns(), 0) << mode.name;

        // Notes that ended gave their buffers back: only the note still playing holds one.
        int held = 0;
        for (auto& buffer : streaming.processor->getStreamBuffers())
            held += buffer->free ? 0 : 1;
        EXPECT_EQ (held, 1) << mode.name;
        ASSERT_NE (streaming.voicePlaying (longMono + 1), nullptr) << mode.name;
        EXPECT_NE (streaming.voicePlaying (longMono + 1)->getLayerPlayer (0).loader, nullptr) << mode.name;
    }
}

TEST (Streaming, aBufferGivenBackServesTheNextNoteAtOnceWithItsOwnFrames)
{
    StreamingProcessor streaming (streamPatch);
    StreamingProcessor whole (wholePatch);

    // The first note asks for its first chunk and is cut before the job may have run.
    streaming.render (notesAt ({ { longMono, 0 } }), 33200);
    auto* first = streaming.voicePlaying (longMono);
    ASSERT_NE (first, nullptr);
    auto* buffer = first->getLayerPlayer (0).loader;
    ASSERT_TRUE (buffer->requested[0]);
    {
        const juce::ScopedLock lock (streaming.processor->getSampler().getLock());
        first->stopNote (0.0f, false);
    }
    EXPECT_TRUE (buffer->free);
    EXPECT_FALSE (buffer->requested[0]);

    // The next note takes the same buffer and plays its own sample, not the frames of the old job.
    const int start = streaming.now;
    streaming.render (notesAt ({ { longStereo, start } }), 128, true);
    auto* second = streaming.voicePlaying (longStereo);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getLayerPlayer (0).loader, buffer);

    const auto actual = streaming.render ({}, 120000, true);
    whole.render ({}, start);
    whole.render (notesAt ({ { longStereo, start } }), 128);
    const auto expected = whole.render ({}, 120000);
    expectIdentical (expected, actual, "second note");
}

TEST (Streaming, aHeadWithoutAStreamBufferStopsAtTheEndOfItsPreload)
{
    // Two buffers, three streamed notes: the third plays its preloaded frames exactly, then falls
    // silent and ends, while the other two play on.
    StreamingProcessor streaming (streamPatch, false, "Two Buffers");
    StreamingProcessor allThree (wholePatch, false, "Two Buffers");
    StreamingProcessor firstTwo (wholePatch, false, "Two Buffers");
    constexpr int onset = 10;
    const auto two = notesAt ({ { longMono, 0 }, { longMono + 1, 0 } });
    const auto three = notesAt ({ { longMono, 0 }, { longMono + 1, 0 }, { longStereo, onset } });

    const auto actual = streaming.render (three, 128, true);
    auto* third = streaming.voicePlaying (longStereo);
    ASSERT_NE (third, nullptr);
    EXPECT_EQ (third->getLayerPlayer (0).loader, nullptr);
    EXPECT_EQ (third->getLayerPlayer (0).length, preload);

    constexpr int length = preload + 4000;
    juce::AudioBuffer<float> out (2, length);
    out.makeCopyOf (actual);
    out.setSize (2, length, true, true);
    out.copyFrom (0, 128, streaming.render ({}, length - 128, true), 0, 0, length - 128);
    EXPECT_EQ (streaming.voicePlaying (longStereo), nullptr);
    EXPECT_NE (streaming.voicePlaying (longMono), nullptr);
    EXPECT_EQ (streaming.underruns(), 0);

    const auto withThird = allThree.render (three, length);
    const auto withoutThird = firstTwo.render (two, length);
    const int preloadEnd = onset + preload;  // the output sample at which the third note's preload runs out
    for (int i = 0; i < length; i += 7)
    {
        if (i < preloadEnd - 1)
            ASSERT_EQ (out.getSample (0, i), withThird.getSample (0, i)) << i;
        else if (i > preloadEnd + 1)
            ASSERT_EQ (out.getSample (0, i), withoutThird.getSample (0, i)) << i;
    }
}

// A user may replace or cut a bin while it plays. The frames that are gone play as silence, the note
// goes on, and the processor reports the bin once; reading the stream through a memory mapping
// instead killed the process with a bus error.
TEST (Streaming, aBinCutShortWhileNotesStreamPlaysSilenceAndIsReportedOnce)
{
    TemporaryFolder folder;
    ErrorInfo errors;
    ASSERT_TRUE (writeInstrument (folder.get(), "Shrinking", { librarySamples()[0] },
                                  PatchShape { preload, loadFrames, loadAtFramesLeft, 8, 8 }, errors))
        << errors.messages.joinIntoString ("\n");
    StreamingProcessor streaming (streamPatch, true, "Shrinking", 128, folder.get());
    auto* sample = streaming.sample ("Long Mono");
    ASSERT_NE (sample, nullptr);
    ASSERT_TRUE (sample->isStreamed());

    const int cutFrame = preload + 4 * loadFrames;
    auto played = streaming.render (notesAt ({ { longMono, 0 } }), preload + 2 * loadFrames, true);
    EXPECT_GT (played.getMagnitude (0, preload + loadFrames, loadFrames), 0.1f);

    auto binFile = streaming.processor->getDataContainer().sampleBin->getBinFile();
    {
        juce::FileOutputStream out (binFile);
        ASSERT_TRUE (out.setPosition ((juce::int64) sample->getDataOffset() + 2 * (juce::int64) cutFrame));
        ASSERT_TRUE (out.truncate().wasOk());
    }
    ASSERT_LT (binFile.getSize(), (juce::int64) sample->getDataOffset() + sample->getSizeInBytes());

    const int rest = 4 * loadFrames;
    auto afterCut = streaming.render ({}, rest, true);
    ASSERT_NE (streaming.voicePlaying (longMono), nullptr) << "the note goes on";
    const int cutInRest = cutFrame - (preload + 2 * loadFrames);
    EXPECT_GT (afterCut.getMagnitude (0, 0, cutInRest), 0.1f) << "frames before the cut still play";
    EXPECT_EQ (afterCut.getMagnitude (0, cutInRest + 2, rest - cutInRest - 2), 0.0f) << "frames after the cut are silent";

    auto& startupErrors = streaming.processor->getDataContainer().startupErrors;
    const auto before = startupErrors.messages.size();
    streaming.processor->reportStreamingProblems();
    streaming.processor->reportStreamingProblems();
    ASSERT_EQ (startupErrors.messages.size(), before + 1);
    EXPECT_EQ (startupErrors.messages[before], "Bin file " + binFile.getFullPathName()
                                                   + " is shorter than when it was loaded: sample Long Mono plays silence where its data is missing.");
}

TEST (Streaming, notesPlayToTheirEndWithTheSizesTheirSamplesWereLoadedWith)
{
    // A patch whose sizes lie beyond the parameters' ranges, and a patch whose streaming parameters the
    // host moves after the samples were loaded: the notes stream to their ends all the same.
    struct Case
    {
        const char* instrument;
        bool hostMovesParameters;
    };
    const auto midi = notesAt ({ { longMono, 0 }, { longStereo + 1, 300 } });
    constexpr int length = longMonoFrames + 2000;
    for (const auto& c : { Case { "Large Sizes", false }, Case { "Streaming", true } })
    {
        StreamingProcessor whole (wholePatch, false, c.instrument);
        StreamingProcessor streaming (streamPatch, false, c.instrument);
        ASSERT_TRUE (streaming.sample ("Long Mono")->isStreamed()) << c.instrument;
        if (c.hostMovesParameters)
        {
            // Off, and every size at the bottom of its range.
            auto& p = streaming.processor->getDataContainer().parameters;
            p.dfd->setValueNotifyingHost (0.0f);
            p.dfdPreloadFrames->setValueNotifyingHost (0.0f);
            p.dfdLoadFrames->setValueNotifyingHost (0.0f);
            p.dfdLoadAtFramesLeft->setValueNotifyingHost (0.0f);
        }

        const auto expected = whole.render (midi, length);
        const auto actual = streaming.render (midi, length, true);
        EXPECT_GT (expected.getMagnitude (0, longMonoFrames - 3000, 1000), 0.1f) << c.instrument;
        expectIdentical (expected, actual, c.instrument);
        EXPECT_EQ (streaming.underruns(), 0) << c.instrument;
    }
}

TEST (Streaming, thePatchsLoadAtFramesLeftDecidesWhenTheFirstChunkIsAskedFor)
{
    StreamingProcessor streaming (streamPatch, false, "Large Sizes");
    EXPECT_EQ (roundedValue (*streaming.processor->getDataContainer().parameters.dfdLoadAtFramesLeft), largeSizes.loadAtFramesLeft);

    // Preload 100000, asked for once the position passes 100000 - 2000.
    const int due = largeSizes.preloadFrames - largeSizes.loadAtFramesLeft;
    streaming.render (notesAt ({ { longMono, 0 } }), due);
    auto* voice = streaming.voicePlaying (longMono);
    ASSERT_NE (voice, nullptr);
    auto* buffer = voice->getLayerPlayer (0).loader;
    ASSERT_NE (buffer, nullptr);
    EXPECT_EQ (buffer->getLoadFrames(), largeSizes.loadFrames);
    streaming.render ({}, 1, true);
    EXPECT_FALSE (buffer->requested[0]);
    streaming.render ({}, 1, true);
    EXPECT_TRUE (buffer->requested[0]);
}

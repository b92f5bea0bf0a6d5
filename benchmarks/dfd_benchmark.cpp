// Direct-from-disk streaming: memory and real-time behaviour on an instrument larger than 1 GiB.
//
// The program writes a packed bin of 32 long stereo samples (16 bits, 8388608 frames each: 1 GiB of
// sample data, almost three minutes per sample) into a temporary folder under the working folder,
// and deletes it at the end. Then:
//   StreamingPatch  loads the patch that streams (preload 44100, chunks of 22050, asked for 11025
//                   frames ahead, 32 buffers), reads the resident memory after loading, then plays 32
//                   notes at once paced at real time (blocks of 128 at 48 kHz) for 60 s, reading the
//                   resident memory while they play and counting the blocks in which a voice needed
//                   ring frames whose chunk had not arrived (late blocks; the aim is 0).
//   WholePatch      loads the same sounds whole and reads the resident memory after loading and
//                   while the 32 notes play (rendered as fast as possible for 5 s of audio).
// Resident memory is reported as a whole and split into anonymous memory (what the program holds)
// and mapped file pages (the program's own binaries; streamed samples are read with plain reads, so
// the bin's data stays in the page cache, outside the program).

#include "../tests/bins/StreamingInstrument.h"

#include "processor/PluginProcessor.h"
#include "sampler/Voice.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

namespace
{
constexpr int numSamples = 32;
constexpr int framesPerSample = 8388608;  // 32 samples * 8388608 frames * 4 bytes = 1 GiB
constexpr double rate = 48000.0;
constexpr int blockSize = 128;
constexpr double realTimeSeconds = 60.0;
constexpr double wholePlaySeconds = 5.0;
constexpr const char* instrumentName = "DFD Benchmark";

using namespace quorvane::streaming;

struct Memory
{
    double residentMB = 0.0;
    double anonymousMB = 0.0;
    double fileMB = 0.0;
};

Memory readMemory()
{
    Memory memory;
    std::ifstream status ("/proc/self/status");
    std::string key;
    double kilobytes = 0.0;
    std::string unit;
    while (status >> key)
    {
        if (key == "VmRSS:" || key == "RssAnon:" || key == "RssFile:")
        {
            status >> kilobytes >> unit;
            const double megabytes = kilobytes / 1024.0;
            if (key == "VmRSS:")
                memory.residentMB = megabytes;
            else if (key == "RssAnon:")
                memory.anonymousMB = megabytes;
            else
                memory.fileMB = megabytes;
        }
        else
        {
            std::string rest;
            std::getline (status, rest);
        }
    }
    return memory;
}

void report (benchmark::State& state, const char* prefix, const Memory& memory)
{
    state.counters[std::string (prefix) + "_RSS_MB"] = memory.residentMB;
    state.counters[std::string (prefix) + "_anon_MB"] = memory.anonymousMB;
    state.counters[std::string (prefix) + "_file_MB"] = memory.fileMB;
}

const juce::File& libraryFolder()
{
    static const juce::File folder = juce::File ("/work").getChildFile ("dfd-benchmark-" + juce::String (juce::Time::currentTimeMillis()));
    return folder;
}

bool ensureInstrument()
{
    static const bool written = [] {
        std::vector<SampleShape> samples;
        for (int i = 0; i < numSamples; ++i)
            samples.push_back ({ "Long " + juce::String (i), 2, framesPerSample, 20 + 2 * i });
        ErrorInfo errors;
        const PatchShape patch { 44100, 22050, 11025, numSamples, numSamples };
        const auto started = std::chrono::steady_clock::now();
        const bool ok = writeInstrument (libraryFolder(), instrumentName, samples, patch, errors);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        const auto bytes = libraryFolder().getChildFile (juce::String (instrumentName) + ".bin").getSize();
        std::printf ("Instrument written in %.1f s: %.1f MiB packed bin%s%s\n", seconds, (double) bytes / (1 << 20),
                     ok ? "" : ", failed: ", errors.messages.joinIntoString ("; ").toRawUTF8());
        return ok;
    }();
    return written;
}

struct Player
{
    explicit Player (int patch, bool& ok)
        : processor (std::make_unique<SimpleSamplerComponentAudioProcessor> (InstrumentLibrary::Locations { {}, {}, libraryFolder() }))
    {
        processor->setNonRealtime (false);
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
        ErrorInfo errors;
        ok = processor->loadInstrument (instrumentName, errors);
        if (ok)
            processor->setPatch (patch, errors);
        ok = ok && ! errors.error;
        if (! ok)
            std::printf ("Loading failed: %s\n", errors.messages.joinIntoString ("; ").toRawUTF8());
        block.setSize (processor->getTotalNumOutputChannels(), blockSize);
    }

    void startAllNotes()
    {
        for (int i = 0; i < numSamples; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 20 + 2 * i, (juce::uint8) 100), 0);
    }

    void renderBlock()
    {
        block.clear();
        processor->processBlock (block, midi);
        midi.clear();
    }

    int sounding()
    {
        int count = 0;
        for (int i = 0; i < processor->getSampler().getNumVoices(); ++i)
            count += processor->getSampler().getVoice (i)->isVoiceActive() ? 1 : 0;
        return count;
    }

    int underruns()
    {
        int total = 0;
        for (int i = 0; i < processor->getSampler().getNumVoices(); ++i)
            if (auto* voice = dynamic_cast<Voice*> (processor->getSampler().getVoice (i)))
                total += voice->getStreamUnderruns();
        return total;
    }

    std::unique_ptr<SimpleSamplerComponentAudioProcessor> processor;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
};

// Resident memory before loading, after loading and while the notes play.
struct Footprint
{
    Memory before, loaded, playing;
};

void report (benchmark::State& state, const char* label, const Footprint& footprint)
{
    report (state, "before", footprint.before);
    report (state, "loaded", footprint.loaded);
    report (state, "playing", footprint.playing);
    const auto& [before, loaded, playing] = footprint;
    std::printf ("%s memory MB (resident / anonymous / mapped file): before %.1f / %.1f / %.1f, loaded %.1f / %.1f / %.1f, "
                 "playing %.1f / %.1f / %.1f\n",
                 label, before.residentMB, before.anonymousMB, before.fileMB, loaded.residentMB, loaded.anonymousMB, loaded.fileMB,
                 playing.residentMB, playing.anonymousMB, playing.fileMB);
}

// Writes the instrument if needed and loads one of its patches, noting the memory before and after;
// null (and the benchmark skipped) when either fails.
std::unique_ptr<Player> loadPatch (benchmark::State& state, int patch, Footprint& footprint)
{
    if (! ensureInstrument())
    {
        state.SkipWithError ("instrument not written");
        return nullptr;
    }
    footprint.before = readMemory();
    bool ok = false;
    auto player = std::make_unique<Player> (patch, ok);
    if (! ok)
    {
        state.SkipWithError ("load failed");
        return nullptr;
    }
    footprint.loaded = readMemory();
    return player;
}

void StreamingPatch (benchmark::State& state)
{
    for (auto _ : state)
    {
        Footprint footprint;
        auto player = loadPatch (state, streamPatch, footprint);
        if (player == nullptr)
            return;

        player->startAllNotes();
        const auto blockPeriod = std::chrono::duration<double> (blockSize / rate);
        const int blocks = (int) (realTimeSeconds * rate / blockSize);
        int lateBlocks = 0;
        int behindScheduleBlocks = 0;  // finished after their slot in real time (render time plus wake-up delays)
        double slowestBlockMs = 0.0;
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < blocks; ++n)
        {
            const int underrunsBefore = player->underruns();
            const auto blockStart = std::chrono::steady_clock::now();
            player->renderBlock();
            const auto blockEnd = std::chrono::steady_clock::now();
            lateBlocks += player->underruns() > underrunsBefore ? 1 : 0;
            const double blockMs = std::chrono::duration<double, std::milli> (blockEnd - blockStart).count();
            slowestBlockMs = std::max (slowestBlockMs, blockMs);
            const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockPeriod * (n + 1));
            behindScheduleBlocks += blockEnd > deadline ? 1 : 0;
            if (n % 3750 == 1875)  // every 10 s of audio
            {
                const auto now = readMemory();
                if (now.residentMB > footprint.playing.residentMB)
                    footprint.playing = now;
            }
            std::this_thread::sleep_until (deadline);
        }
        const int soundingAtEnd = player->sounding();

        state.counters["blocks"] = blocks;
        state.counters["late_blocks"] = lateBlocks;
        state.counters["behind_schedule_blocks"] = behindScheduleBlocks;
        state.counters["slowest_block_ms"] = slowestBlockMs;
        state.counters["voices_at_end"] = soundingAtEnd;
        std::printf ("Streaming: %d blocks (%.0f s) with 32 voices, %d late blocks, %d blocks finished behind schedule, "
                     "slowest block %.3f ms, %d voices sounding at the end\n",
                     blocks, realTimeSeconds, lateBlocks, behindScheduleBlocks, slowestBlockMs, soundingAtEnd);
        report (state, "Streaming", footprint);
    }
}

void WholePatch (benchmark::State& state)
{
    for (auto _ : state)
    {
        Footprint footprint;
        auto player = loadPatch (state, wholePatch, footprint);
        if (player == nullptr)
            return;

        player->startAllNotes();
        const int blocks = (int) (wholePlaySeconds * rate / blockSize);
        for (int n = 0; n < blocks; ++n)
            player->renderBlock();
        footprint.playing = readMemory();
        const int soundingAtEnd = player->sounding();

        state.counters["voices_at_end"] = soundingAtEnd;
        std::printf ("Whole: %d voices sounding after %.0f s\n", soundingAtEnd, wholePlaySeconds);
        report (state, "Whole", footprint);
    }
}

BENCHMARK (StreamingPatch)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (WholePatch)->Iterations (1)->Unit (benchmark::kSecond);
}  // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    // Expected streaming footprint: 32 preloads of 44100 stereo frames and 32 rings of 2 x 22050.
    std::printf ("Preloads %.1f MB, stream buffers %.1f MB\n", numSamples * 44100.0 * 2 * 4 / (1 << 20),
                 numSamples * 2 * 44100.0 * 4 / (1 << 20));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    libraryFolder().deleteRecursively();
    return 0;
}

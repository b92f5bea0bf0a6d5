// Loading a large packed instrument: from loadInstrument to the end of setPatch, beside reading the
// same file into memory and converting its samples with a straightforward loop. Also the real-time
// factor of rendering the demo song through the processor.

#include "LargeInstrument.h"

#include "bins/SampleBin.h"
#include "demo/DemoInstruments.h"
#include "processor/MidiFileInput.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// Passed to LargeInstrument::write as the instrument's size. The MB counters below use the
// generated bin's real size on disk, not this number.
constexpr int instrumentMegabytes = 512;

// Holds the folder and the generated bin for the whole run. Both benchmarks that call fixture()
// share them, and the destructor removes the folder after main returns.
struct Fixture
{
    Fixture()
    {
        // Uses /work when that directory exists, and the system temporary directory otherwise.
        folder = juce::File ("/work").isDirectory() ? juce::File ("/work/quorvane-loading-benchmark")
                                                    : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quorvane-loading-benchmark");
        // Empties the folder first, so the generated instrument is written into an empty
        // directory.
        folder.deleteRecursively();
        folder.createDirectory();
        // The returned bin file is checked with existsAsFile before timing; a missing file means
        // generation failed.
        bin = LargeInstrument::write (folder, instrumentMegabytes, 10.0, 24);
    }
    ~Fixture() { folder.deleteRecursively(); }

    juce::File folder, bin;
};

Fixture& fixture()
{
    // Built on the first call, by whichever benchmark runs first, and before that benchmark's
    // timed loop, so writing the large instrument is never part of a measured iteration.
    static Fixture instance;
    return instance;
}

double megabytes (juce::int64 bytes)
{
    // Binary megabytes: 536870912 bytes gives 512.0.
    return (double) bytes / (1024.0 * 1024.0);
}

void loadInstrumentAndPatch (benchmark::State& state)
{
    // Keeps JUCE initialised for as long as the processor below exists.
    juce::ScopedJuceInitialiser_GUI juce;
    auto& f = fixture();
    if (! f.bin.existsAsFile())
    {
        state.SkipWithError ("could not generate the instrument");
        return;
    }
    // Gets the fixture's folder as its third constructor argument, the same folder
    // LargeInstrument::write filled, before loadInstrument is asked for LargeInstrument::name.
    SimpleSamplerComponentAudioProcessor processor ({ {}, {}, f.folder });
    // Prepared once, before the loop, so the timed part covers only loading and setting the patch.
    processor.prepareToPlay (48000.0, 128);

    for (auto _ : state)
    {
        ErrorInfo errors;
        processor.loadInstrument (LargeInstrument::name, errors);
        processor.setPatch (0, errors);
        if (errors.error)
            state.SkipWithError (errors.messages.joinIntoString (" ").toRawUTF8());
        // Freeing happens with the clock paused, so each timed iteration starts with no instrument
        // loaded and the release cost stays out of the figure.
        state.PauseTiming();
        processor.freeInstrument();
        state.ResumeTiming();
    }
    state.counters["MB"] = megabytes (f.bin.getSize());
    // An iteration-invariant rate: the size is multiplied by the iteration count and divided by
    // the wall time. Three loads of 512 MB in 6 s give 256 MB/s.
    state.counters["MB/s"] = benchmark::Counter (megabytes (f.bin.getSize()), benchmark::Counter::kIsIterationInvariantRate);
}

// The reference: the whole file read into memory, then every sample's big-endian 24-bit interleaved
// frames converted into separate float channels.
void readAndConvertReference (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto& f = fixture();
    SampleBin layout;
    ErrorInfo errors;
    // Only the layout is used, meaning each sample's data offset and length. It is read once,
    // outside the loop, so the timed part is the file read plus the conversion.
    layout.read (f.bin.getFullPathName(), false, errors);
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> converted;

    for (auto _ : state)
    {
        // A fresh block on each iteration, so allocating the whole file is part of the reference
        // as well.
        juce::MemoryBlock file;
        f.bin.loadFileAsData (file);
        converted.clear();
        auto* bytes = static_cast<const uint8_t*> (file.getData());
        for (auto& sample : layout.getSamples())
        {
            const int frames = sample->getLengthInSamples();
            auto buffer = std::make_unique<juce::AudioBuffer<float>> (2, frames);
            auto* left = buffer->getWritePointer (0);
            auto* right = buffer->getWritePointer (1);
            // The offset counts from the start of the file, the same block that loadFileAsData
            // filled.
            const uint8_t* source = bytes + sample->getDataOffset();
            // 2^23, the magnitude of the most negative 24-bit value, so results fall in [-1, 1).
            constexpr float scale = 1.0f / 8388608.0f;
            // Six bytes per frame: three big-endian bytes for the left channel, then three for the
            // right.
            for (int i = 0; i < frames; ++i, source += 6)
            {
                // The three bytes go into the top 24 bits of a 32-bit word, which is made signed
                // and shifted right by 8 to carry the sign down. Bytes FF FF FF give 0xFFFFFF00,
                // then -256, then -1. Bytes 7F FF FF give 8388607, just under 1.0.
                left[i] = (float) ((int32_t) ((uint32_t) source[0] << 24 | (uint32_t) source[1] << 16 | (uint32_t) source[2] << 8) >> 8) * scale;
                right[i] = (float) ((int32_t) ((uint32_t) source[3] << 24 | (uint32_t) source[4] << 16 | (uint32_t) source[5] << 8) >> 8) * scale;
            }
            converted.push_back (std::move (buffer));
        }
        benchmark::DoNotOptimize (converted.data());
    }
    state.counters["MB"] = megabytes (f.bin.getSize());
    state.counters["MB/s"] = benchmark::Counter (megabytes (f.bin.getSize()), benchmark::Counter::kIsIterationInvariantRate);
}

// Rendering the demo song offline through the processor, as quorvane-render does.
void renderDemoSong (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Calling fixture() here also writes the large instrument if no benchmark before this one has.
    auto folder = fixture().folder.getChildFile ("demo");
    ErrorInfo errors;
    DemoInstruments::writeAll (folder, errors);
    auto songFile = folder.getChildFile ("song.mid");
    DemoInstruments::writeDemoSong (songFile, errors);

    juce::MidiMessageSequence sequence;
    juce::String midiError;
    if (! MidiFileInput::read (songFile, sequence, midiError))
    {
        state.SkipWithError (midiError.toRawUTF8());
        return;
    }

    constexpr double rate = 48000.0;
    constexpr int block = 512;
    // Two seconds past the last event: a 30 s song gives 32 × 48000 = 1536000 samples, or 3000
    // blocks of 512.
    const auto totalSamples = (int) ((sequence.getEndTime() + 2.0) * rate);

    SimpleSamplerComponentAudioProcessor processor ({ {}, {}, folder });
    processor.setBusesLayout (SimpleSamplerComponentAudioProcessor::allOutputBusesStereo());
    processor.setNonRealtime (true);
    processor.prepareToPlay (rate, block);
    processor.loadInstrument (DemoInstruments::keysName, errors);
    processor.setPatch (0, errors);

    juce::AudioBuffer<float> buffer (16, block);
    for (auto _ : state)
    {
        // Walks the sequence in order, moving each event whose sample time falls before the end of
        // this block into the block.
        int next = 0;
        for (int position = 0; position < totalSamples; position += block)
        {
            juce::MidiBuffer midi;
            while (next < sequence.getNumEvents()
                   && sequence.getEventPointer (next)->message.getTimeStamp() * rate < position + block)
            {
                auto& message = sequence.getEventPointer (next++)->message;
                if (! message.isMetaEvent())
                    midi.addEvent (message, juce::jmax (0, (int) (message.getTimeStamp() * rate) - position));
            }
            processor.processBlock (buffer, midi);
        }
    }
    // Seconds of song rendered per second of wall time: 32 s of audio in 0.4 s gives 80.
    state.counters["realTimeFactor"] = benchmark::Counter (totalSamples / rate, benchmark::Counter::kIsIterationInvariantRate);
}
}  // namespace

// Wall-clock time, because loading also waits on file reads that CPU time would miss.
BENCHMARK (loadInstrumentAndPatch)->Unit (benchmark::kSecond)->Iterations (3)->UseRealTime();
BENCHMARK (readAndConvertReference)->Unit (benchmark::kSecond)->Iterations (3)->UseRealTime();
BENCHMARK (renderDemoSong)->Unit (benchmark::kMillisecond)->Iterations (5)->UseRealTime();

BENCHMARK_MAIN();

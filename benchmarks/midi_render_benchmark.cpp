// Rendering a MIDI file of about 1 MB whose events all share one time, from reading the file to the
// last block, as quorvane-render does, with the demo keys and with the demo drums (whose pattern player
// reorders every block's events). Placing many events at one sample position once took quadratic time;
// the figure printed is the seconds one render takes, to be kept under the bound printed beside it.

#include "demo/DemoInstruments.h"
#include "processor/MidiBlockFeeder.h"
#include "processor/MidiFileInput.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double boundSeconds = 1.0;
constexpr size_t fileBytes = 1024 * 1024;

// One track of note-ons and note-offs, all at tick 0, filling about fileBytes.
juce::MemoryBlock sameTimeMidiFile()
{
    juce::MemoryOutputStream track;
    for (size_t event = 0; track.getDataSize() + 8 < fileBytes - 22; ++event)
    {
        const auto note = (juce::uint8) (36 + event / 2 % 48);
        const juce::uint8 bytes[] = { 0x00, (juce::uint8) (event % 2 == 0 ? 0x90 : 0x80), note, 100 };
        track.write (bytes, sizeof (bytes));
    }
    const juce::uint8 endOfTrack[] = { 0x00, 0xff, 0x2f, 0x00 };
    track.write (endOfTrack, sizeof (endOfTrack));

    juce::MemoryOutputStream file;
    file.write ("MThd", 4);
    file.writeIntBigEndian (6);
    file.writeShortBigEndian (0);
    file.writeShortBigEndian (1);
    file.writeShortBigEndian (480);
    file.write ("MTrk", 4);
    file.writeIntBigEndian ((int) track.getDataSize());
    file << track.getMemoryBlock();
    return file.getMemoryBlock();
}

void renderSameTimeMidiFile (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::TemporaryFile folder;
    ErrorInfo errors;
    DemoInstruments::writeAll (folder.getFile(), errors);
    const auto midiFile = sameTimeMidiFile();

    constexpr double rate = 48000.0;
    constexpr int block = 512;
    SimpleSamplerComponentAudioProcessor processor ({ {}, {}, folder.getFile() });
    processor.setBusesLayout (SimpleSamplerComponentAudioProcessor::allOutputBusesStereo());
    processor.setNonRealtime (true);
    processor.prepareToPlay (rate, block);
    const auto* instrument = state.range (0) == 0 ? DemoInstruments::keysName : DemoInstruments::drumsName;
    state.SetLabel (instrument);
    processor.loadInstrument (instrument, errors);
    processor.setPatch (0, errors);
    if (errors.error)
    {
        state.SkipWithError ("could not load the demo instrument");
        return;
    }

    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), block);
    juce::MidiBuffer midi;
    int events = 0;
    for (auto _ : state)
    {
        juce::MidiMessageSequence sequence;
        juce::String error;
        if (! MidiFileInput::read (midiFile.getData(), midiFile.getSize(), sequence, error))
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
        events = sequence.getNumEvents();
        MidiBlockFeeder feeder (sequence, rate);
        for (juce::int64 position = 0; position < (juce::int64) rate; position += block)
        {
            feeder.fillBlock (position, block, midi);
            processor.processBlock (buffer, midi);
        }
    }
    state.counters["fileBytes"] = (double) midiFile.getSize();
    state.counters["events"] = events;
    state.counters["boundSeconds"] = boundSeconds;
    folder.getFile().deleteRecursively();
}
}  // namespace

BENCHMARK (renderSameTimeMidiFile)->Arg (0)->Arg (1)->Unit (benchmark::kSecond)->Iterations (3)->UseRealTime();

BENCHMARK_MAIN();

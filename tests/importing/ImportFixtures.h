#pragma once

// Small sources for the import tests, written by code: sine samples whose frequency tells which one
// plays, drum kit documents and SFZ files, and a processor that loads the imported bin and renders notes.

#include "importing/InstrumentImport.h"
#include "processor/DemoLibraryFixture.h"
#include "support/JuceTestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace importfixtures
{
constexpr int sampleRate = 48000;
constexpr int halfSecond = sampleRate / 2;

// A WAV file of a sine per stretch: frequency (frame) gives the frequency at each frame.
inline void writeWav (const juce::File& file, int frames, const std::function<double (int frame)>& frequency, int bits = 16,
                      const juce::StringPairArray& metadata = {})
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::AudioBuffer<float> audio (1, frames);
    double phase = 0.0;
    for (int frame = 0; frame < frames; ++frame)
    {
        audio.setSample (0, frame, (float) (0.5 * std::sin (phase)));
        phase += juce::MathConstants<double>::twoPi * frequency (frame) / sampleRate;
    }
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, 1, bits, metadata, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
}

inline void writeSine (const juce::File& file, double frequency, int frames = halfSecond, int bits = 16,
                       const juce::StringPairArray& metadata = {})
{
    writeWav (
        file, frames, [frequency] (int) { return frequency; }, bits, metadata);
}

// Power of one frequency in a stretch of a channel (Goertzel), per frame.
inline double powerAt (const juce::AudioBuffer<float>& audio, int channel, int start, int length, double frequency)
{
    const double coefficient = 2.0 * std::cos (juce::MathConstants<double>::twoPi * frequency / sampleRate);
    double previous = 0.0, beforePrevious = 0.0;
    for (int i = start; i < start + length; ++i)
    {
        const double current = audio.getSample (channel, i) + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return (previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious) / length;
}

// The candidate frequency with the most power in the stretch.
inline double loudestOf (const juce::AudioBuffer<float>& audio, int start, int length, std::initializer_list<double> candidates)
{
    double best = 0.0, bestPower = -1.0;
    for (auto frequency : candidates)
        if (auto power = powerAt (audio, 0, start, length, frequency) + powerAt (audio, 1, start, length, frequency); power > bestPower)
        {
            best = frequency;
            bestPower = power;
        }
    return best;
}

inline double rms (const juce::AudioBuffer<float>& audio, int channel, int start, int length)
{
    return audio.getRMSLevel (channel, start, length);
}

inline void addNote (juce::MidiBuffer& midi, int key, int velocity, int at, int offAt = -1)
{
    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity), at);
    if (offAt >= 0)
        midi.addEvent (juce::MidiMessage::noteOff (1, key), offAt);
}

// Imports a source into a fresh library folder through the library's own entry points and keeps a
// processor that has the bin loaded.
class ImportedLibrary
{
public:
    explicit ImportedLibrary (ImportOptions options)
    {
        options.library = library.get();
        ErrorInfo errors;
        instrument = InstrumentImport::read (options, errors);
        if (instrument != nullptr)
            InstrumentImport::write (*instrument, options, errors);
        messages = errors.messages.joinIntoString ("\n");
        imported = ! errors.error;
        packed = options.packed;
    }

    // Loads the bin into a processor; false (after a test failure) when the import or load failed.
    bool load()
    {
        EXPECT_TRUE (imported) << messages;
        if (! imported)
            return false;
        processor = std::make_unique<quorvane::test::DemoProcessor> (library.get());
        // The library lists bin folders with a leading "*".
        processor->load ((packed ? "" : "*") + instrument->name);
        return ! ::testing::Test::HasFatalFailure();
    }

    // Renders the MIDI, then lets every sound end (the longest sample of the tests lasts two seconds),
    // so that the next render starts from silence.
    juce::AudioBuffer<float> render (const juce::MidiBuffer& midi, int frames)
    {
        auto audio = processor->render (midi, frames);
        juce::MidiBuffer allOff;
        allOff.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        processor->render (allOff, 3 * sampleRate);
        return audio;
    }

    quorvane::test::TemporaryFolder library;
    std::unique_ptr<ImportedInstrument> instrument;
    std::unique_ptr<quorvane::test::DemoProcessor> processor;
    juce::String messages;
    bool imported = false;
    bool packed = false;
};
}  // namespace importfixtures

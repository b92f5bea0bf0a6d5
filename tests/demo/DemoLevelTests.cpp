// The demo instruments leave headroom: what they play stays below -1 dBFS, so that a 16-bit render or
// a bounce of the demos never clips.

#include "demo/DemoDrums.h"
#include "demo/DemoSong.h"
#include "processor/DemoLibraryFixture.h"

#include <gtest/gtest.h>

namespace
{
using quorvane::test::DemoProcessor;

const float minusOneDbfs = juce::Decibels::decibelsToGain (-1.0f);

float peakOf (const juce::AudioBuffer<float>& audio)
{
    return juce::jmax (audio.getMagnitude (0, 0, audio.getNumSamples()), audio.getMagnitude (1, 0, audio.getNumSamples()));
}
}  // namespace

TEST (DemoLevels, demoSongThroughTheKeysPeaksBelowMinusOneDbfs)
{
    DemoProcessor demo;
    demo.load (DemoInstruments::keysName);
    juce::MidiBuffer midi;
    auto at = [] (double quarter) { return (int) std::lround (DemoSong::secondsAt (quarter) * DemoProcessor::sampleRate); };
    for (auto& note : DemoSong::notes())
    {
        midi.addEvent (juce::MidiMessage::noteOn (DemoSong::channel, note.key, (juce::uint8) note.velocity), at (note.startQuarter));
        midi.addEvent (juce::MidiMessage::noteOff (DemoSong::channel, note.key), at (note.startQuarter + note.lengthQuarters));
    }
    const int length = midi.getLastEventTime() + (int) DemoProcessor::sampleRate * 3;

    const float peak = peakOf (demo.render (midi, length));
    EXPECT_GT (peak, 0.1f);
    EXPECT_LT (peak, minusOneDbfs) << juce::Decibels::gainToDecibels (peak) << " dBFS";
}

// The loudest the kit can get: every drum struck at full velocity at once (the hats are one mono key
// group, so one hat at a time), which no pattern step exceeds.
TEST (DemoLevels, theWholeKitStruckAtFullVelocityPeaksBelowMinusOneDbfs)
{
    for (int hat : { DemoDrums::closedHatKey, DemoDrums::openHatKey })
    {
        DemoProcessor demo;
        demo.load (DemoInstruments::drumsName);
        juce::MidiBuffer midi;
        for (int key : { DemoDrums::kickKey, DemoDrums::snareKey, DemoDrums::clapKey, hat })
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 127), 100);
            midi.addEvent (juce::MidiMessage::noteOff (1, key), 24000);
        }
        const float peak = peakOf (demo.render (midi, 48000));
        EXPECT_GT (peak, 0.1f) << hat;
        EXPECT_LT (peak, minusOneDbfs) << "hat " << hat << ": " << juce::Decibels::gainToDecibels (peak) << " dBFS";
    }
}

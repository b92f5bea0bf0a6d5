#include "DemoLibraryFixture.h"

#include "demo/DemoDrums.h"

using quorvane::test::DemoProcessor;

namespace
{
// Seconds from the note-off until the last sample that is not silent, for one note of key.
double ringAfterNoteOff (DemoProcessor& demo, int key, int heldSamples, int renderedSamples)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 127), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, key), heldSamples);
    auto audio = demo.render (midi, renderedSamples);
    int last = -1;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (audio.getSample (0, i) != 0.0f || audio.getSample (1, i) != 0.0f)
            last = i;
    return (last + 1 - heldSamples) / DemoProcessor::sampleRate;
}
}  // namespace

// One-shot drums play their samples to the end, the hats stop after the patch's short release: the
// tail is the kick's full length, no shorter (a bounce would cut it) and not much longer.
TEST (TailLength, isTheLongestRingOfTheDrumKit)
{
    DemoProcessor demo;
    demo.load (DemoInstruments::drumsName);

    double longest = 0.0;
    for (int key : { DemoDrums::kickKey, DemoDrums::snareKey, DemoDrums::clapKey, DemoDrums::closedHatKey, DemoDrums::openHatKey })
        longest = juce::jmax (longest, ringAfterNoteOff (demo, key, 10, 96000));

    const double tail = demo.processor->getTailLengthSeconds();
    EXPECT_GT (longest, 0.4);
    EXPECT_GE (tail, longest);
    EXPECT_LE (tail, longest + 0.005);
}

// A looped sound rings for the release time after its note-off; the tail follows the release parameter.
TEST (TailLength, followsTheReleaseOfALoopedSound)
{
    DemoProcessor demo;
    demo.load (DemoInstruments::keysName);
    for (float release : { 1.5f, 0.25f })
    {
        auto& parameter = *demo.parameters().releaseT;
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (release));
        const double tail = demo.processor->getTailLengthSeconds();
        EXPECT_NEAR (tail, release, 1.0e-4);

        const double ring = ringAfterNoteOff (demo, 60, 24000, 24000 + 120000);
        // The release ramp adds its step in float, so it reaches zero a few samples after its nominal
        // end, at a level far below hearing.
        EXPECT_LE (ring, tail + 0.001) << release;
        EXPECT_GE (ring, 0.9 * tail) << release;
    }

    demo.processor->freeInstrument();
    EXPECT_EQ (demo.processor->getTailLengthSeconds(), 0.0);
}

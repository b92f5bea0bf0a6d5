#include "DemoLibraryFixture.h"

#include "demo/DemoDrums.h"

using quorvane::test::DemoProcessor;

namespace
{
// A host transport playing at 120 bpm in 4/4 from the start.
struct RollingPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition (samplePosition / 24000.0);
        info.setTimeInSamples (samplePosition);
        info.setIsPlaying (true);
        return info;
    }
    juce::int64 samplePosition = 0;
};

// Renders two seconds (one bar at 120 bpm) after holding the pattern key and choosing genre, style and
// the first part, with the part key pressed at the given sample.
juce::AudioBuffer<float> renderPatternStartingAt (int pressed)
{
    DemoProcessor demo;
    demo.load ("Demo Drums");
    RollingPlayHead playHead;
    demo.processor->setPlayHead (&playHead);

    auto& patterns = *demo.data().patterns;
    auto& style = patterns.genres[0].styles[0];
    juce::MidiBuffer keys;
    keys.addEvent (juce::MidiMessage::noteOn (1, patterns.key, (juce::uint8) 100), 0);
    keys.addEvent (juce::MidiMessage::noteOn (1, patterns.genres[0].key, (juce::uint8) 100), 10);
    keys.addEvent (juce::MidiMessage::noteOn (1, style.key, (juce::uint8) 100), 20);
    keys.addEvent (juce::MidiMessage::noteOn (1, style.parts[0].key, (juce::uint8) 100), pressed);
    keys.addEvent (juce::MidiMessage::noteOff (1, style.parts[0].key), pressed + 100);
    keys.addEvent (juce::MidiMessage::noteOff (1, patterns.key), pressed + 200);

    juce::AudioBuffer<float> audio (2, 96000 + 4096);
    audio.clear();
    juce::AudioBuffer<float> block (16, DemoProcessor::blockSize);
    for (int start = 0; start < audio.getNumSamples(); start += DemoProcessor::blockSize)
    {
        playHead.samplePosition = start;
        juce::MidiBuffer midi;
        for (const auto event : keys)
            if (event.samplePosition >= start && event.samplePosition < start + DemoProcessor::blockSize)
                midi.addEvent (event.getMessage(), event.samplePosition - start);
        demo.processor->processBlock (block, midi);
        for (int channel = 0; channel < 16; ++channel)
            audio.addFrom (channel % 2, start, block, channel, 0, DemoProcessor::blockSize);
    }
    demo.processor->setPlayHead (nullptr);
    return audio;
}
}  // namespace

// The part starts at its key press; its steps follow on the tempo grid from there, so pressing the key
// later (in another block, at another offset) plays the same first bar, shifted by exactly that much.
TEST (PatternPlayback, partKeysStartThePatternAtTheKeyPress)
{
    const int early = 100, late = 1100 + DemoProcessor::blockSize;
    auto first = renderPatternStartingAt (early);
    auto second = renderPatternStartingAt (late);

    auto found = quorvane::test::onsets (first, 0.02f, 1500);
    ASSERT_FALSE (found.empty());
    EXPECT_GE (found[0], early);
    EXPECT_LE (found[0], early + 4);
    EXPECT_EQ (first.getMagnitude (0, 0, early), 0.0f);
    EXPECT_GT (first.getMagnitude (0, 80000, 10000), 0.01f);  // still playing late in the bar

    int differing = 0;
    for (int i = early; i < 96000; ++i)
        differing += first.getSample (0, i) != second.getSample (0, i + late - early) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

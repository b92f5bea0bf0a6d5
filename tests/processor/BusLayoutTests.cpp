/*
 * Checks the processor's bus rules and identity through a ProcessorFixture. A table of layouts is
 * run against isBusesLayoutSupported, and the eight default output buses are checked. The name,
 * MIDI, tail and program reporting are checked before and after a patch bank is set.
 */
#include "ProcessorTestFixture.h"

#include <gtest/gtest.h>

using quorvane::test::ProcessorFixture;

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Builds a layout with only output buses, in the given order; inputs stay empty.
Layout outputs (std::initializer_list<juce::AudioChannelSet> sets)
{
    Layout layout;
    for (auto& set : sets)
        layout.outputBuses.add (set);
    return layout;
}

Layout eightStereo()
{
    auto s = juce::AudioChannelSet::stereo();
    return outputs ({ s, s, s, s, s, s, s, s });
}
}  // namespace

TEST (BusLayout, acceptsOneStereoBusOrEightWithTheFirstStereoAndTheOthersStereoOrOff)
{
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    auto stereo = juce::AudioChannelSet::stereo();

    auto withDisabledBus = eightStereo();
    // getReference changes one bus in place, keeping the other seven stereo.
    withDisabledBus.outputBuses.getReference (3) = juce::AudioChannelSet::disabled();

    auto withFirstDisabled = eightStereo();
    withFirstDisabled.outputBuses.getReference (0) = juce::AudioChannelSet::disabled();

    auto withMonoBus = eightStereo();
    withMonoBus.outputBuses.getReference (5) = juce::AudioChannelSet::mono();

    auto withInput = eightStereo();
    withInput.inputBuses.add (stereo);

    auto withDisabledInput = eightStereo();
    withDisabledInput.inputBuses.add (juce::AudioChannelSet::disabled());

    struct Case
    {
        const char* name;
        Layout layout;
        bool accepted;
    };
    // Accepted are one stereo bus, or eight with bus 0 stereo and each other bus stereo or off; an
    // input is allowed only if disabled. For example, two stereo buses are refused, and so is a
    // layout with no buses at all.
    const Case cases[] = {
        { "one stereo bus", outputs ({ stereo }), true },
        { "eight stereo buses", eightStereo(), true },
        { "two stereo buses", outputs ({ stereo, stereo }), false },
        { "one mono bus", outputs ({ juce::AudioChannelSet::mono() }), false },
        { "eight buses, one off", withDisabledBus, true },
        { "the processor's own default layout", processor.getBusesLayout(), true },
        { "eight buses, the first off", withFirstDisabled, false },
        { "eight buses, one mono", withMonoBus, false },
        { "an enabled input", withInput, false },
        { "a disabled input", withDisabledInput, true },
        { "no buses", Layout {}, false },
    };

    // The case name is streamed into each failure so a mismatch shows which layout it was.
    for (auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (c.layout), c.accepted) << c.name;
}

TEST (BusLayout, eightNamedStereoOutputsWithFirstAndLastActive)
{
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;

    // ASSERT stops the test if the count differs, so the loop never asks for a bus past the end.
    ASSERT_EQ (processor.getBusCount (false), 8);
    EXPECT_EQ (processor.getBusCount (true), 0);
    for (int i = 0; i < 8; ++i)
    {
        auto* bus = processor.getBus (false, i);
        EXPECT_EQ (bus->getName(), "Output #" + juce::String (i + 1));
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo());
        // Only buses 0 and 7 start enabled; i goes into the failure message.
        EXPECT_EQ (bus->isEnabledByDefault(), i == 0 || i == 7) << i;
    }
}

TEST (ProcessorIdentity, nameProgramsTailAndMidi)
{
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;

    EXPECT_EQ (processor.getName(), "Quorvane (8Zar)");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);  // nothing loaded rings
    // Before a bank is loaded there is one program, number 0.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    auto bank = std::make_unique<PatchBank>();
    for (auto* name : { "Soft", "Hard", "Bright" })
    {
        PatchDefinition patch;
        patch.name = name;
        bank->patches.push_back (patch);
    }
    // Names come from the bank's patches by index: 1 gives "Hard", while 5 and -1 are out of range
    // and give an empty string.
    processor.getDataContainer().patchBank = std::move (bank);
    EXPECT_EQ (processor.getProgramName (1), "Hard");
    EXPECT_EQ (processor.getProgramName (5), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
}

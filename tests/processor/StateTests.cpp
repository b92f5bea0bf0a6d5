#include "DemoLibraryFixture.h"

#include <array>

using quorvane::test::DemoProcessor;

namespace
{
void restore (SimpleSamplerComponentAudioProcessor& processor, const juce::XmlElement& state)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace

TEST (PluginState, roundTripRestoresInstrumentPatchAndParameters)
{
    DemoProcessor saved;
    saved.load ("*Demo Keys", 1);
    writeParameter (*saved.parameters().kgOutputBus[1], 3.0f);
    writeParameter (*saved.parameters().humanAmount, 0.25f);
    writeParameter (*saved.parameters().veloCurve, 1.5f);
    auto block = saved.state();

    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "MYPLUGINSETTINGS");
    EXPECT_EQ (xml->getAttributeName (0), "instrument");
    EXPECT_EQ (xml->getAttributeName (1), "patch");
    EXPECT_EQ (xml->getAttributeName (2), "gain");
    EXPECT_EQ (xml->getNumAttributes(), 2 + 166);

    DemoProcessor restored;
    restored.processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FALSE (restored.data().startupErrors.error) << restored.data().startupErrors.messages.joinIntoString ("\n");
    EXPECT_EQ (restored.processor->currentInstrumentName, "*Demo Keys");
    ASSERT_NE (restored.data().currentPatch, nullptr);
    EXPECT_EQ (restored.data().currentPatch->name, saved.data().currentPatch->name);

    auto& savedParameters = saved.processor->getParameters();
    auto& restoredParameters = restored.processor->getParameters();
    for (int i = 0; i < savedParameters.size(); ++i)
        EXPECT_NEAR (restoredParameters[i]->getValue(), savedParameters[i]->getValue(), 1e-6) << i;
}

TEST (PluginState, withoutAnInstrumentTheStateRestoresNothing)
{
    DemoProcessor empty;
    auto block = empty.state();
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("instrument"), "");
    EXPECT_FALSE (xml->hasAttribute ("patch"));

    xml->setAttribute ("gain", 0.5);
    DemoProcessor restored;
    restore (*restored.processor, *xml);
    auto& gain = static_cast<juce::AudioProcessorParameter&> (*restored.parameters().gain);
    EXPECT_EQ (gain.getValue(), gain.getDefaultValue());
}

TEST (PluginState, unknownInstrumentRestoresTheParametersSilently)
{
    juce::XmlElement state ("MYPLUGINSETTINGS");
    state.setAttribute ("instrument", "Not In The Library");
    state.setAttribute ("patch", "Keys");
    state.setAttribute ("pan", 0.75);

    DemoProcessor restored;
    auto& gain = static_cast<juce::AudioProcessorParameter&> (*restored.parameters().gain);
    auto gainBefore = gain.getValue();
    restore (*restored.processor, state);
    EXPECT_FALSE (restored.data().startupErrors.error);
    EXPECT_NEAR (static_cast<juce::AudioProcessorParameter&> (*restored.parameters().pan).getValue(), 0.75f, 1e-6);
    EXPECT_EQ (gain.getValue(), gainBefore);  // missing attribute keeps its value
    EXPECT_EQ (restored.data().sampleBin, nullptr);
}

// A damaged state must not put a value that is not a number into a parameter: the audio would follow.
TEST (PluginState, storedValuesThatAreNotFiniteNumbersKeepTheParameterAsItWas)
{
    juce::XmlElement state ("MYPLUGINSETTINGS");
    state.setAttribute ("instrument", "Not In The Library");
    state.setAttribute ("gain", "nan");
    state.setAttribute ("pan", "inf");
    state.setAttribute ("tune", "-inf");

    DemoProcessor restored;
    auto& p = restored.parameters();
    const std::array<juce::AudioProcessorParameter*, 3> damaged { p.gain, p.pan, p.tune };
    for (auto* parameter : damaged)
        parameter->setValue (0.25f);
    restore (*restored.processor, state);

    for (auto* parameter : damaged)
        EXPECT_FLOAT_EQ (parameter->getValue(), 0.25f) << parameter->getName (32);
    const auto block = restored.state();
    auto saved = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (saved, nullptr);
    EXPECT_FLOAT_EQ ((float) saved->getDoubleAttribute ("gain"), 0.25f);
}

TEST (PluginState, faultyStatesReportTheirMessagesAndFreeTheInstrument)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::XmlElement&)> damage;
        const char* message;
    };
    const Case cases[] = {
        { "unknown patch", [] (auto& s) { s.setAttribute ("patch", "No Such Patch"); }, "1630335909: Invalid patch ndx: -1" },
        { "empty patch", [] (auto& s) { s.setAttribute ("patch", ""); }, "1630335908: Empty patch name" },
        { "variation out of range", [] (auto& s) { s.setAttribute ("sg0Var", 5.0 / 16.0); }, "1630335903: Got a nullptr sgVar" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DemoProcessor saved;
        saved.load ("Demo Keys");
        auto block = saved.state();
        auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        c.damage (*state);

        DemoProcessor restored;
        restore (*restored.processor, *state);
        EXPECT_TRUE (restored.data().startupErrors.error);
        EXPECT_TRUE (restored.data().startupErrors.messages.contains (c.message)) << restored.data().startupErrors.messages.joinIntoString ("\n");
        EXPECT_EQ (restored.data().sampleBin, nullptr);
        EXPECT_EQ (restored.data().currentPatch, nullptr);
    }
}

TEST (PluginState, aBlockThatIsNotAStateDocumentIsReported)
{
    DemoProcessor restored;
    restore (*restored.processor, juce::XmlElement ("SOMETHINGELSE"));
    EXPECT_EQ (restored.data().startupErrors.messages, juce::StringArray { "1630335906: Not a valid xmlState: SOMETHINGELSE" });

    const char garbage[] = "not a state at all";
    DemoProcessor untouched;
    untouched.processor->setStateInformation (garbage, (int) sizeof (garbage));
    EXPECT_FALSE (untouched.data().startupErrors.error);
}

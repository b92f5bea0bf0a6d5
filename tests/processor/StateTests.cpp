/*
 * Exercises saving and restoring the processor state through getStateInformation and
 * setStateInformation. The state is an XML element named MYPLUGINSETTINGS whose first attributes
 * are the instrument and patch names, followed by one attribute per parameter value. On restore,
 * the instrument is loaded first, then the patch, and then the saved parameter values are applied,
 * so user edits win over patch defaults. Further tests cover sound-group variation numbers, an
 * empty or unknown instrument, non-finite values, damaged states and blocks that are not states,
 * and pattern edits written during a save.
 */
#include "DemoLibraryFixture.h"

#include <array>

using quorvane::test::DemoProcessor;

namespace
{
// copyXmlToBinary builds the same framing that getXmlFromBinary reads, so setStateInformation
// receives what a host would hand back.
void restore (SimpleSamplerComponentAudioProcessor& processor, const juce::XmlElement& state)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
}
}  // namespace

// Every value comes back, also those that activating the patch sets from the patch: the user's sound
// edits win over the patch when a project is reopened.
TEST (PluginState, roundTripRestoresInstrumentPatchAndParameters)
{
    DemoProcessor saved;
    saved.load ("*Demo Keys", 1);
    auto& p = saved.parameters();
    // These edits include values that activating a patch sets itself (gain, attack, legato mode),
    // which shows that restored values override the patch's.
    writeParameter (*p.kgOutputBus[1], 3.0f);
    writeParameter (*p.humanAmount, 0.25f);
    writeParameter (*p.veloCurve, 1.5f);
    writeParameter (*p.gain, 0.5f);
    writeParameter (*p.attackT, 1.25f);
    writeParameter (*p.sustainDb, 0.4f);
    writeParameter (*p.pan, -0.3f);
    writeParameter (*p.tuneSt, 2.0f);
    writeParameter (*p.layerGainDb[1], 0.5f);
    writeParameter (*p.kgGainDb[0], 0.7f);
    writeParameter (*p.kgMono[1], 1.0f);
    writeParameter (*p.legatoMode, 2.0f);
    writeParameter (*p.pitchWheelRange, 5.0f);
    auto block = saved.state();

    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    // The test pins the order of the first three attributes and a count of two names plus 166
    // value attributes.
    EXPECT_EQ (xml->getTagName(), "MYPLUGINSETTINGS");
    EXPECT_EQ (xml->getAttributeName (0), "instrument");
    EXPECT_EQ (xml->getAttributeName (1), "patch");
    EXPECT_EQ (xml->getAttributeName (2), "gain");
    EXPECT_EQ (xml->getNumAttributes(), 2 + 166);

    DemoProcessor restored;
    // A fresh processor has to load the instrument and patch from the names in the block before
    // any parameter value can apply.
    restored.processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FALSE (restored.data().startupErrors.error) << restored.data().startupErrors.messages.joinIntoString ("\n");
    EXPECT_EQ (restored.processor->currentInstrumentName, "*Demo Keys");
    ASSERT_NE (restored.data().currentPatch, nullptr);
    EXPECT_EQ (restored.data().currentPatch->name, saved.data().currentPatch->name);

    auto& savedParameters = saved.processor->getParameters();
    auto& restoredParameters = restored.processor->getParameters();
    // Compares normalized values index by index; getName(64) labels any parameter that differs.
    for (int i = 0; i < savedParameters.size(); ++i)
        EXPECT_NEAR (restoredParameters[i]->getValue(), savedParameters[i]->getValue(), 1e-6) << savedParameters[i]->getName (64);

    // A patch the user then chooses brings its own values.
    ErrorInfo errors;
    // Choosing a patch after a restore replaces the restored values with the patch's own, with the
    // patch gain converted from decibels to linear.
    restored.processor->setPatch (0, errors);
    auto& patch = *restored.data().currentPatch;
    auto& q = restored.parameters();
    EXPECT_NEAR (plainValue (*q.gain), decibelsToGain (patch.gainDb), 1e-6);
    EXPECT_NEAR (plainValue (*q.attackT), patch.envelope.attackTime, 1e-6);
    EXPECT_EQ (roundedValue (*q.legatoMode), patch.legatoMode);
}

namespace
{
// The variation parameter of each sound-group reference of the current patch names the variation whose
// sounds the sampler holds.
void expectVariationParametersNameTheLoadedVariations (DemoProcessor& demo)
{
    // Variation numbers are 1-based, so number n selects variations[n - 1]; summing the sounds of
    // each chosen variation and comparing with the sampler's count proves the sampler holds
    // exactly those variations.
    auto& bank = *demo.data().patchBank;
    auto& patch = *demo.data().currentPatch;
    size_t sounds = 0;
    for (size_t i = 0; i < patch.soundGroupRefs.size(); ++i)
    {
        auto& ref = patch.soundGroupRefs[i];
        const int number = roundedValue (*demo.parameters().soundGroupVariation[i]);
        auto* group = bank.findSoundGroup (ref.groupName);
        ASSERT_NE (group, nullptr);
        ASSERT_GE (number, 1) << "reference " << i;
        ASSERT_LE (number, (int) group->variations.size()) << "reference " << i;
        EXPECT_EQ (group->variations[(size_t) number - 1].name, ref.loadVariationName) << "reference " << i;
        sounds += group->variations[(size_t) number - 1].sounds.size();
    }
    EXPECT_EQ ((size_t) demo.processor->getSampler().getNumSounds(), sounds);
}

void chooseVariation (DemoProcessor& demo, int reference, int number)
{
    // As used here, broadcaster 22 carries a variation choice: firstInt is the reference index and
    // secondInt the 1-based variation number. The synchronous send applies the change before the
    // call returns.
    auto& message = *demo.processor->getBroadcasterHandler().getBroadcaster (22);
    message.firstInt = reference;
    message.secondInt = number;
    message.sendSynchronousChangeMessage();
}
}  // namespace

TEST (PluginState, aChosenVariationIsTheOneLoadedAfterARestore)
{
    DemoProcessor saved;
    saved.load ("Demo Keys", 0);
    chooseVariation (saved, 0, 2);  // "Glass Only" instead of the patch's "Standard"
    expectVariationParametersNameTheLoadedVariations (saved);

    // Restores once into a fresh processor and once into the processor that saved the block.
    for (bool sameProcessor : { false, true })
    {
        SCOPED_TRACE (sameProcessor ? "restored where the patch plays" : "restored into a new processor");
        DemoProcessor fresh;
        auto& restored = sameProcessor ? saved : fresh;
        auto block = saved.state();
        if (sameProcessor)
            chooseVariation (saved, 0, 1);
        restored.processor->setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_FALSE (restored.data().startupErrors.error) << restored.data().startupErrors.messages.joinIntoString ("\n");
        ASSERT_NE (restored.data().currentPatch, nullptr);
        EXPECT_EQ (roundedValue (*restored.parameters().soundGroupVariation[0]), 2);
        expectVariationParametersNameTheLoadedVariations (restored);
    }
}

// The saved variation is checked against the group that the patch's reference names, not against the
// bank's group at the same position.
TEST (PluginState, aVariationIsCheckedAgainstTheGroupItsReferenceNames)
{
    DemoProcessor demo;
    ErrorInfo errors;
    ASSERT_TRUE (demo.processor->loadInstrument ("Demo Keys", errors));
    auto& bank = *demo.data().patchBank;
    // Copies group 0 as a new group "Second" with an extra variation "Third" in third position,
    // then points patch 0's first reference at "Second".
    auto second = bank.soundGroups[0];
    second.name = "Second";
    second.variations.push_back (second.variations[1]);
    second.variations.back().name = "Third";
    bank.soundGroups.push_back (second);
    auto& ref = bank.patches[0].soundGroupRefs[0];
    ref = SoundGroupRef ("Second", "Standard");

    juce::XmlElement state ("MYPLUGINSETTINGS");
    state.setAttribute ("instrument", "Demo Keys");
    state.setAttribute ("patch", juce::String (bank.patches[0].name));
    // convertTo0to1(3.0f) stores variation number 3 in the normalized form the state uses; it is
    // valid for "Second", which is the group that reference 0 names.
    state.setAttribute ("sg0Var", demo.parameters().soundGroupVariation[0]->convertTo0to1 (3.0f));
    restore (*demo.processor, state);

    EXPECT_FALSE (demo.data().startupErrors.error) << demo.data().startupErrors.messages.joinIntoString ("\n");
    ASSERT_NE (demo.data().currentPatch, nullptr);
    // The restore rewrites the reference's load variation name to the variation it resolved.
    EXPECT_EQ (ref.loadVariationName, "Third");
    expectVariationParametersNameTheLoadedVariations (demo);
}

// A processor with no instrument saves an empty instrument name and no patch; restoring that state
// then ignores even a gain attribute added to it.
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
    // The gain stays at its default, so no parameter value is applied when no instrument is named.
    EXPECT_EQ (gain.getValue(), gain.getDefaultValue());
}

// Unlike an empty name, an unknown instrument name still applies the stored parameters, records no
// error and leaves no sample bin loaded.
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
    // Saving again writes the kept value, so the damaged value does not come back in the next
    // project save.
    EXPECT_FLOAT_EQ ((float) saved->getDoubleAttribute ("gain"), 0.25f);
}

TEST (PluginState, faultyStatesReportTheirMessagesAndFreeTheInstrument)
{
    // Each case damages a valid saved state; the restore must record the given message verbatim
    // and leave neither a sample bin nor a current patch.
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

    // The saved state comes from a processor with a loaded instrument, so only the damage applied
    // by each case can make the restore fail.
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
    // A valid XML block with the wrong tag is reported by name, while bytes that do not decode as
    // a state block are ignored without any recorded error.
    restore (*restored.processor, juce::XmlElement ("SOMETHINGELSE"));
    EXPECT_EQ (restored.data().startupErrors.messages, juce::StringArray { "1630335906: Not a valid xmlState: SOMETHINGELSE" });

    const char garbage[] = "not a state at all";
    DemoProcessor untouched;
    untouched.processor->setStateInformation (garbage, (int) sizeof (garbage));
    EXPECT_FALSE (untouched.data().startupErrors.error);
}

// A damaged bin elsewhere in the library records a start-up error; pattern edits are still saved with
// the project.
TEST (PluginState, anEditedPatternTreeIsSavedWithTheStateDespiteAStartupError)
{
    // The library folder holds copies of the drum bin and pattern files plus a damaged bin that
    // has only a short header.
    quorvane::test::TemporaryFolder library;
    for (auto* name : { "Demo Drums.bin", "Demo Drums.ptn" })
        ASSERT_TRUE (quorvane::test::demoLibrary().getChildFile (name).copyFileTo (library.child (name)));
    ASSERT_TRUE (library.child ("Damaged.bin").replaceWithData ("VXBIN4.0.0", 10));

    // Only the third location is given, so the library is read from the temporary folder alone;
    // the damaged bin records a start-up error while the drums still load.
    SimpleSamplerComponentAudioProcessor processor ({ {}, {}, library.get() });
    ASSERT_TRUE (processor.getDataContainer().startupErrors.error);
    ErrorInfo errors;
    ASSERT_TRUE (processor.loadInstrument ("Demo Drums", errors)) << errors.messages.joinIntoString ("\n");
    processor.setPatch (0, errors);
    auto& patterns = *processor.getDataContainer().patterns;
    // Marking the genre modified makes the pattern tree need saving; getStateInformation must
    // write the .ptn file to disk and clear that flag, despite the start-up error.
    patterns.genres[0].name = "Renamed Genre";
    patterns.genres[0].modified = true;

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_TRUE (library.child ("Demo Drums.ptn").loadFileAsString().contains ("Renamed Genre"));
    EXPECT_FALSE (patterns.needsSaving());
}

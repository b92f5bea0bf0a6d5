/*
 * Loads and switches the demo instruments through DemoProcessor and checks what activating a patch
 * leaves behind. This covers where notes sound, which parameters take the patch's values, which
 * stream buffers and decoded samples are held, and when sounds and sample data are freed. Several
 * tests call loadInstrument, edit the loaded patch bank, and only then call setPatch, so the edits
 * take effect on activation.
 */
#include "DemoLibraryFixture.h"

#include "bins/SampleBin.h"
#include "demo/DemoKeys.h"
#include "sampler/Sound.h"

using quorvane::test::DemoProcessor;
using quorvane::test::onsets;

namespace
{
// Each tuple is start, length, note and velocity. It adds a channel-1 note-on at start and a
// note-off at start plus length, e.g. {1000, 4800, 60, 100} ends at 5800.
juce::MidiBuffer notes (std::initializer_list<std::tuple<int, int, int, int>> onLengthNoteVelocity)
{
    juce::MidiBuffer midi;
    for (auto [start, length, note, velocity] : onLengthNoteVelocity)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), start);
        midi.addEvent (juce::MidiMessage::noteOff (1, note), start + length);
    }
    return midi;
}

void expectOnsetsNear (const std::vector<int>& found, const std::vector<int>& expected, int tolerance)
{
    // ASSERT inside a helper returns only from the helper, so a count mismatch skips the per-note
    // checks but does not stop the calling test.
    ASSERT_EQ (found.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // An onset may come late by up to tolerance samples but never early.
        EXPECT_GE (found[i], expected[i]) << "note " << i;
        EXPECT_LE (found[i], expected[i] + tolerance) << "note " << i;
    }
}
}  // namespace

TEST (InstrumentActivation, eachDemoInstrumentPlaysItsNotesWhereTheyBelong)
{
    struct Case
    {
        const char* instrument;
        int note;
        int tolerance;  // samples from note-on to the first audible sample
    };
    const Case cases[] = {
        { "Demo Keys", 60, 200 },
        { "*Demo Keys", 48, 200 },
        { "Demo Drums", 36, 50 },
        { "*Demo Drums", 38, 50 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.instrument);
        DemoProcessor demo;
        demo.load (c.instrument);
        // Each note lasts 4800 samples, and onsets needs 2400 quiet samples before it counts one,
        // so each note must decay below 0.01 before the next starts. 62345 is 137 samples into a
        // 256-sample render block, so a note-on inside a block is placed at its offset.
        auto audio = demo.render (notes ({ { 1000, 4800, c.note, 100 }, { 30000, 4800, c.note, 100 }, { 62345, 4800, c.note, 100 } }), 96000);
        expectOnsetsNear (onsets (audio), { 1000, 30000, 62345 }, c.tolerance);
    }
}

TEST (InstrumentActivation, settingTheSamePatchTwiceKeepsItSounding)
{
    DemoProcessor demo;
    demo.load ("Demo Keys");
    auto* sounds = &demo.processor->getSampler();
    const int soundCount = sounds->getNumSounds();
    ASSERT_GT (soundCount, 0);

    ErrorInfo errors;
    // Activating the patch that is already active must not drop or double the sampler's sounds;
    // the later render shows they still play.
    demo.processor->setPatch (0, errors);
    EXPECT_FALSE (errors.error);
    EXPECT_EQ (sounds->getNumSounds(), soundCount);
    auto audio = demo.render (notes ({ { 100, 4800, 60, 100 } }), 9600);
    EXPECT_GT (audio.getMagnitude (0, 0, 9600), 0.01f);
}

TEST (InstrumentActivation, patchSettingsReachTheParametersAndResetTheShifts)
{
    DemoProcessor demo;
    auto& p = demo.parameters();
    // These values are set before the instrument loads, so the zeros checked after load come from
    // activation and not from defaults.
    writeParameter (*p.ksRangeShift, 5.0f);
    writeParameter (*p.plRangeShift, -3.0f);
    writeParameter (*p.soundSet, 1.0f);
    demo.load ("Demo Keys");

    EXPECT_EQ (roundedValue (*p.ksRangeShift), 0);
    EXPECT_EQ (roundedValue (*p.plRangeShift), 0);
    EXPECT_EQ (roundedValue (*p.soundSet), 0);

    auto& patch = *demo.data().currentPatch;
    EXPECT_NEAR (plainValue (*p.veloSens), patch.veloSens, 1e-6);
    EXPECT_NEAR (plainValue (*p.releaseT), patch.envelope.releaseTime, 1e-6);
    EXPECT_EQ (roundedValue (*p.pitchWheelMode), patch.pitchwheelMode);
    EXPECT_EQ (isOn (*p.kgMono[1]), patch.keyGroups[1].mono);
}

TEST (InstrumentActivation, onlySixteenKeyGroupsReachTheParameters)
{
    DemoProcessor demo;
    ErrorInfo errors;
    ASSERT_TRUE (demo.processor->loadInstrument ("Demo Keys", errors));
    auto& patch = demo.data().patchBank->patches[0];
    // Twenty key groups, each on its own key from 100 to 119 with a distinct pan, e.g. group 5
    // gets 0.125. Groups 16 to 19 have no parameter to reach, and the check covers only the first
    // sixteen.
    patch.keyGroups.resize (20);
    for (int i = 0; i < 20; ++i)
    {
        patch.keyGroups[(size_t) i].rangeFromKey = 100 + i;
        patch.keyGroups[(size_t) i].rangeToKey = 100 + i;
        patch.keyGroups[(size_t) i].pan = (float) i / 40.0f;
    }
    demo.processor->setPatch (0, errors);
    ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("\n");

    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (plainValue (*demo.parameters().kgPan[(size_t) i]), (float) i / 40.0f, 1e-6) << i;
}

// The variation parameter names the variation that is loaded: the patch's on activation, the user's
// choice from then on (each patch remembers the choice made while it played).
TEST (InstrumentActivation, theVariationParameterNamesTheLoadedVariationAcrossPatchChanges)
{
    DemoProcessor demo;
    auto& variation = *demo.parameters().soundGroupVariation[0];
    auto loadedName = [&] { return demo.data().currentPatch->soundGroupRefs[0].loadVariationName; };
    auto choose = [&] (int number) {
        // Broadcaster 22 carries a variation choice: firstInt is the sound group index and
        // secondInt the variation number, counted from 1.
        auto& message = *demo.processor->getBroadcasterHandler().getBroadcaster (22);
        message.firstInt = 0;
        message.secondInt = number;
        message.sendSynchronousChangeMessage();
    };

    demo.load ("Demo Keys", 0);
    EXPECT_EQ (roundedValue (variation), 1);  // "Standard", first variation of the group
    ErrorInfo errors;
    demo.processor->setPatch (1, errors);  // "Pad" loads "Glass Only"
    EXPECT_EQ (loadedName(), "Glass Only");
    EXPECT_EQ (roundedValue (variation), 2);

    // Choosing while patch 1 plays is remembered by patch 1. Patch 0 later keeps its own choice of
    // 2, so each switch restores the choice made while that patch played.
    choose (1);
    EXPECT_EQ (loadedName(), "Standard");
    EXPECT_EQ (roundedValue (variation), 1);
    demo.processor->setPatch (0, errors);
    choose (2);
    demo.processor->setPatch (1, errors);
    EXPECT_EQ (loadedName(), "Standard");
    EXPECT_EQ (roundedValue (variation), 1);
    demo.processor->setPatch (0, errors);
    EXPECT_EQ (loadedName(), "Glass Only");
    EXPECT_EQ (roundedValue (variation), 2);
    // The same errors object went through every setPatch call above, and is checked once at the
    // end.
    EXPECT_FALSE (errors.error) << errors.messages.joinIntoString ("\n");
}

TEST (InstrumentActivation, streamingActivationsKeepThePoolAtWhatThePatchNeedsAndSetAllFourValues)
{
    DemoProcessor demo;
    ErrorInfo errors;
    ASSERT_TRUE (demo.processor->loadInstrument ("Demo Keys", errors));
    // Every patch gets the same streaming needs, so switching between patches 0 and 1 should not
    // change the pool.
    for (auto& patch : demo.data().patchBank->patches)
    {
        patch.dfd = true;
        patch.numBuffers = 8;
        patch.preloadFrames = 4096;
        patch.loadFrames = 2048;
        patch.loadAtFramesLeft = 1024;
    }

    demo.processor->setPatch (0, errors);
    ASSERT_EQ (demo.processor->getStreamBuffers().size(), 8u);
    EXPECT_TRUE (demo.processor->getStreamingSettings().enabled);
    EXPECT_EQ (demo.processor->getStreamingSettings().loadAtFramesLeft, 1024);
    auto& p = demo.data().parameters;
    EXPECT_EQ (roundedValue (*p.dfdPreloadFrames), 4096);
    EXPECT_EQ (roundedValue (*p.dfdLoadFrames), 2048);
    EXPECT_EQ (roundedValue (*p.dfdLoadAtFramesLeft), 1024);
    const auto* first = demo.processor->getStreamBuffers()[0].get();

    // The same needs again: the same buffers, no more.
    demo.processor->setPatch (1, errors);
    EXPECT_FALSE (errors.error) << errors.messages.joinIntoString ("\n");
    ASSERT_EQ (demo.processor->getStreamBuffers().size(), 8u);
    // The same first buffer after the second activation shows the pool reused its buffers instead
    // of making new ones. Each buffer holds preloadFrames, 4096 samples.
    EXPECT_EQ (demo.processor->getStreamBuffers()[0].get(), first);
    EXPECT_EQ (demo.processor->getStreamBuffers()[7]->audio.getNumSamples(), 4096);

    // A patch that does not stream keeps none.
    demo.data().patchBank->patches[0].dfd = false;
    demo.processor->setPatch (0, errors);
    EXPECT_TRUE (demo.processor->getStreamBuffers().empty());
    // Turning streaming off on patch 0 empties the buffer list and leaves no retired buffers
    // behind.
    EXPECT_EQ (demo.processor->getStreamBufferPool().getNumRetired(), 0u);
}

TEST (InstrumentActivation, aSharedSampleIsDecodedOnceAndFreedWithItsLastUser)
{
    DemoProcessor demo;
    demo.load ("Demo Keys", 1);  // "Glass Only": the glass sound in both sound sets

    auto* sample = demo.data().sampleBin->getSample ("Glass_C3_L1_RR1");
    ASSERT_NE (sample, nullptr);
    // A use count of 2 comes from the glass sound being used in both sound sets. The reed sample
    // is in the bin but no active sound uses it, so it holds no decoded data.
    EXPECT_EQ (sample->getUseCount(), 2);
    EXPECT_NE (sample->getData(), nullptr);
    auto* reed = demo.data().sampleBin->getSample ("Reed_C3_L1_RR1");
    ASSERT_NE (reed, nullptr);
    EXPECT_EQ (reed->getData(), nullptr);

    auto& sampler = demo.processor->getSampler();
    auto removeFirstSoundUsing = [&] (const juce::String& name) {
        for (int i = 0; i < sampler.getNumSounds(); ++i)
            if (auto* sound = dynamic_cast<Sound*> (sampler.getSound (i).get()); sound->definition->name == name.toStdString())
            {
                sampler.removeSound (i);
                return;
            }
        FAIL() << "no sound " << name;
    };
    auto glassName = juce::String (demo.data().patchBank->sounds.begin()->first);
    // Taking the sounds out one by one shows the decoded data stays while any user is left, and is
    // freed when the count reaches 0.
    removeFirstSoundUsing (glassName);
    EXPECT_EQ (sample->getUseCount(), 1);
    EXPECT_NE (sample->getData(), nullptr);
    removeFirstSoundUsing (glassName);
    EXPECT_EQ (sample->getUseCount(), 0);
    EXPECT_EQ (sample->getData(), nullptr);
}

// A variation change takes out the sounds of the old variation while a voice still plays one of them.
// The voice ending on the audio thread must not free that sound's samples: the message thread does,
// afterwards.
TEST (InstrumentActivation, soundsOfAnUnloadedVariationAreFreedAfterTheirVoicesOnTheMessageThread)
{
    DemoProcessor demo;
    demo.load ("Demo Keys", 0);  // "Standard": glass in sound set 0, reed in sound set 1
    auto reedSamplesWithAudio = [&] {
        int count = 0;
        for (auto& sample : demo.data().sampleBin->getSamples())
            count += sample->getName().startsWith ("Reed") && sample->getData() != nullptr ? 1 : 0;
        return count;
    };
    auto& sampler = demo.processor->getSampler();
    auto activeVoices = [&] {
        int count = 0;
        for (int i = 0; i < sampler.getNumVoices(); ++i)
            count += sampler.getVoice (i)->isVoiceActive() ? 1 : 0;
        return count;
    };

    juce::MidiBuffer reedNote;
    reedNote.addEvent (juce::MidiMessage::noteOn (1, DemoKeys::reedKeyswitch, (juce::uint8) 100), 0);
    // The keyswitch comes first at sample 0 so that the note at sample 100 plays the reed sound.
    reedNote.addEvent (juce::MidiMessage::noteOn (1, DemoKeys::lowRootKey, (juce::uint8) 100), 100);
    demo.render (reedNote, 4096);
    ASSERT_EQ (activeVoices(), 1);
    const int reedSamples = reedSamplesWithAudio();
    ASSERT_GT (reedSamples, 0);

    auto& variation = *demo.processor->getBroadcasterHandler().getBroadcaster (22);
    variation.firstInt = 0;
    variation.secondInt = 2;  // "Glass Only": no reed sounds any more
    variation.sendSynchronousChangeMessage();
    EXPECT_EQ (roundedValue (*demo.parameters().soundGroupVariation[0]), 2);
    // Variation number 2 is index 1 in the group's variations, so the sampler now holds exactly
    // that variation's sounds. The reed sounds move to the retired list instead of being
    // destroyed.
    EXPECT_EQ (sampler.getNumSounds(), (int) demo.data().patchBank->soundGroups[0].variations[1].sounds.size());
    EXPECT_GT (sampler.getNumRetiredSounds(), 0);

    juce::MidiBuffer release;
    release.addEvent (juce::MidiMessage::noteOff (1, DemoKeys::lowRootKey), 0);
    demo.render (release, 48000);
    EXPECT_EQ (activeVoices(), 0);
    // The voice has ended, yet the reed samples keep their data, because nothing on the audio path
    // releases retired sounds.
    EXPECT_EQ (reedSamplesWithAudio(), reedSamples);

    // Only this message-thread call frees the retired sounds and, with them, the reed samples'
    // data.
    sampler.releaseRetiredSounds();
    EXPECT_EQ (sampler.getNumRetiredSounds(), 0);
    EXPECT_EQ (reedSamplesWithAudio(), 0);
}

TEST (InstrumentActivation, aMissingSampleKeepsItsSoundOutAndIsReported)
{
    DemoProcessor demo;
    ErrorInfo errors;
    ASSERT_TRUE (demo.processor->loadInstrument ("Demo Drums", errors));
    auto& bank = *demo.data().patchBank;
    auto& sounds = bank.soundGroups[0].variations[0].sounds;
    // Points the first sample reference of the first sound at a name the bin does not hold.
    sounds[0].velocityLayers[0].samples[0].sample = "NoSuchSample";
    const auto soundsInPatch = (int) sounds.size();

    demo.processor->setPatch (0, errors);
    EXPECT_TRUE (errors.error);
    EXPECT_EQ (errors.messages, juce::StringArray { "1632661705: SampleBin is corrupted. Samples not loaded:\n\nNoSuchSample\n" });
    // The other sounds still load, one fewer than the patch defines. currentPatch stays null
    // because activation reported an error.
    EXPECT_EQ (demo.processor->getSampler().getNumSounds(), soundsInPatch - 1);
    EXPECT_EQ (demo.data().currentPatch, nullptr);
}

TEST (InstrumentActivation, freeingTheInstrumentLeavesNothingToReadWhileBlocksGoOn)
{
    DemoProcessor demo;
    demo.load ("Demo Keys");
    auto audio = demo.render (notes ({ { 0, 48000, 60, 100 } }), 2048);  // a note is sounding
    // Freed while a note from the previous render is still held.
    demo.processor->freeInstrument();

    EXPECT_EQ (demo.data().currentPatch, nullptr);
    EXPECT_EQ (demo.data().patchBank, nullptr);
    EXPECT_EQ (demo.data().sampleBin, nullptr);
    EXPECT_EQ (demo.processor->getSampler().getNumSounds(), 0);
    auto after = demo.render (notes ({ { 10, 4800, 60, 100 } }), 4096);
    // Blocks keep rendering after the free without any instrument and stay silent, even for a new
    // note-on.
    EXPECT_EQ (after.getMagnitude (0, 0, 4096), 0.0f);

    // The same instrument loads again after being freed.
    demo.load ("Demo Keys");
    EXPECT_GT (demo.render (notes ({ { 10, 4800, 60, 100 } }), 4096).getMagnitude (0, 0, 4096), 0.01f);
}

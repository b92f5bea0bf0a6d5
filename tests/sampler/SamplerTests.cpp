/*
 * Checks the sampler's note handling through SamplerRig by calling noteOn, noteOff,
 * handlePitchWheel and handleController directly and then inspecting voices. The features covered
 * are keyswitches, sound sets, the velocity curve, restrikes, mono key groups with legato, the
 * pitch wheel modes, pressure pick-up, key group gain, pan, tuning and buses, and sample-accurate
 * MIDI. Most tests play LoopedOnes, a constant looped sample that keeps voices sounding and, with
 * flatEnvelope, renders exactly 1.0. Parameters are written with rig.set before the events whose
 * handling they shape. Voices are found with voicesPlaying, which also counts releasing voices, so
 * tests tell old from new voices by isReleasing.
 */
#include "SamplerTestRig.h"

#include "definitions/KeyGroupDefinition.h"
#include "definitions/KeyswitchDefinition.h"

#include <gtest/gtest.h>

using quorvane::test::flatEnvelope;
using quorvane::test::makeAudio;
using quorvane::test::SamplerRig;

namespace
{
// A voice that remembers the velocity of its last stop.
class StopRecordingVoice : public Voice
{
public:
    using Voice::Voice;
    // Records the velocity and then defers to Voice, so its behaviour is unchanged; -1 means no
    // stop has happened yet.
    void stopNote (float velocityOfStop, bool allowTailOff) override
    {
        lastStopVelocity = velocityOfStop;
        Voice::stopNote (velocityOfStop, allowTailOff);
    }
    float lastStopVelocity = -1.0f;
};

// key is an offset into the patch's keyswitch range, not a MIDI note.
KeyswitchDefinition keyswitch (int key, int type, int parameter, bool permanent)
{
    KeyswitchDefinition definition;
    definition.key = key;
    definition.type = type;
    definition.parameter = parameter;
    definition.permanent = permanent;
    return definition;
}

KeyGroupDefinition keyGroup (int from, int to)
{
    KeyGroupDefinition group;
    group.rangeFromKey = from;
    group.rangeToKey = to;
    return group;
}

// 48000 stereo frames of 1.0 on the left and -1.0 on the right, looped forward over 1000..40000.
struct LoopedOnes
{
    LoopedOnes() : audio (makeAudio (48000, 2, [] (int) { return 1.0f; }))
    {
        loop.loopMode = SampleLoopDefinition::forward;
        loop.loopStart = 1000;
        loop.loopEnd = 40000;
    }
    std::unique_ptr<juce::AudioBuffer<float>> audio;
    SampleLoopDefinition loop;
};
}  // namespace

TEST (Sampler, keyswitchRangeMovesWithTheShift)
{
    SamplerRig rig;
    LoopedOnes ones;
    rig.addSimpleSound (ones.audio.get(), {}, ones.loop);
    rig.patch.keyswitchRangeFrom = 24;
    rig.patch.keyswitchRangeTo = 35;
    rig.patch.keyswitches.push_back (keyswitch (0, KeyswitchDefinition::soundSet, 0, true));
    // A shift of 12 moves the range 24..35 to 36..47.
    rig.set (rig.parameters().ksRangeShift, 12.0f);

    struct Case
    {
        int note;
        bool sounds;
    };
    // Notes 36 and 47 fall in the shifted range and play no sound. 24, 35 and 48 fall outside it
    // and play, even though 24 and 35 were keyswitches before the shift.
    const Case cases[] = { { 36, false }, { 47, false }, { 24, true }, { 35, true }, { 48, true } };
    for (const auto& c : cases)
    {
        rig.sampler.noteOn (1, c.note, 0.8f);
        EXPECT_EQ (rig.voicesPlaying (c.note).size(), c.sounds ? 1u : 0u) << "key " << c.note;
        rig.sampler.allNotesOff (0, false);
    }
    // Keyswitch key 0 now sits on note 36; note 37 has none.
    EXPECT_EQ (rig.sampler.getKeySwitchHandler().getKeySwitchDefinition (36), &rig.patch.keyswitches[0]);
    EXPECT_EQ (rig.sampler.getKeySwitchHandler().getKeySwitchDefinition (37), nullptr);
}

TEST (Sampler, keyswitchesSetSoundSetAndLegatoAndUndoThemOnReleaseUnlessPermanent)
{
    struct Case
    {
        int type;
        int parameter;
        bool permanent;
        int soundSetWhileHeld, legatoWhileHeld;
        int soundSetAfter, legatoAfter;
    };
    // Each row gives the type, the parameter, whether it is permanent, the sound set and legato
    // mode while held, and both values after release. Non-permanent switches fall back to 0 on
    // release. Simple legato sets mode 1 and hammer-pull sets mode 2.
    const Case cases[] = {
        { KeyswitchDefinition::soundSet, 3, false, 3, 0, 0, 0 },
        { KeyswitchDefinition::soundSet, 3, true, 3, 0, 3, 0 },
        { KeyswitchDefinition::simpleLegato, -1, false, 0, 1, 0, 0 },
        { KeyswitchDefinition::simpleLegato, -1, true, 0, 1, 0, 1 },
        { KeyswitchDefinition::hammerPull, -1, false, 0, 2, 0, 0 },
        { KeyswitchDefinition::hammerPull, -1, true, 0, 2, 0, 2 },
    };

    for (const auto& c : cases)
    {
        // A fresh rig per case, so both parameters start at 0.
        SamplerRig rig;
        rig.patch.keyswitchRangeFrom = 24;
        rig.patch.keyswitchRangeTo = 35;
        rig.patch.keyswitches.push_back (keyswitch (2, c.type, c.parameter, c.permanent));
        auto& p = rig.parameters();

        // Key offset 2 in range 24..35 is note 26. No sound is needed, since only the parameters
        // are checked.
        rig.sampler.noteOn (1, 26, 1.0f);
        EXPECT_EQ (roundedValue (*p.soundSet), c.soundSetWhileHeld) << "type " << c.type << " permanent " << c.permanent;
        EXPECT_EQ (roundedValue (*p.legatoMode), c.legatoWhileHeld) << "type " << c.type << " permanent " << c.permanent;
        rig.sampler.noteOff (1, 26, 0.0f, true);
        EXPECT_EQ (roundedValue (*p.soundSet), c.soundSetAfter) << "type " << c.type << " permanent " << c.permanent;
        EXPECT_EQ (roundedValue (*p.legatoMode), c.legatoAfter) << "type " << c.type << " permanent " << c.permanent;
    }
}

TEST (Sampler, onlySoundsOfTheCurrentSoundSetPlay)
{
    SamplerRig rig;
    LoopedOnes ones;
    // Both sounds cover every key; only the sound set tells them apart.
    auto* setZero = rig.addSimpleSound (ones.audio.get(), {}, ones.loop);
    auto* setOne = rig.addSimpleSound (
        ones.audio.get(), [] (SoundDefinition& d) { d.soundSet = 1; }, ones.loop);

    rig.sampler.noteOn (1, 60, 0.8f);
    ASSERT_EQ (rig.voicesPlaying (60).size(), 1u);
    EXPECT_EQ (rig.voicesPlaying (60)[0]->getCurrentSound(), setZero);

    rig.set (rig.parameters().soundSet, 1.0f);
    rig.sampler.noteOn (1, 62, 0.8f);
    ASSERT_EQ (rig.voicesPlaying (62).size(), 1u);
    EXPECT_EQ (rig.voicesPlaying (62)[0]->getCurrentSound(), setOne);
}

TEST (Sampler, velocityCurveAppliesToNoteOnAndNoteOff)
{
    // Built with no voices, so the recording voice added next is the only one.
    SamplerRig rig (0);
    auto* voice = new StopRecordingVoice (&rig.data);
    rig.sampler.addVoice (voice);
    LoopedOnes ones;
    rig.addSimpleSound (ones.audio.get(), {}, ones.loop);
    // A curve of 2 squares the velocity: 0.5 becomes 0.25 on note-on and on note-off alike.
    rig.set (rig.parameters().veloCurve, 2.0f);

    rig.sampler.noteOn (1, 60, 0.5f);
    EXPECT_FLOAT_EQ (voice->velocity, 0.25f);
    EXPECT_FLOAT_EQ (voice->noteOnVelocity, 0.25f);
    EXPECT_FLOAT_EQ (rig.sampler.getHeldNotes().newest().velocity, 0.5f);  // kept as received

    rig.sampler.noteOff (1, 60, 0.5f, true);
    EXPECT_FLOAT_EQ (voice->lastStopVelocity, 0.25f);
}

TEST (Sampler, restrikeInPolyModeReleasesTheSoundingVoiceAndLegatoTimesTheNewOne)
{
    for (int legato : { 0, 1 })
    {
        SamplerRig rig;
        flatEnvelope (rig);
        LoopedOnes ones;
        rig.addSimpleSound (ones.audio.get(), {}, ones.loop);
        auto& p = rig.parameters();
        rig.set (p.legatoMode, (float) legato);
        // The legato offset of 0.01 s at 48 kHz is trunc(480.0) = 480 samples, and the legato
        // attack of 0.5 s replaces the normal 0.1 s as the first envelope point.
        rig.set (p.legatoOffsetT, 0.01f);
        rig.set (p.legatoAttackT, 0.5f);
        rig.set (p.attackT, 0.1f);

        rig.sampler.noteOn (1, 60, 0.8f);
        auto* first = rig.voicesPlaying (60).at (0);
        rig.sampler.noteOn (1, 60, 0.8f);

        auto voices = rig.voicesPlaying (60);
        ASSERT_EQ (voices.size(), 2u) << "legato " << legato;
        // Voice order does not tell which voice started later, so the new one is whichever is not
        // first.
        auto* second = voices[0] == first ? voices[1] : voices[0];
        EXPECT_TRUE (first->isReleasing());
        EXPECT_FALSE (second->isReleasing());
        const double expectedStart = legato ? std::trunc (0.01 * SamplerRig::sampleRate) : 0.0;
        EXPECT_NEAR (second->getLayerPlayer (0).position, expectedStart, 1.0) << "legato " << legato;
        EXPECT_NEAR (second->getEnvelope().getPointTime (0), legato ? 0.5f : 0.1f, 1.0e-5f) << "legato " << legato;
    }
}

TEST (Sampler, soundsOfOneNoteOnTheSameLayerSoundTogetherAndARestrikeReleasesThemAll)
{
    SamplerRig rig;
    flatEnvelope (rig);
    LoopedOnes ones;
    // Two sounds on the same keys and layer, so one note-on starts two voices.
    rig.addSimpleSound (ones.audio.get(), {}, ones.loop);
    rig.addSimpleSound (ones.audio.get(), {}, ones.loop);

    rig.sampler.noteOn (1, 60, 0.8f);
    auto first = rig.voicesPlaying (60);
    ASSERT_EQ (first.size(), 2u);
    for (auto* voice : first)
        EXPECT_FALSE (voice->isReleasing());

    rig.sampler.noteOn (1, 60, 0.8f);
    // A restrike starts two more voices and releases the first two: 4 in all, 2 releasing.
    ASSERT_EQ (rig.voicesPlaying (60).size(), 4u);
    int releasing = 0;
    for (auto* voice : rig.voicesPlaying (60))
        releasing += voice->isReleasing() ? 1 : 0;
    EXPECT_EQ (releasing, 2);
    for (auto* voice : first)
        EXPECT_TRUE (voice->isReleasing());
}

TEST (Sampler, monoKeyGroupWithHammerPullReturnsToTheHeldNote)
{
    SamplerRig rig;
    flatEnvelope (rig);
    LoopedOnes ones;
    rig.addSimpleSound (ones.audio.get(), {}, ones.loop);
    rig.patch.keyGroups.push_back (keyGroup (60, 72));
    auto& p = rig.parameters();
    // Keys 60..72 form a mono group with hammer-pull legato.
    rig.set (p.kgMono[0], 1.0f);
    rig.set (p.legatoMode, 2.0f);
    rig.set (p.legatoReleaseT, 0.02f);
    rig.set (p.legatoOffsetT, 0.01f);

    rig.sampler.noteOn (1, 60, 0.5f);  // A
    auto* a = rig.voicesPlaying (60).at (0);
    EXPECT_EQ (a->monoKeyGroup, &rig.patch.keyGroups[0]);

    rig.sampler.noteOn (1, 64, 0.9f);  // B: legato from A
    EXPECT_TRUE (a->isReleasing());
    auto* b = rig.voicesPlaying (64).at (0);
    // B starts 0.01 s × 48000 = 480 samples into the sample.
    EXPECT_NEAR (b->getLayerPlayer (0).position, 480.0, 1.0);

    rig.sampler.noteOff (1, 64, 0.0f, true);  // hammer-pull back to A
    EXPECT_TRUE (b->isReleasing());
    Voice* again = nullptr;
    for (auto* voice : rig.voicesPlaying (60))
        if (! voice->isReleasing())
            again = voice;
    ASSERT_NE (again, nullptr);
    // The restarted A keeps A's own velocity of 0.5, not B's 0.9, and again starts at the legato
    // offset.
    EXPECT_FLOAT_EQ (again->noteOnVelocity, 0.5f);
    EXPECT_NEAR (again->getLayerPlayer (0).position, 480.0, 1.0);
    // Only A is held once B is released.
    EXPECT_EQ (rig.sampler.getHeldNotes().size(), 1);

    // Releasing A now ends it normally.
    rig.sampler.noteOff (1, 60, 0.0f, true);
    EXPECT_TRUE (again->isReleasing());
}

TEST (Sampler, hammerPullNeverRestartsAKeyOutsideTheMonoGroup)
{
    SamplerRig rig;
    LoopedOnes ones;
    rig.addSimpleSound (ones.audio.get(), {}, ones.loop);
    rig.patch.keyGroups.push_back (keyGroup (60, 72));
    rig.set (rig.parameters().kgMono[0], 1.0f);
    rig.set (rig.parameters().legatoMode, 2.0f);

    // Key 40 is outside the group 60..72, so releasing 64 must not restart it even though it is
    // held.
    rig.sampler.noteOn (1, 40, 0.5f);  // outside the group, held
    rig.sampler.noteOn (1, 64, 0.5f);
    rig.sampler.noteOff (1, 64, 0.0f, true);

    ASSERT_EQ (rig.voicesPlaying (64).size(), 1u);
    EXPECT_TRUE (rig.voicesPlaying (64)[0]->isReleasing());
    ASSERT_EQ (rig.voicesPlaying (40).size(), 1u);
    EXPECT_FALSE (rig.voicesPlaying (40)[0]->isReleasing());
}

TEST (Sampler, globalMonoCutsAtOnceWhileAMonoKeyGroupReleases)
{
    struct Case
    {
        bool globalMono;
        bool previousStillActive;
    };
    // With global mono, key 60 has no voice at all right after 62 starts; with a mono key group,
    // its voice remains and is releasing.
    for (const auto& c : { Case { true, false }, Case { false, true } })
    {
        SamplerRig rig;
        LoopedOnes ones;
        rig.addSimpleSound (ones.audio.get(), {}, ones.loop);
        rig.patch.keyGroups.push_back (keyGroup (0, 127));
        auto& p = rig.parameters();
        rig.set (p.monoMode, c.globalMono ? 1.0f : 0.0f);
        rig.set (p.kgMono[0], c.globalMono ? 0.0f : 1.0f);

        rig.sampler.noteOn (1, 60, 0.8f);
        rig.sampler.noteOn (1, 62, 0.8f);

        const auto previous = rig.voicesPlaying (60);
        ASSERT_EQ (previous.size(), c.previousStillActive ? 1u : 0u) << "global mono " << c.globalMono;
        if (c.previousStillActive)
        {
            EXPECT_TRUE (previous[0]->isReleasing());
        }
        EXPECT_EQ (rig.voicesPlaying (62).size(), 1u);
    }
}

TEST (Sampler, semitoneWheelQuantisesToWholeSemitones)
{
    struct Case
    {
        int wheel;
        int semitones;
    };
    // In semitone mode with a range of 2, the wheel ends give -2 and +2 and 8192 gives 0. The step
    // to +1 falls between 12287 and 12288, and 4096 gives -1.
    const Case cases[] = { { 0, -2 }, { 8192, 0 }, { 12287, 0 }, { 12288, 1 }, { 16383, 2 }, { 4096, -1 } };

    SamplerRig rig;
    LoopedOnes ones;
    rig.addSimpleSound (ones.audio.get(), {}, ones.loop);
    rig.set (rig.parameters().pitchWheelMode, 2.0f);
    rig.set (rig.parameters().pitchWheelRange, 2.0f);
    rig.sampler.noteOn (1, 60, 0.8f);
    auto* voice = rig.voicesPlaying (60).at (0);

    for (const auto& c : cases)
    {
        rig.sampler.handlePitchWheel (1, c.wheel);
        EXPECT_EQ (rig.sampler.getPitchWheelSemitones(), c.semitones) << "wheel " << c.wheel;
        // The voice bends by the quantised wheel: a whole semitone up to a rounding of the value.
        EXPECT_NEAR (std::log2 (voice->getLayerPlayer (0).increment) * 12.0, c.semitones, 2.0e-3) << "wheel " << c.wheel;
    }
}

TEST (Sampler, continuousWheelBendsByTheRange)
{
    SamplerRig rig;
    LoopedOnes ones;
    rig.addSimpleSound (ones.audio.get(), {}, ones.loop);
    rig.set (rig.parameters().pitchWheelMode, 1.0f);
    // With a range of 12 the wheel's ends halve or double the increment: 0 gives 0.5 and 16383
    // gives 2.0.
    rig.set (rig.parameters().pitchWheelRange, 12.0f);
    rig.sampler.noteOn (1, 60, 0.8f);
    auto* voice = rig.voicesPlaying (60).at (0);

    rig.sampler.handlePitchWheel (1, 0);
    EXPECT_NEAR (voice->getLayerPlayer (0).increment, 0.5, 1.0e-6);
    rig.sampler.handlePitchWheel (1, 16383);
    EXPECT_NEAR (voice->getLayerPlayer (0).increment, 2.0, 1.0e-6);

    // A note started while the wheel is up starts bent too.
    rig.sampler.noteOn (1, 48, 0.8f);
    // Key 48 is 12 semitones below centre 60, and the full wheel bends it up 12, so the ratio is
    // 1.0.
    EXPECT_NEAR (rig.voicesPlaying (48).at (0)->getLayerPlayer (0).increment, 1.0, 1.0e-6);
}

TEST (Sampler, retriggerWheelRestartsHeldNotesASemitoneStepAway)
{
    SamplerRig rig;
    flatEnvelope (rig);
    LoopedOnes ones;
    rig.addSimpleSound (ones.audio.get(), {}, ones.loop);
    auto& p = rig.parameters();
    // Mode 3 retriggers: a whole semitone step of the wheel releases the voice and starts another
    // on the shifted note.
    rig.set (p.pitchWheelMode, 3.0f);
    rig.set (p.pitchWheelRange, 2.0f);
    rig.set (p.pitchWheelRetriggerOffsetT, 0.01f);

    rig.sampler.noteOn (1, 60, 0.7f);
    auto* original = rig.voicesPlaying (60).at (0);
    rig.sampler.handlePitchWheel (1, 16383);  // +2

    EXPECT_TRUE (original->isReleasing());
    Voice* restarted = nullptr;
    for (auto* voice : rig.voicesPlaying (60))
        if (! voice->isReleasing())
            restarted = voice;
    ASSERT_NE (restarted, nullptr);
    EXPECT_EQ (restarted->playNote, 62);
    EXPECT_FLOAT_EQ (restarted->noteOnVelocity, 0.7f);
    // Two semitones up is 2^(2/12) ≈ 1.1225, and the restart begins 0.01 s × 48000 = 480 samples
    // in.
    EXPECT_NEAR (restarted->getLayerPlayer (0).increment, std::pow (2.0, 2.0 / 12.0), 1.0e-6);
    EXPECT_NEAR (restarted->getLayerPlayer (0).position, 480.0, 1.0);

    // The same step again does nothing; the held key's note-off still reaches the new voice.
    rig.sampler.handlePitchWheel (1, 16383);
    EXPECT_FALSE (restarted->isReleasing());
    rig.sampler.noteOff (1, 60, 0.0f, true);
    EXPECT_TRUE (restarted->isReleasing());

    // A new note while the wheel is up plays at the offset pitch.
    rig.sampler.noteOn (1, 50, 0.7f);
    EXPECT_EQ (rig.voicesPlaying (50).at (0)->playNote, 52);
}

// A sound taken out while its note is held keeps sounding until released, but the wheel never starts
// it again, even where another sound covers the new key: the sampler frees retired sounds once no
// voice holds them.
TEST (Sampler, retriggerWheelLeavesRetiredSoundsAlone)
{
    SamplerRig rig;
    flatEnvelope (rig);
    LoopedOnes ones;
    // The first sound covers keys 60..62 and the second only 62. Retiring sound 0 leaves key 62
    // covered by the second.
    rig.addSimpleSound (
        ones.audio.get(), [] (SoundDefinition& d) { d.noteRangeFrom = 60; d.noteRangeTo = 62; }, ones.loop);
    rig.addSimpleSound (
        ones.audio.get(), [] (SoundDefinition& d) { d.noteRangeFrom = 62; d.noteRangeTo = 62; }, ones.loop);
    rig.set (rig.parameters().pitchWheelMode, 3.0f);
    rig.set (rig.parameters().pitchWheelRange, 2.0f);

    rig.sampler.noteOn (1, 60, 0.7f);
    ASSERT_EQ (rig.voicesPlaying (60).size(), 1u);
    rig.sampler.retireSound (0);
    rig.sampler.handlePitchWheel (1, 16383);  // +2: key 62, which the other sound covers

    // No new voice started on 62: the one active voice is the released one on 60.
    EXPECT_EQ (rig.activeVoices(), 1);
    EXPECT_TRUE (rig.voicesPlaying (60).at (0)->isReleasing());
    rig.sampler.releaseRetiredSounds();
    EXPECT_EQ (rig.sampler.getNumRetiredSounds(), 1);  // its releasing voice still holds it
}

TEST (Sampler, pressurePickUpWaitsForTheNoteOnVelocity)
{
    SamplerRig rig;
    LoopedOnes ones;
    rig.addSimpleSound (ones.audio.get(), {}, ones.loop);
    auto& p = rig.parameters();
    // Mode 2 is pick-up, and controller 1 is chosen as pressure; full velocity sensitivity makes
    // the gain track the velocity.
    rig.set (p.pressureMode, 2.0f);
    rig.set (p.pressureController, 1.0f);
    rig.set (p.veloSens, 1.0f);

    rig.sampler.noteOn (1, 60, 0.8f);
    auto* voice = rig.voicesPlaying (60).at (0);

    struct Step
    {
        int value;
        bool following;
    };
    // 101 / 127 is below 0.8, 102 / 127 above; once picked up the voice follows both ways.
    const Step steps[] = { { 10, false }, { 50, false }, { 101, false }, { 102, true }, { 40, true } };
    for (const auto& step : steps)
    {
        rig.sampler.handleController (1, 1, step.value);
        EXPECT_EQ (voice->pickedUp, step.following) << "value " << step.value;
        const float expected = step.following ? (float) step.value / 127.0f : 0.8f;
        EXPECT_NEAR (voice->getVelocityGain(), expected, 1.0e-6f) << "value " << step.value;
    }

    // Another controller is not pressure; in mode 1 voices follow at once.
    rig.set (p.pressureMode, 1.0f);
    rig.sampler.noteOn (1, 62, 0.8f);
    auto* direct = rig.voicesPlaying (62).at (0);
    rig.sampler.handleController (1, 7, 10);
    // The new voice takes the last pressure, 40 from the loop above; controller 7 leaves it there.
    EXPECT_NEAR (direct->getVelocityGain(), 40.0f / 127.0f, 1.0e-6f);  // started with the last pressure
    rig.sampler.handleController (1, 1, 20);
    EXPECT_NEAR (direct->getVelocityGain(), 20.0f / 127.0f, 1.0e-6f);
}

TEST (Sampler, keyGroupsSetGainPanTuningBevelAndBus)
{
    SamplerRig rig;
    LoopedOnes ones;
    rig.addSimpleSound (ones.audio.get(), {}, ones.loop);
    rig.patch.keyGroups.push_back (keyGroup (48, 72));
    rig.patch.keyGroups.push_back (keyGroup (60, 60));
    auto& p = rig.parameters();
    // Key 60 lies in both groups, which combine: gain 0.5 × 2 = 1, pan 0.25 + (-0.5) = -0.25 and
    // tuning 1 + 2 = 3 semitones. The bus comes from the second group, 5.
    rig.set (p.kgGainDb[0], 0.5f);
    rig.set (p.kgGainDb[1], 2.0f);
    rig.set (p.kgPan[0], 0.25f);
    rig.set (p.kgPan[1], -0.5f);
    rig.set (p.kgTuneSt[0], 1.0f);
    rig.set (p.kgTuneSt[1], 2.0f);
    rig.set (p.kgOutputBus[0], 3.0f);
    rig.set (p.kgOutputBus[1], 5.0f);

    rig.sampler.noteOn (1, 60, 0.8f);
    const auto& setup = *rig.voicesPlaying (60).at (0);
    EXPECT_FLOAT_EQ (setup.keyGroupGain, 1.0f);
    EXPECT_FLOAT_EQ (setup.keyGroupPan, -0.25f);
    EXPECT_EQ (setup.keyGroupTuneSt, 3);
    EXPECT_EQ (setup.outputBus, 5);
    EXPECT_NEAR (rig.voicesPlaying (60).at (0)->getLayerPlayer (0).increment, std::pow (2.0, 3.0 / 12.0), 1.0e-6);

    struct Bevel
    {
        float bevel;
        int key;
        float factor;
    };
    // Over group 48..72, bevel -0.5 gives 0.5 at the bottom key and 1 at the top, and +0.5 the
    // reverse. Middle key 60 lies halfway, giving 0.75, and a bevel of 0 is flat.
    const Bevel bevels[] = { { -0.5f, 48, 0.5f }, { -0.5f, 72, 1.0f }, { 0.5f, 72, 0.5f }, { 0.5f, 60, 0.75f }, { 0.0f, 50, 1.0f } };
    for (const auto& b : bevels)
        EXPECT_FLOAT_EQ (KeyGroupHandler::bevelFactor (rig.patch.keyGroups[0], b.key, b.bevel), b.factor) << b.bevel << " " << b.key;
    // A one-key group has no range to slope over.
    EXPECT_FLOAT_EQ (KeyGroupHandler::bevelFactor (rig.patch.keyGroups[1], 60, 0.5f), 1.0f);
}

TEST (Sampler, keyGroupsBeyondTheSixteenthAreIgnored)
{
    SamplerRig rig;
    LoopedOnes ones;
    rig.addSimpleSound (ones.audio.get(), {}, ones.loop);
    // Sixteen groups cover 0..10 and are all mono, so only the 17th group covers key 60.
    for (int i = 0; i < 16; ++i)
        rig.patch.keyGroups.push_back (keyGroup (0, 10));
    rig.patch.keyGroups.push_back (keyGroup (60, 60));  // the 17th: no parameters exist for it
    for (int i = 0; i < 16; ++i)
        rig.set (rig.parameters().kgMono[(size_t) i], 1.0f);

    rig.sampler.noteOn (1, 60, 0.8f);
    // A restrike keeps both voices because the 17th group gets no mono setting, no key group and
    // unit gain.
    rig.sampler.noteOn (1, 60, 0.8f);
    const auto voices = rig.voicesPlaying (60);
    ASSERT_EQ (voices.size(), 2u);
    EXPECT_EQ (voices[0]->monoKeyGroup, nullptr);
    EXPECT_FLOAT_EQ (voices[0]->keyGroupGain, 1.0f);
}

TEST (Sampler, busBeyondTheBusesPresentRendersIntoTheFirst)
{
    for (int numBuses : { 1, 8 })
    {
        SamplerRig rig;
        flatEnvelope (rig);
        LoopedOnes ones;
        rig.addSimpleSound (ones.audio.get(), {}, ones.loop);
        rig.patch.keyGroups.push_back (keyGroup (0, 127));
        rig.set (rig.parameters().kgOutputBus[0], 5.0f);

        rig.sampler.noteOn (1, 60, 1.0f);
        auto buses = rig.render (32, numBuses);
        // Bus 5 exists only when 8 buses are rendered; with 1 bus the voice falls back to bus 0.
        const int expectedBus = numBuses > 5 ? 5 : 0;
        for (int bus = 0; bus < numBuses; ++bus)
            EXPECT_EQ (buses[(size_t) bus]->getMagnitude (0, 0, 32) > 0.0f, bus == expectedBus) << numBuses << " buses, bus " << bus;
    }
}

TEST (Sampler, midiInTheBlockStartsAndStopsNotesAtTheirSamples)
{
    SamplerRig rig;
    flatEnvelope (rig);
    rig.set (rig.parameters().releaseT, 0.0f);
    LoopedOnes ones;
    rig.addSimpleSound (ones.audio.get(), {}, ones.loop);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 127), 40);  // any channel plays
    midi.addEvent (juce::MidiMessage::noteOff (3, 60), 100);
    // Release time 0 makes the note-off cut at once, so the edges fall on exact samples.
    auto out = rig.render (128, 1, 2, midi);

    // The output is silent before sample 40, exactly 1.0 from 40 through 99 with the flat
    // envelope, silent again from 100, and no voice is left.
    EXPECT_EQ (out[0]->getSample (0, 39), 0.0f);
    EXPECT_FLOAT_EQ (out[0]->getSample (0, 40), 1.0f);
    EXPECT_FLOAT_EQ (out[0]->getSample (0, 99), 1.0f);
    EXPECT_EQ (out[0]->getSample (0, 100), 0.0f);
    EXPECT_EQ (rig.activeVoices(), 0);
}

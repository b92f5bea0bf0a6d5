/*
 * Tests for the sampler voice. Each test builds a SamplerRig constructed with 1, sets patch
 * parameters, adds a sound made from synthetic audio from makeAudio, triggers notes through
 * rig.sampler, renders blocks, and then checks output samples or the fields of the voice's layer
 * players. The order is fixed: parameters and sound first, then noteOn, then render, because the
 * increment, weights and active layers are read straight after noteOn. Ramp and constant signals
 * make every expected sample computable by hand from the position, the envelope gain and the layer
 * weight.
 */
#include "SamplerTestRig.h"

#include <gtest/gtest.h>

using quorvane::test::flatEnvelope;
using quorvane::test::LayerShape;
using quorvane::test::makeAudio;
using quorvane::test::SamplerRig;

namespace
{
// An absolute bound; the ramp values it guards stay within a few units, so it is far below one
// ramp step of 0.001.
constexpr float tolerance = 1.0e-6f;

// A ramp whose value at a fractional frame position x is x / 1000, so interpolation is exact.
float rampAt (double position)
{
    // For example, position 2.5 gives 0.0025, which is exactly halfway between frames 2 and 3 of a
    // ramp built from this function.
    return (float) (position / 1000.0);
}

float velocityOf (int midiVelocity)
{
    // For example, velocity 100 gives about 0.787, which lies inside the 0.5..1 window of the loud
    // layer in the no-crossfade test.
    return (float) midiVelocity / 127.0f;
}
}  // namespace

// At ratio 0.5 the read head moves half a frame per output sample, so output sample n reads
// position n * 0.5. Sample 3, for instance, reads 1.5: 0.0015 on channel 0 and its negative on
// channel 1.
TEST (Voice, rampAtHalfSpeedGivesTheMidpointsOnBothChannels)
{
    SamplerRig rig (1);
    flatEnvelope (rig);
    // 4000 frames is far more than the 256 frames that 512 samples at half speed consume.
    auto ramp = makeAudio (4000, 2, [] (int i) { return rampAt (i); });
    rig.addSimpleSound (ramp.get());

    rig.sampler.noteOn (1, 48, 1.0f);  // an octave below the centre: ratio 0.5
    auto out = rig.render (512);

    for (int n = 0; n < 512; ++n)
    {
        ASSERT_NEAR (out[0]->getSample (0, n), rampAt (n * 0.5), tolerance) << "sample " << n;
        ASSERT_NEAR (out[0]->getSample (1, n), -rampAt (n * 0.5), tolerance) << "sample " << n;
    }
}

TEST (Voice, semitoneTuningsAddUpIncludingTheSoundsOwn)
{
    SamplerRig rig (1);
    auto& p = rig.parameters();
    rig.set (p.tuneSt, 2.0f);
    rig.set (p.tune, 0.25f);
    auto ramp = makeAudio (4000, 1, [] (int i) { return rampAt (i); });
    rig.addSimpleSound (ramp.get(), [] (SoundDefinition& d) {
        d.tuneSt = -3;
        d.tuneCt = 50.0f;  // a hundredth of a semitone each
    });

    rig.sampler.noteOn (1, 60, 1.0f);
    // The four terms are the patch semitones (2), the patch fine tune (0.25), the sound's
    // semitones (-3) and 50 cents as 0.5 of a semitone. Key 60 adds nothing, so the total is -0.25
    // semitones, a ratio of about 0.98566.
    const double expected = std::pow (2.0, (2.0 + 0.25 - 3.0 + 0.5) / 12.0);
    // The increment is read without rendering, so noteOn alone must have set it.
    EXPECT_NEAR (rig.voice (0).getLayerPlayer (0).increment, expected, 1.0e-6);
}

// Envelope times in these tests are a whole number of samples plus a half, so a rounding of the
// time parameter can never move a segment boundary.
float secondsOfSamples (double samples)
{
    // For example, 48.5 samples at the rig's rate; the half keeps each boundary between two whole
    // samples.
    return (float) (samples / SamplerRig::sampleRate);
}

TEST (Voice, envelopeRampsHoldsDecaysAndSustainsAtKnownSamples)
{
    SamplerRig rig (1);
    auto& p = rig.parameters();
    rig.set (p.attackT, secondsOfSamples (48.5));  // 49.5 steps: samples 0..48 ramp, 49 ends on 1
    rig.set (p.holdT, secondsOfSamples (24.5));    // samples 50..75
    rig.set (p.decayT, secondsOfSamples (48.5));   // samples 76..124 fall by 0.5 / 49.5 each
    // The sustain output is compared directly against this 0.5, so the value written here is the
    // sustain gain as the voice applies it.
    rig.set (p.sustainDb, 0.5f);
    // A constant 1 sample makes each output sample equal to the envelope gain at that sample.
    auto ones = makeAudio (2000, 1, [] (int) { return 1.0f; });
    SampleLoopDefinition loop;
    loop.loopMode = SampleLoopDefinition::forward;
    loop.loopStart = 100;
    loop.loopEnd = 1900;
    rig.addSimpleSound (ones.get(), {}, loop);

    rig.sampler.noteOn (1, 60, 1.0f);
    auto out = rig.render (400, 1, 1);  // mono bus: (l + r) / 2 of a mono sample is the gain itself
    auto gainAt = [&] (int n) { return out[0]->getSample (0, n); };

    // During the attack, sample n carries (n + 1) / 49.5. Sample 24, for instance, gives 25 / 49.5
    // ≈ 0.505.
    EXPECT_NEAR (gainAt (0), 1.0f / 49.5f, 1.0e-5f);
    EXPECT_NEAR (gainAt (24), 25.0f / 49.5f, 1.0e-5f);
    EXPECT_NEAR (gainAt (48), 49.0f / 49.5f, 1.0e-5f);
    // Here (49 + 1) / 49.5 would exceed 1, and the expectation is exactly 1, so the attack must
    // stop at full level.
    EXPECT_FLOAT_EQ (gainAt (49), 1.0f);
    EXPECT_FLOAT_EQ (gainAt (62), 1.0f);
    EXPECT_FLOAT_EQ (gainAt (75), 1.0f);
    // Decay sample 76 + k carries 1 - (k + 1) * 0.5 / 49.5. Sample 100 is k = 24, giving 1 - 12.5
    // / 49.5 ≈ 0.747.
    EXPECT_NEAR (gainAt (76), 1.0f - 0.5f / 49.5f, 1.0e-5f);
    EXPECT_NEAR (gainAt (100), 1.0f - 25.0f * 0.5f / 49.5f, 1.0e-5f);
    EXPECT_NEAR (gainAt (124), 1.0f - 49.0f * 0.5f / 49.5f, 1.0e-5f);
    // The sustain holds at its level from the end of the decay on (the gain parameter's own
    // rounding is the only difference).
    EXPECT_FLOAT_EQ (gainAt (125), 0.5f);
    EXPECT_FLOAT_EQ (gainAt (399), 0.5f);
}

TEST (Voice, sustainZeroEndsTheVoiceWhenTheDecayEnds)
{
    SamplerRig rig (1);
    auto& p = rig.parameters();
    rig.set (p.attackT, 0.0f);
    rig.set (p.holdT, 0.0f);
    rig.set (p.decayT, secondsOfSamples (48.5));
    rig.set (p.sustainDb, 0.0f);
    auto ones = makeAudio (2000, 1, [] (int) { return 1.0f; });
    rig.addSimpleSound (ones.get());

    rig.sampler.noteOn (1, 60, 1.0f);
    // Attack and hold take one sample each, the decay samples 2..50: the voice ends at sample 51.
    auto first = rig.render (51);
    EXPECT_TRUE (rig.voice (0).isVoiceActive());
    // With sustain 0 the decay falls by 1 / 49.5 per sample from sample 2. Sample 50 is its 49th
    // step, leaving 1 - 49 / 49.5 = 0.5 / 49.5.
    EXPECT_NEAR (first[0]->getSample (0, 50), 0.5f / 49.5f, 1.0e-5f);
    // The 52nd sample: the voice must already have freed itself and written nothing.
    auto next = rig.render (1);
    EXPECT_FALSE (rig.voice (0).isVoiceActive());
    EXPECT_EQ (next[0]->getSample (0, 0), 0.0f);
}

TEST (Voice, releaseFallsLinearlyAndEndsAfterItsSamples)
{
    struct Case
    {
        float releaseSeconds;
        // Listed gains apply to the first samples after the note-off. Every later sample of the 8
        // is expected to be 0.
        std::vector<float> gainsAfterNoteOff;  // then the voice is free
    };
    const Case cases[] = {
        { 0.0f, {} },                                       // ends on the first sample after the note-off
        { secondsOfSamples (4.5), { 1.0f, 0.75f, 0.5f } },  // 4 release steps; the one reaching 0 is not written
    };

    for (const auto& c : cases)
    {
        SamplerRig rig (1);
        flatEnvelope (rig);
        rig.set (rig.parameters().releaseT, c.releaseSeconds);
        auto ones = makeAudio (2000, 1, [] (int) { return 1.0f; });
        rig.addSimpleSound (ones.get());

        rig.sampler.noteOn (1, 60, 1.0f);
        // The note plays for 10 samples first, so the note-off arrives during a sounding note and
        // not at its start.
        rig.render (10);
        rig.sampler.noteOff (1, 60, 1.0f, true);
        auto out = rig.render (8);

        for (int n = 0; n < 8; ++n)
        {
            // Past the end of the listed gains the expectation is silence.
            const float expected = n < (int) c.gainsAfterNoteOff.size() ? c.gainsAfterNoteOff[(size_t) n] : 0.0f;
            EXPECT_NEAR (out[0]->getSample (0, n), expected, 1.0e-6f) << "release " << c.releaseSeconds << " sample " << n;
        }
        // After 8 samples every case must have freed the voice, including the 4.5-sample release.
        EXPECT_FALSE (rig.voice (0).isVoiceActive());
    }
}

TEST (Voice, oneShotPlaysOnAfterNoteOffUntilTheSampleEnds)
{
    SamplerRig rig (1);
    flatEnvelope (rig);
    rig.set (rig.parameters().releaseT, 0.0f);
    auto ones = makeAudio (300, 1, [] (int) { return 1.0f; });
    rig.addSimpleSound (ones.get(), [] (SoundDefinition& d) { d.oneShot = true; });

    rig.sampler.noteOn (1, 60, 1.0f);
    // Ten frames are consumed before the note-off, so output sample k of the next render reads
    // frame 10 + k.
    rig.render (10);
    rig.sampler.noteOff (1, 60, 1.0f, true);
    auto out = rig.render (400);

    // Frames 10..298 still have a following frame to interpolate with; then the head ends.
    EXPECT_FLOAT_EQ (out[0]->getSample (0, 0), 1.0f);
    // Sample 288 reads frame 298, the last frame that has a following frame.
    EXPECT_FLOAT_EQ (out[0]->getSample (0, 288), 1.0f);
    // Sample 289 would read frame 299, the final frame. It is expected to be silent, with the
    // voice already ended despite the note-off having come long before.
    EXPECT_EQ (out[0]->getSample (0, 289), 0.0f);
    EXPECT_FALSE (rig.voice (0).isVoiceActive());
}

TEST (Voice, loopsKeepThePositionInsideTheLoop)
{
    struct Case
    {
        SampleLoopDefinition::LOOPMODE mode;
        double increment;
    };
    const Case cases[] = { { SampleLoopDefinition::backAndForth, 1.37 },
                           { SampleLoopDefinition::backAndForth, 0.61 },
                           { SampleLoopDefinition::forward, 1.37 } };

    for (const auto& c : cases)
    {
        SamplerRig rig (1);
        flatEnvelope (rig);
        auto ramp = makeAudio (3000, 2, [] (int i) { return rampAt (i); });
        SampleLoopDefinition loop;
        loop.loopMode = c.mode;
        loop.loopStart = 1000;
        loop.loopEnd = 2000;
        rig.addSimpleSound (ramp.get(), {}, loop);

        // A pitch near the wanted increment, in whole semitones.
        const double semitones = 12.0 * std::log2 (c.increment);
        const int whole = (int) std::floor (semitones);
        rig.set (rig.parameters().tuneSt, (float) whole);
        rig.set (rig.parameters().tune, 0.0f);
        rig.sampler.noteOn (1, 60, 1.0f);
        // The actual increment is read back so that a failure reports the speed really used.
        const double increment = rig.voice (0).getLayerPlayer (0).increment;

        bool entered = false;
        // 20000 single-sample renders give the head time to reach frame 1000 from frame 0 and then
        // wrap many times. At about 1.335 it reaches frame 1000 after roughly 750 samples.
        for (int n = 0; n < 20000; ++n)
        {
            auto out = rig.render (1);
            const double position = rig.voice (0).getLayerPlayer (0).position;
            // Once the head has reached the loop start, every later position must stay within
            // 1000..2000.
            entered = entered || position >= 1000.0;
            if (entered)
            {
                ASSERT_GE (position, 1000.0) << "mode " << c.mode << " increment " << increment << " sample " << n;
                ASSERT_LE (position, 2000.0) << "mode " << c.mode << " increment " << increment << " sample " << n;
            }
        }
        EXPECT_TRUE (entered);
        // A looping voice must still be active after all 20000 samples.
        EXPECT_TRUE (rig.voice (0).isVoiceActive());
    }
}

TEST (Voice, aLoopEndingAtTheSampleLengthLoopsAndOnlyLoopsReadingOutsideAreRefused)
{
    constexpr int length = 3000;
    struct Case
    {
        SampleLoopDefinition::LOOPMODE mode;
        int loopStart;
        int loopEnd;
        bool loops;
    };
    // A loop end equal to the length is accepted. An end one past the length, or a negative start,
    // makes the voice play through without looping and finish.
    const Case cases[] = { { SampleLoopDefinition::forward, 1000, length, true },
                           { SampleLoopDefinition::backAndForth, 1000, length, true },
                           { SampleLoopDefinition::forward, 1000, length + 1, false },
                           { SampleLoopDefinition::backAndForth, -1, 2000, false } };

    for (const auto& c : cases)
    {
        SamplerRig rig (1);
        flatEnvelope (rig);
        auto ramp = makeAudio (length, 2, [] (int i) { return rampAt (i); });
        SampleLoopDefinition loop;
        loop.loopMode = c.mode;
        loop.loopStart = c.loopStart;
        loop.loopEnd = c.loopEnd;
        rig.addSimpleSound (ramp.get(), {}, loop);
        rig.set (rig.parameters().tune, 0.37f);  // fractional positions
        rig.sampler.noteOn (1, 60, 1.0f);

        // 12000 samples are four times the sample length. A voice that does not loop has run out
        // of frames long before the end and must be inactive.
        const auto out = rig.render (4 * length);
        const auto where = juce::String ("mode ") + juce::String ((int) c.mode) + ", loop " + juce::String (c.loopStart) + ".."
                           + juce::String (c.loopEnd);
        EXPECT_EQ (rig.voice (0).isVoiceActive(), c.loops) << where;
        if (! c.loops)
            continue;
        // Every sample lies on the ramp inside the loop: no silent sample and no jump at the wrap.
        for (int n = 2 * length; n < 4 * length; ++n)
        {
            // The bounds are the ramp at the loop start, 1.0, and at the last frame, 2.999. Any
            // silent sample or read outside the loop would fall outside them.
            ASSERT_GE (out[0]->getSample (0, n), rampAt (c.loopStart) - tolerance) << where << " sample " << n;
            ASSERT_LE (out[0]->getSample (0, n), rampAt (length - 1) + tolerance) << where << " sample " << n;
        }
    }
}

TEST (Voice, velocityLayersBeyondTheThirtySecondPlay)
{
    // Forty layers, each a constant of its own, in velocity windows of 1/40.
    constexpr int layers = 40;
    SamplerRig rig (1);
    flatEnvelope (rig);
    // With sensitivity 0 the velocity does not scale the level. Each output therefore equals its
    // layer's constant, as the crossfade cases with sensitivity 0 also show.
    rig.set (rig.parameters().veloSens, 0.0f);
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> audio;
    std::vector<LayerShape> shapes;
    for (int i = 0; i < layers; ++i)
    {
        // Layer i holds the constant 0.01 * (i + 1), so the output level identifies which layer
        // played.
        audio.push_back (makeAudio (4000, 2, [i] (int) { return 0.01f * (float) (i + 1); }));
        LayerShape shape;
        shape.velocityFrom = (float) i / layers;
        shape.velocityTo = (float) (i + 1) / layers;
        shape.samples = { audio.back().get() };
        shapes.push_back (shape);
    }
    // All 40 layers are registered on one sound covering keys 0..127 with root 60.
    rig.addSound (0, 127, 60, shapes);

    for (int layer : { 0, 31, 32, 39 })
    {
        // Each pick first stops all notes, so that the following noteOn starts a fresh note on the
        // same voice.
        rig.sampler.allNotesOff (0, false);
        // The velocity is the centre of the layer's window. Layer 32, for instance, gets 32.5 / 40
        // = 0.8125, inside 0.8..0.825.
        rig.sampler.noteOn (1, 60, ((float) layer + 0.5f) / layers);
        const auto out = rig.render (64);
        EXPECT_NEAR (out[0]->getSample (0, 10), 0.01f * (float) (layer + 1), tolerance) << "layer " << layer;
    }
}

TEST (Voice, parametersReadTheValueWrittenAndUnityGainsPassTheSampleThroughExactly)
{
    SamplerRig rig (1);
    flatEnvelope (rig);
    auto& p = rig.parameters();

    // Written by the engine (patch activation writes this way), read back as written.
    const std::pair<juce::RangedAudioParameter*, float> writes[] = {
        { p.layerGainDb[1], 0.5011872f },
        { p.layerGainDb[1], 1.0f },
        { p.gain, 0.1f },
        { p.gain, 1.0f },
        { p.pan, 0.1f },
        { p.releaseT, 0.1f },
        { p.sustainDb, 0.7f },
        { p.kgGainDb[0], 1.0f },
    };
    for (const auto& [parameter, value] : writes)
    {
        rig.set (parameter, value);
        // The comparison is exact, so a written value must come back without any rounding from the
        // parameter's range or steps.
        EXPECT_EQ (plainValue (*parameter), value) << parameter->getName (32) << " " << value;
    }
    EXPECT_EQ (plainValue (*p.layerGainDb[0]), 1.0f) << "the default";
    // The writes above changed pan, release and sustain, so pan is zeroed and flatEnvelope runs
    // again before the unity check.
    rig.set (p.pan, 0.0f);
    flatEnvelope (rig);

    // At unity gains (velocity 1, sensitivity 1, layer and patch gains 1) the output is the sample.
    auto constant = makeAudio (1000, 2, [] (int) { return 0.3f; });
    // Both layerGainDb[0] (the default) and layerGainDb[1] (last written 1.0) hold 1.0 at this
    // point.
    rig.addSimpleSound (constant.get(), [] (SoundDefinition& sound) { sound.layer = 1; });
    rig.sampler.noteOn (1, 60, 1.0f);
    const auto out = rig.render (64);
    // Exact equality: at unity every gain stage must leave 0.3 bit for bit, with channel 1 the
    // negated value.
    EXPECT_EQ (out[0]->getSample (0, 10), 0.3f);
    EXPECT_EQ (out[0]->getSample (1, 10), -0.3f);
}

TEST (Voice, monoBufferGetsTheHalfSumSoAFullLeftPanIsHalfLevel)
{
    SamplerRig rig (1);
    flatEnvelope (rig);
    auto ones = makeAudio (2000, 1, [] (int) { return 1.0f; });
    rig.addSimpleSound (ones.get(), [] (SoundDefinition& d) { d.pan = -1.0f; });

    rig.sampler.noteOn (1, 60, 1.0f);
    auto mono = rig.render (16, 1, 1);
    // With pan -1 the left side is 1 and the right side 0, so the mono half sum is (1 + 0) / 2 =
    // 0.5.
    EXPECT_FLOAT_EQ (mono[0]->getSample (0, 5), 0.5f);

    // A second render on the same rig continues the same note, now into two channels.
    auto stereo = rig.render (16, 1, 2);
    EXPECT_FLOAT_EQ (stereo[0]->getSample (0, 5), 1.0f);
    EXPECT_EQ (stereo[0]->getSample (1, 5), 0.0f);
}

TEST (Voice, aSoundPanBeyondFullWidthSilencesTheOtherSideInsteadOfInvertingIt)
{
    for (float pan : { -1.5f, 1.5f })
    {
        SamplerRig rig (1);
        flatEnvelope (rig);
        auto ones = makeAudio (2000, 1, [] (int) { return 1.0f; });
        rig.addSimpleSound (ones.get(), [pan] (SoundDefinition& d) { d.pan = pan; });
        rig.sampler.noteOn (1, 60, 1.0f);
        auto stereo = rig.render (16, 1, 2);
        // Negative pan is expected to leave the left channel at full level and positive pan the
        // right.
        const int loud = pan < 0.0f ? 0 : 1;
        EXPECT_FLOAT_EQ (stereo[0]->getSample (loud, 5), 1.0f) << pan;
        EXPECT_EQ (stereo[0]->getSample (1 - loud, 5), 0.0f) << pan;
    }
}

TEST (Voice, crossfadeWeightsFollowTheVelocityWindows)
{
    // Layers (0, 0.5, 0.7) and (0.5, 1, 1); the second layer is 6 dB down.
    LayerShape soft { 0.0f, 0.5f, 0.7f, 0.0f, 0, {}, {} };
    LayerShape loud { 0.5f, 1.0f, 1.0f, -6.0f, 0, {}, {} };
    // -6 dB is about 0.501 as a linear factor.
    const float loudGain = std::pow (10.0f, -6.0f / 20.0f);

    struct Case
    {
        float veloSens;
        float velocity;
        float softWeight;
        float loudWeight;
    };
    // At velocity 0.6 the soft layer's fade gives (0.7 - 0.6) / 0.2 = 0.5 and the loud layer's
    // rise gives (0.6 - 0.5) / 0.5 = 0.2. The velocity gain velocity ^ sensitivity multiplies
    // both: 1, 0.6 or 0.36. At 0.3 the soft weight is 0.3 / 0.5 = 0.6. At 0.8 the soft layer is
    // past 0.7 and the loud weight is 0.6.
    const Case cases[] = {
        { 0.0f, 0.6f, 0.5f, 0.2f * loudGain },                  // the worked example, gain 1
        { 1.0f, 0.6f, 0.5f * 0.6f, 0.2f * 0.6f * loudGain },    // gain = velocity
        { 2.0f, 0.6f, 0.5f * 0.36f, 0.2f * 0.36f * loudGain },  // gain = velocity squared
        { 1.0f, 0.3f, 0.6f * 0.3f, 0.0f },                      // inside the soft window only
        { 1.0f, 0.8f, 0.0f, 0.6f * 0.8f * loudGain },           // past the soft fade
    };

    for (const auto& c : cases)
    {
        SamplerRig rig (1);
        rig.set (rig.parameters().veloSens, c.veloSens);
        rig.set (rig.parameters().veloCurve, 1.0f);
        auto ones = makeAudio (2000, 1, [] (int) { return 1.0f; });
        soft.samples = { ones.get() };
        loud.samples = { ones.get() };
        rig.addSound (0, 127, 60, { soft, loud }, [] (SoundDefinition& d) { d.xFade = true; });

        rig.sampler.noteOn (1, 60, c.velocity);
        const auto& voice = rig.voice (0);
        EXPECT_NEAR (voice.getLayerPlayer (0).weight, c.softWeight, 1.0e-6f) << "velocity " << c.velocity << " sens " << c.veloSens;
        EXPECT_NEAR (voice.getLayerPlayer (1).weight, c.loudWeight, 1.0e-6f) << "velocity " << c.velocity << " sens " << c.veloSens;
        // Both layers stay in the range even where a weight is 0.
        EXPECT_EQ (voice.getFirstLayer(), 0);
        EXPECT_EQ (voice.getLastLayer(), 1);
    }
}

TEST (Voice, withoutCrossfadeOnlyTheLayerOfTheNoteOnVelocityPlays)
{
    SamplerRig rig (1);
    flatEnvelope (rig);
    rig.set (rig.parameters().veloSens, 0.0f);
    auto low = makeAudio (2000, 1, [] (int) { return 0.25f; });
    auto high = makeAudio (2000, 1, [] (int) { return 0.75f; });
    LayerShape soft { 0.0f, 0.5f, 0.5f, 0.0f, 0, { low.get() }, {} };
    LayerShape loud { 0.5f, 1.0f, 1.0f, 0.0f, 0, { high.get() }, {} };
    rig.addSound (0, 127, 60, { soft, loud });

    rig.sampler.noteOn (1, 60, velocityOf (100));
    // Without crossfade only layer 1 (0.5..1) is chosen for about 0.787, so first and last layer
    // are both 1.
    EXPECT_EQ (rig.voice (0).getFirstLayer(), 1);
    EXPECT_EQ (rig.voice (0).getLastLayer(), 1);
    auto out = rig.render (8, 1, 1);
    // 0.75 is the high layer's constant, and the low layer adds nothing.
    EXPECT_FLOAT_EQ (out[0]->getSample (0, 3), 0.75f);
}

TEST (Voice, aLayerWithoutPlayableZoneKeepsItsPlaceAndTheOthersPlay)
{
    SamplerRig rig (1);
    flatEnvelope (rig);
    rig.set (rig.parameters().veloSens, 0.0f);
    auto ones = makeAudio (2000, 1, [] (int) { return 1.0f; });
    // A layer with a null sample and a layer with round-robin type 7 both yield no zone. Such
    // layers stay counted but inactive.
    LayerShape missing { 0.0f, 0.5f, 0.7f, 0.0f, 0, { nullptr }, {} };
    LayerShape unknownRoundRobin { 0.0f, 0.5f, 0.7f, 0.0f, 7, { ones.get() }, {} };
    LayerShape playable { 0.5f, 1.0f, 1.0f, 0.0f, 0, { ones.get() }, {} };
    rig.addSound (0, 127, 60, { missing, unknownRoundRobin, playable }, [] (SoundDefinition& d) { d.xFade = true; });

    rig.sampler.noteOn (1, 60, 0.75f);
    const auto& voice = rig.voice (0);
    EXPECT_EQ (voice.getLayerCount(), 3);
    EXPECT_FALSE (voice.getLayerPlayer (0).active);
    EXPECT_FALSE (voice.getLayerPlayer (1).active);
    EXPECT_TRUE (voice.getLayerPlayer (2).active);
    auto out = rig.render (8, 1, 1);
    // Only the playable layer sounds. Its rising window 0.5..1 at velocity 0.75 gives weight 0.5
    // on a sample of ones.
    EXPECT_NEAR (out[0]->getSample (0, 3), 0.5f, 1.0e-6f);  // weight (0.75 - 0.5) / 0.5
}

TEST (Voice, roundRobinPicksFirstCyclesOrDrawsInRange)
{
    auto ones = makeAudio (100, 1, [] (int) { return 1.0f; });
    struct Case
    {
        int type;
        std::vector<int> randomValues;
        std::vector<int> expected;
    };
    // The off type always takes zone 0, and the cycle type steps 0, 1, 2, 0 whatever value is
    // passed. The random picks match the value modulo the 3 zones: 5→2, 6→0, 7→1, 300→0.
    const Case cases[] = {
        { VelocityLayer::off, { 5, 6, 7, 8 }, { 0, 0, 0, 0 } },
        { VelocityLayer::cycle, { 5, 6, 7, 8 }, { 0, 1, 2, 0 } },
        { VelocityLayer::random, { 5, 6, 7, 300 }, { 2, 0, 1, 0 } },
    };

    for (const auto& c : cases)
    {
        VelocityLayer layer (c.type);
        for (int i = 0; i < 3; ++i)
            layer.addZone (std::make_unique<Zone> (nullptr, SampleLoopDefinition {})).setAudio (ones.get(), 48000.0, 100);

        for (size_t n = 0; n < c.expected.size(); ++n)
        {
            auto* zone = layer.chooseZone (c.randomValues[n]);
            ASSERT_NE (zone, nullptr);
            EXPECT_EQ (zone, layer.zones[(size_t) c.expected[n]].get()) << "type " << c.type << " pick " << n;
        }
    }

    // Type 5 is none of the three types above, and chooseZone returns null for it even with a
    // playable zone.
    VelocityLayer unknown (5);
    unknown.addZone (std::make_unique<Zone> (nullptr, SampleLoopDefinition {})).setAudio (ones.get(), 48000.0, 100);
    EXPECT_EQ (unknown.chooseZone (0), nullptr);
}

TEST (Voice, streamedSampleWithoutStreamBufferPlaysOnlyItsFramesInMemory)
{
    SamplerRig rig (1);
    flatEnvelope (rig);
    auto preload = makeAudio (200, 1, [] (int) { return 1.0f; });
    auto* sound = rig.addSimpleSound (preload.get());
    // The zone says the whole sample is far longer than the preloaded frames.
    sound->velocityLayers[0]->zones[0]->setAudio (preload.get(), SamplerRig::sampleRate, 100000, true);

    rig.sampler.noteOn (1, 60, 1.0f);
    // The player's length is capped to the 200 frames present in memory.
    EXPECT_EQ (rig.voice (0).getLayerPlayer (0).length, 200);
    auto out = rig.render (400, 1, 1);
    EXPECT_FLOAT_EQ (out[0]->getSample (0, 198), 1.0f);
    // Frame 199 has no following frame. The voice stops there instead of reading beyond the
    // preload.
    EXPECT_EQ (out[0]->getSample (0, 199), 0.0f);
    EXPECT_FALSE (rig.voice (0).isVoiceActive());
}

TEST (Voice, fastAndCheckedRenderingGiveTheSameSamples)
{
    // The same two crossfaded layers, once alone (the fused loop plays them) and once beside a
    // silent third layer (which sends the voice through the checked path), through attack, decay,
    // sustain and release, across loop points in both directions.
    auto render = [] (bool withSilentLayer, SampleLoopDefinition::LOOPMODE mode, int key) {
        SamplerRig rig (1);
        auto& p = rig.parameters();
        rig.set (p.attackT, 0.003f);
        rig.set (p.decayT, 0.01f);
        rig.set (p.sustainDb, 0.4f);
        rig.set (p.releaseT, 0.004f);
        // Static buffers are built once and shared by all 18 render calls, so both paths read
        // identical data.
        static auto left = makeAudio (3000, 2, [] (int i) { return std::sin ((float) i * 0.05f); });
        static auto right = makeAudio (2500, 1, [] (int i) { return std::cos ((float) i * 0.03f); });
        SampleLoopDefinition loop;
        loop.loopMode = mode;
        loop.loopStart = 700;
        loop.loopEnd = 1300;
        std::vector<LayerShape> layers { { 0.0f, 0.5f, 0.7f, 0.0f, 0, { left.get() }, loop },
                                         { 0.5f, 1.0f, 1.0f, -3.0f, 0, { right.get() }, loop } };
        if (withSilentLayer)
            layers.push_back ({ 0.9f, 0.95f, 0.95f, 0.0f, 0, { left.get() }, loop });
        rig.addSound (0, 127, 60, layers, [] (SoundDefinition& d) { d.xFade = true; });

        // Keys 53, 60 and 66 give increments below, at and above 1.
        rig.sampler.noteOn (1, key, 0.6f);
        std::vector<float> samples;
        // 40 blocks of 97 samples is 3880 samples per channel. The note-off at block 30 falls at
        // sample 2910, leaving time for the release.
        for (int block = 0; block < 40; ++block)
        {
            if (block == 30)
                rig.sampler.noteOff (1, key, 0.0f, true);
            auto out = rig.render (97);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 97; ++i)
                    samples.push_back (out[0]->getSample (ch, i));
        }
        return samples;
    };

    for (auto mode : { SampleLoopDefinition::noLoop, SampleLoopDefinition::forward, SampleLoopDefinition::backAndForth })
        for (int key : { 53, 60, 66 })
        {
            const auto fast = render (false, mode, key);
            const auto checked = render (true, mode, key);
            ASSERT_EQ (fast.size(), checked.size());
            for (size_t i = 0; i < fast.size(); ++i)
                ASSERT_EQ (fast[i], checked[i]) << "mode " << mode << " key " << key << " sample " << i;
        }
}

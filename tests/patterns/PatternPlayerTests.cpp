#include "PlayerHarness.h"

#include "patterns/MidiSequenceFactories.h"

#include <gtest/gtest.h>

#include <thread>

using namespace patterntest;

namespace
{
constexpr juce::int64 samplesPerQuarter = 24000;  // 120 bpm at 48 kHz

std::vector<juce::int64> spaced (juce::int64 first, juce::int64 step, int count)
{
    std::vector<juce::int64> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back (first + i * step);
    return samples;
}

constexpr int genreKey = 36;
constexpr int partKey = 40;
constexpr int otherPartKey = 41;
}  // namespace

TEST (PatternPlayer, stepsFallOnTheHostBeatFromTheKeyPress)
{
    // A one-bar 16-step variant with notes on steps 0 and 4.
    for (int pressAt : { 0, 100 })
    {
        PlayerHarness h (tree ({ part (partKey, { stepVariant (16, 1, { step (50), {}, {}, {}, step (52) }) }) }));
        h.pressWithPatternKey ({ genreKey, partKey }, pressAt);
        EXPECT_EQ (h.player.playState, 3);
        h.runUntil (3 * 4 * samplesPerQuarter - samplesPerQuarter / 2);
        EXPECT_EQ (h.noteOnSamples (52), spaced (pressAt + samplesPerQuarter, 4 * samplesPerQuarter, 3)) << pressAt;
        EXPECT_EQ (h.noteOnSamples (50), spaced (pressAt, 4 * samplesPerQuarter, 3)) << pressAt;
        // Length 1.0 is one step: a sixteenth, 6000 samples.
        EXPECT_EQ (h.noteOffSamples (52).at (0), pressAt + samplesPerQuarter + 6000);
    }
}

TEST (PatternPlayer, cyclesLastExactlyTheHostBars)
{
    struct Case
    {
        int numerator, denominator, bars;
        double cycleQuarters;
    };
    const Case cases[] = {
        { 4, 4, 1, 4.0 },
        { 6, 8, 2, 6.0 },
        { 3, 4, 2, 6.0 },
        // Bars that are not a whole number of quarters keep their true length.
        { 7, 8, 1, 3.5 },
        { 5, 8, 2, 5.0 },
        { 9, 8, 1, 4.5 },
        { 1, 8, 1, 0.5 },
    };
    for (auto& c : cases)
    {
        PlayerHarness h (tree ({ part (partKey, { stepVariant (4, c.bars, { step (50) }) }, c.bars) }));
        h.numerator = c.numerator;
        h.denominator = c.denominator;
        h.pressWithPatternKey ({ genreKey, partKey });
        const auto cycleSamples = (juce::int64) (c.cycleQuarters * samplesPerQuarter);
        const int cycles = 64 / c.bars;  // 64 bars
        h.runUntil (cycles * cycleSamples - cycleSamples / 2);
        EXPECT_EQ (h.noteOnSamples (50), spaced (0, cycleSamples, cycles)) << c.numerator << "/" << c.denominator;
    }
}

TEST (PatternPlayer, aShortTrackPlaysSilenceForItsMissingSteps)
{
    auto variant = stepVariant (4, 1, { step (50), {}, step (52) });
    variant.bars = 2;  // the part became two bars long; the track still holds one bar
    PlayerHarness h (tree ({ part (partKey, { variant }, 2) }));
    h.pressWithPatternKey ({ genreKey, partKey });
    h.runUntil (2 * 8 * samplesPerQuarter);
    EXPECT_EQ (h.noteOnSamples (50), spaced (0, 8 * samplesPerQuarter, 2));
    EXPECT_EQ (h.noteOnSamples (52), spaced (2 * samplesPerQuarter, 8 * samplesPerQuarter, 2));
}

TEST (PatternPlayer, aThreeFourMidiVariantIsStretchedInFourFour)
{
    PlayerHarness h (tree ({ part (partKey, { midiVariant (3, 4, { { 1.5, 50, 1.0f, 0.75 } }) }) }));
    h.pressWithPatternKey ({ genreKey, partKey });
    h.runUntil (8 * samplesPerQuarter);
    EXPECT_EQ (h.noteOnSamples (50), spaced (2 * samplesPerQuarter, 4 * samplesPerQuarter, 2));
    EXPECT_EQ (h.noteOffSamples (50).at (0), 3 * samplesPerQuarter);
}

// A MIDI variant is stretched by the true ratio of the bars, and alike when played and when dragged out.
TEST (PatternPlayer, aMidiVariantIsStretchedAsItsClipIs)
{
    struct Case
    {
        int sigNum, sigDenum, hostNumerator, hostDenominator;
        double expectedQuarter;  // where the event at quarter 1.5 of the variant lands
    };
    const Case cases[] = { { 3, 4, 7, 8, 1.75 }, { 4, 4, 5, 8, 0.9375 }, { 7, 8, 4, 4, 12.0 / 7.0 }, { 6, 8, 6, 8, 1.5 } };
    for (auto& c : cases)
    {
        const auto variant = midiVariant (c.sigNum, c.sigDenum, { { 1.5, 50, 1.0f, 0.25 } });
        PlayerHarness h (tree ({ part (partKey, { variant }) }));
        h.numerator = c.hostNumerator;
        h.denominator = c.hostDenominator;
        h.pressWithPatternKey ({ genreKey, partKey });
        h.runUntil (2 * samplesPerQuarter);
        ASSERT_EQ (h.noteOnSamples (50).size(), 1u) << c.sigNum << "/" << c.sigDenum;
        EXPECT_EQ (h.noteOnSamples (50)[0], (juce::int64) (c.expectedQuarter * samplesPerQuarter)) << c.sigNum << "/" << c.sigDenum;

        constexpr int ticks = 240;
        VariantMidiSequenceFactory clip (variant, c.hostNumerator, c.hostDenominator);
        const auto sequence = clip.createMidiSequence (ticks);
        ASSERT_GT (sequence.getNumEvents(), 0);
        EXPECT_NEAR (sequence.getEventPointer (0)->message.getTimeStamp(), c.expectedQuarter * ticks, 1e-9);
    }
}

TEST (PatternPlayer, humanisingShiftsEachNoteWithinTheDeviation)
{
    auto variant = stepVariant (16, 1, std::vector<PatternBeatDefinition> (16, step (50, 1.0f, 2.0)));
    const double stepLength = 0.25;

    for (double deviation : { 0.25, -0.25 })
    {
        // Amount 1: a fresh shift for every sounding note, between 0 and the deviation.
        PatternPlayerPlayBuffers buffers;
        buffers.reserve (16);
        buffers.earliestPpq = -1.0;  // nothing holds the first note back
        buffers.fillQuarterNoteMidiQueue (&variant, 4, 4, 0, 0, deviation, 1.0);
        ASSERT_EQ (buffers.noteOnQueue.size(), 16);
        std::set<double> shifts;
        for (int i = 0; i < 16; ++i, buffers.noteOnQueue.popFront())
        {
            const auto& note = buffers.noteOnQueue.front();
            const double shift = note.onPpq - i * stepLength;
            EXPECT_TRUE (deviation > 0 ? (shift >= 0 && shift < deviation) : (shift <= 0 && shift > deviation)) << shift;
            EXPECT_NEAR (note.offPpq - (i + 2) * stepLength, shift, 1e-12);
            shifts.insert (shift);
        }
        EXPECT_GT (shifts.size(), 8u);
        EXPECT_EQ (buffers.startPpq, 4.0);
    }

    // Amount 0: a new shift only when the gate draws exactly 0, which these seeds never do.
    PatternPlayerPlayBuffers exact;
    exact.humanizeGate.setSeed (1);
    exact.humanizeAmount.setSeed (2);
    exact.fillQuarterNoteMidiQueue (&variant, 4, 4, 0, 0, 0.5, 0.0);
    for (int i = 0; i < 16; ++i, exact.noteOnQueue.popFront())
        EXPECT_EQ (exact.noteOnQueue.front().onPpq, i * stepLength);
}

TEST (PatternPlayer, partKeysStopAndRestart)
{
    PlayerHarness h (tree ({ part (partKey, { stepVariant (4, 1, { step (50, 1.0f, 2.0), step (51) }) }),
                             part (otherPartKey, { stepVariant (4, 1, { step (60), step (61) }) }) }));
    h.pressWithPatternKey ({ genreKey, partKey });
    h.runUntil (samplesPerQuarter / 2);

    // Pressing the playing part's key stops it; the note still sounding is ended at the key press.
    const int stopAt = 10;
    const auto stopSample = h.blockStart + stopAt;
    const uint32_t playbackChanged = 1u << PatternPlayData::playbackChangedNotification;
    h.player.deliverNotifications();
    h.block ({ { stopAt, PlayerHarness::on (partKey) } });
    EXPECT_EQ (h.player.playState, 0);
    EXPECT_EQ (h.player.deliverNotifications() & playbackChanged, playbackChanged);
    EXPECT_EQ (h.noteOffSamples (50), std::vector<juce::int64> { stopSample });
    h.runUntil (4 * samplesPerQuarter);
    EXPECT_EQ (h.noteOnSamples (51).size(), 0u);

    // Another part key restarts at the key press with that part's first variant.
    h.block ({ { 0, PlayerHarness::on (partKey) } });
    const int pressAt = 300;
    const auto pressSample = h.blockStart + pressAt;
    h.block ({ { pressAt, PlayerHarness::on (otherPartKey) } });
    h.runUntil (pressSample + 2 * samplesPerQuarter);
    EXPECT_EQ (h.noteOnSamples (60), std::vector<juce::int64> { pressSample });
    EXPECT_EQ (h.noteOnSamples (61), std::vector<juce::int64> { pressSample + samplesPerQuarter });

    // The stop key stops whatever plays and clears the selection.
    h.player.deliverNotifications();
    h.pressWithPatternKey ({ 45 });
    EXPECT_EQ (h.player.playState, 0);
    EXPECT_EQ (h.player.deliverNotifications() & playbackChanged, playbackChanged);
    EXPECT_EQ (h.player.genre.load(), nullptr);
}

TEST (PatternPlayer, noteOffsComeFirstAndEachAtItsOwnTime)
{
    // Step 0: note 50 for one step; step 1 retriggers 50 for three steps; step 2: note 51 for one step.
    auto variant = stepVariant (4, 1, { step (50, 1.0f, 1.0), step (50, 1.0f, 3.0), step (51, 1.0f, 1.0) });
    PlayerHarness h (tree ({ part (partKey, { variant }) }));
    h.pressWithPatternKey ({ genreKey, partKey });
    h.runUntil (4 * samplesPerQuarter);

    std::vector<juce::String> atOne;
    for (auto& p : h.played)
        if (p.sample == samplesPerQuarter)
            atOne.push_back ((p.message.isNoteOn() ? "on " : "off ") + juce::String (p.message.getNoteNumber()));
    EXPECT_EQ (atOne, (std::vector<juce::String> { "off 50", "on 50" }));

    // 51 ends at quarter 3 although the longer note queued before it ends only at quarter 4.
    EXPECT_EQ (h.noteOffSamples (51), std::vector<juce::int64> { 3 * samplesPerQuarter });
}

TEST (PatternPlayer, aNoteOffNeverEndsALaterNoteOfItsKey)
{
    // A long note first, then two short hits of one key: the first hit's note-off is due before the
    // second hit starts and must not wait for the long note's.
    auto variant = stepVariant (4, 1, { step (50, 1.0f, 4.0), step (42, 1.0f, 0.5), step (42, 1.0f, 0.5) });
    PlayerHarness h (tree ({ part (partKey, { variant }) }));
    h.pressWithPatternKey ({ genreKey, partKey });
    h.runUntil (4 * samplesPerQuarter - 1);
    EXPECT_EQ (h.noteOffSamples (42), (std::vector<juce::int64> { 3 * samplesPerQuarter / 2, 5 * samplesPerQuarter / 2 }));
}

// Notes leave the queue in time order, whatever order the variant stores them in.
TEST (PatternPlayer, anEventStoredOutOfOrderPlaysAtItsTime)
{
    PlayerHarness h (tree ({ part (partKey, { midiVariant (4, 4, { { 1.0, 50, 1.0f, 0.5 }, { 0.5, 51, 1.0f, 0.25 }, { 2.0, 52, 1.0f, 0.5 } }) }) }));
    h.pressWithPatternKey ({ genreKey, partKey });
    h.runUntil (4 * samplesPerQuarter);
    EXPECT_EQ (h.noteOnSamples (50), std::vector<juce::int64> { samplesPerQuarter });
    EXPECT_EQ (h.noteOnSamples (51), std::vector<juce::int64> { samplesPerQuarter / 2 });
    EXPECT_EQ (h.noteOffSamples (51), std::vector<juce::int64> { 3 * samplesPerQuarter / 4 });
    EXPECT_EQ (h.noteOnSamples (52), std::vector<juce::int64> { 2 * samplesPerQuarter });
}

TEST (PatternPlayer, notesPulledAheadOfTheirCycleSoundAtTheirShiftedTime)
{
    // Every note draws a fresh shift towards earlier, so each cycle's first note lies before the
    // cycle start; the very first one, before the key press, sounds at the key press.
    constexpr int cycles = 50;
    for (int blockSize : { 64, 512, 4096 })
        for (float deviation : { -0.05f, -0.2f, -0.5f })
        {
            PlayerHarness h (tree ({ part (partKey, { stepVariant (4, 1, { step (50, 1.0f, 0.5), {}, step (52, 1.0f, 0.5) }) }) }));
            h.blockSize = blockSize;
            h.humanise (1.0f, deviation);
            h.player.buffers.humanizeAmount.setSeed (blockSize);
            h.pressWithPatternKey ({ genreKey, partKey });
            h.runUntil (cycles * 4 * samplesPerQuarter - samplesPerQuarter);

            // The shifts the player draws, one per note in queuing order.
            juce::Random amount (blockSize);
            std::vector<juce::int64> expected50, expected52;
            for (int c = 0; c < cycles; ++c)
            {
                const double shift50 = amount.nextFloat() * plainValue (h.humanDeviation);
                const double shift52 = amount.nextFloat() * plainValue (h.humanDeviation);
                expected50.push_back ((juce::int64) std::floor (std::max (0.0, c * 4 + shift50) * samplesPerQuarter));
                expected52.push_back ((juce::int64) std::floor ((c * 4 + 2 + shift52) * samplesPerQuarter));
            }
            for (auto [note, expected] : { std::pair (50, expected50), std::pair (52, expected52) })
            {
                const auto played = h.noteOnSamples (note);
                ASSERT_EQ (played.size(), expected.size()) << blockSize << " " << deviation << " note " << note;
                for (size_t i = 0; i < played.size(); ++i)
                    EXPECT_NEAR ((double) played[i], (double) expected[i], 1.0) << blockSize << " " << deviation << " cycle " << i;
            }
        }
}

TEST (PatternPlayer, theKeyPressStartsThePatternWhateverFollowsInTheBlock)
{
    // Releasing the pattern key later in the same block is consumed too, but the start stays put.
    PlayerHarness h (tree ({ part (partKey, { stepVariant (4, 1, { step (50) }) }) }));
    h.block ({ { 0, PlayerHarness::on (46) }, { 0, PlayerHarness::on (genreKey) }, { 0, PlayerHarness::on (partKey) }, { 10, PlayerHarness::off (46) } });
    h.runUntil (2 * samplesPerQuarter);
    EXPECT_EQ (h.noteOnSamples (50), std::vector<juce::int64> { 0 });
}

TEST (PatternPlayer, muteSilencesAndPassesSelectionKeysOn)
{
    PlayerHarness h (tree ({ part (partKey, { stepVariant (4, 1, { step (50, 1.0f, 0.5), step (51, 1.0f, 2.0), step (52) }) }),
                             part (otherPartKey, { stepVariant (4, 1, { step (60) }) }) }));
    h.pressWithPatternKey ({ genreKey, partKey });
    h.runUntil (samplesPerQuarter + 1000);  // note 51 sounds

    h.block ({ { 0, PlayerHarness::on (47) } });
    EXPECT_TRUE (h.player.muted);
    // While muted the other part's key reaches the sampler and changes nothing.
    h.block ({ { 0, PlayerHarness::on (otherPartKey) } });
    EXPECT_EQ (h.passedOn.size(), 1u);
    EXPECT_EQ (h.player.part.load(), &h.patterns.genres[0].styles[0].parts[0]);
    h.runUntil (4 * samplesPerQuarter);
    EXPECT_EQ (h.noteOnSamples (52).size(), 0u);
    // The note that sounded before muting is still ended.
    EXPECT_EQ (h.noteOffSamples (51), std::vector<juce::int64> { 3 * samplesPerQuarter });

    // Releasing the pattern key first leaves the output muted.
    h.block ({ { 0, PlayerHarness::off (46) }, { 1, PlayerHarness::off (47) } });
    EXPECT_TRUE (h.player.muted);
    h.runUntil (8 * samplesPerQuarter);
    EXPECT_EQ (h.noteOnSamples (50).size(), 1u);

    // Releasing the mute key while the pattern key is held unmutes.
    h.block ({ { 0, PlayerHarness::on (46) } });
    h.block ({ { 0, PlayerHarness::on (47) } });
    h.block ({ { 0, PlayerHarness::off (47) } });
    EXPECT_FALSE (h.player.muted);
}

TEST (PatternPlayer, testPlaysWithNothingToPlayStopAtOnce)
{
    struct Case
    {
        int testMode;
        bool withParts, withVariants;
    };
    const Case cases[] = { { 1, false, false }, { 2, true, false }, { 3, true, true } };
    for (auto& c : cases)
    {
        PlayerHarness h (tree (c.withParts ? std::vector<PatternPartDefinition> { part (partKey, {}) } : std::vector<PatternPartDefinition> {}));
        h.playing = false;
        auto& style = h.patterns.genres[0].styles[0];
        h.player.style = &style;
        if (c.withParts)
            h.player.part = &style.parts[0];
        h.player.testMode = c.testMode;
        h.player.playState = 2;
        h.block();
        EXPECT_EQ (h.player.playState, 0) << c.testMode;
        EXPECT_NE (h.player.pendingNotifications() & (1u << PatternPlayData::playbackChangedNotification), 0u) << c.testMode;
    }
}

TEST (PatternPlayer, testModeOneCyclesThroughTheStyleParts)
{
    PlayerHarness h (tree ({ part (partKey, { stepVariant (4, 1, { step (50) }) }), part (otherPartKey, { stepVariant (4, 1, { step (60) }) }) }));
    h.playing = false;
    h.player.style = &h.patterns.genres[0].styles[0];
    h.player.testMode = 1;
    h.player.playState = 2;
    h.runUntil (12 * samplesPerQuarter - samplesPerQuarter / 2);
    EXPECT_EQ (h.noteOnSamples (50), (std::vector<juce::int64> { 0, 8 * samplesPerQuarter }));
    EXPECT_EQ (h.noteOnSamples (60), (std::vector<juce::int64> { 4 * samplesPerQuarter }));

    // A host start stops a test play.
    h.playing = true;
    h.block();
    EXPECT_EQ (h.player.playState, 0);
}

TEST (PatternPlayer, theFirstCyclePlaysTheVariantAtZeroThenWeightsDecide)
{
    PlayerHarness h (tree ({ part (partKey, { stepVariant (4, 1, { step (50) }, 0.0), stepVariant (4, 1, { step (60) }, 1.0) }) }));
    h.pressWithPatternKey ({ genreKey, partKey });
    h.runUntil (20 * samplesPerQuarter - samplesPerQuarter / 2);
    EXPECT_EQ (h.noteOnSamples (50), std::vector<juce::int64> { 0 });
    EXPECT_EQ (h.noteOnSamples (60), spaced (4 * samplesPerQuarter, 4 * samplesPerQuarter, 4));
}

TEST (PatternPlayer, selectingAGenreLetsTheCyclePlayOutThenStops)
{
    PlayerHarness h (tree ({ part (partKey, { stepVariant (4, 1, { step (50), step (51, 1.0f, 8.0) }) }) }));
    h.pressWithPatternKey ({ genreKey, partKey });
    h.runUntil (2 * samplesPerQuarter);
    h.block ({ { 0, PlayerHarness::on (genreKey) } });
    EXPECT_EQ (h.player.part.load(), nullptr);
    h.runUntil (12 * samplesPerQuarter);
    EXPECT_EQ (h.player.playState, 0);
    EXPECT_EQ (h.noteOnSamples (50).size(), 1u);
    // The long note is ended when the pattern stops at the end of its cycle.
    EXPECT_EQ (h.noteOffSamples (51), std::vector<juce::int64> { 4 * samplesPerQuarter });
}

TEST (PatternPlayer, transportStopEndsPlayingAndNotifies)
{
    PlayerHarness h (tree ({ part (partKey, { stepVariant (4, 1, { step (50, 1.0f, 3.0) }) }) }));
    h.pressWithPatternKey ({ genreKey, partKey });
    h.player.deliverNotifications();
    h.runUntil (samplesPerQuarter);
    h.playing = false;
    h.block();
    EXPECT_EQ (h.player.playState, 0);
    EXPECT_EQ (h.noteOffSamples (50), std::vector<juce::int64> { h.blockStart - h.blockSize });
    const auto bits = h.player.deliverNotifications();
    EXPECT_EQ (bits, (1u << 5) | (1u << 6));
}

TEST (PatternPlayer, stepLearningFillsStepsInStepOrder)
{
    auto variant = stepVariant (4, 1, {});
    variant.tracks.push_back (variant.tracks[0]);
    auto& first = variant.tracks[0].beatList;
    auto& second = variant.tracks[1].beatList;
    first[2].learn = true;
    second[0].learn = true;
    first[0].learn = true;
    PlayerHarness h (tree ({ part (partKey, { variant }) }));
    h.playing = false;
    auto* target = &h.patterns.genres[0].styles[0].parts[0].variants[0];
    h.player.learnVariant = target;
    h.player.updateLearningStatus();
    EXPECT_EQ (h.player.learnState, 3);

    h.block ({ { 0, PlayerHarness::on (60, 127) }, { 5, PlayerHarness::on (61, 64) } });
    EXPECT_EQ (target->tracks[0].beatList[0].note, 60);
    EXPECT_EQ (target->tracks[1].beatList[0].note, 61);
    EXPECT_FLOAT_EQ (target->tracks[1].beatList[0].velocity, 64 / 127.0f);
    EXPECT_TRUE (target->tracks[1].beatList[0].modified);
    EXPECT_EQ (h.player.learnState, 3);
    EXPECT_EQ (h.passedOn.size(), 2u);  // learnt notes still sound

    h.block ({ { 0, PlayerHarness::on (62) } });
    EXPECT_EQ (target->tracks[0].beatList[2].note, 62);
    EXPECT_EQ (h.player.learnState, 0);
    EXPECT_NE (h.player.deliverNotifications() & (1u << PatternPlayData::learnProgressNotification), 0u);

    // Clearing the learning steps ends learning.
    target->tracks[0].beatList[3].learn = true;
    h.player.updateLearningStatus();
    EXPECT_EQ (h.player.learnState, 3);
    target->tracks[0].beatList[3].learn = false;
    h.player.updateLearningStatus();
    EXPECT_EQ (h.player.learnState, 0);
}

TEST (PatternPlayer, aThreeFourRecordingBecomesAMidiVariantStretchedInFourFour)
{
    PlayerHarness h (tree ({ part (partKey, { stepVariant (4, 1, { step (50) }) }) }));
    auto* target = &h.patterns.genres[0].styles[0].parts[0].variants[0];
    h.numerator = 3;
    h.ppq = 7.5;  // recording starts on the next whole quarter, 8
    h.player.learnVariant = target;
    h.player.learnState = 1;
    h.block();
    EXPECT_EQ (h.player.learnState, 1);  // armed until a whole quarter falls into a block
    h.player.deliverNotifications();

    // Quarter 8.5: note 60 for half a quarter; quarter 10: note 62 held past the stop; a note
    // after the three-quarter bar is not kept.
    auto playAt = [&h] (double quarter, juce::MidiMessage message) {
        while (h.ppq + h.blockSize / double (samplesPerQuarter) <= quarter)
            h.block();
        h.block ({ { (int) std::lround ((quarter - h.ppq) * samplesPerQuarter), message } });
    };
    playAt (8.5, PlayerHarness::on (60, 127));
    playAt (9.0, PlayerHarness::off (60));
    playAt (10.0, PlayerHarness::on (62, 64));
    playAt (11.5, PlayerHarness::on (64));
    h.playing = false;
    h.block();
    EXPECT_EQ (h.player.learnState, 0);
    const auto bits = h.player.deliverNotifications();
    EXPECT_EQ (bits, (1u << 3) | (1u << 5) | (1u << 6));

    ASSERT_TRUE (target->midi);
    EXPECT_EQ (target->sigNum, 3);
    EXPECT_EQ (target->sigDenum, 4);
    EXPECT_EQ (target->beats, 3);
    EXPECT_EQ (target->tracks[0].beatList.size(), 3u);
    ASSERT_EQ (target->events.size(), 2u);
    EXPECT_NEAR (target->events[0].ppq, 0.5, 0.001);
    EXPECT_NEAR (target->events[0].length, 0.5, 0.001);
    EXPECT_FLOAT_EQ (target->events[0].velocity, 1.0f);
    EXPECT_NEAR (target->events[1].ppq, 2.0, 0.001);
    EXPECT_DOUBLE_EQ (target->events[1].length, 1.0);
    EXPECT_TRUE (target->isModified());

    // Played back under a 4/4 host, the three-quarter bar fills four quarters.
    h.numerator = 4;
    h.playing = true;
    h.ppq = 0;
    const auto start = h.blockStart;
    h.pressWithPatternKey ({ genreKey, partKey });
    h.runUntil (start + 4 * samplesPerQuarter);
    EXPECT_EQ (h.noteOnSamples (60), std::vector<juce::int64> { start + samplesPerQuarter * 2 / 3 });
    EXPECT_EQ (h.noteOnSamples (62).back(), start + samplesPerQuarter * 8 / 3);
}

// The editor's working copy lives outside the tree: while it is registered, a tree edit keeps the
// player's pointers to it, and the queues hold a test play of all its notes.
TEST (PatternPlayer, aRegisteredWorkingCopySurvivesTreeEditsAndPlaysWhole)
{
    PlayerHarness h (tree ({ part (partKey, { stepVariant (4, 1, { step (50) }) }) }));
    std::vector<PatternNoteEvent> events;
    constexpr int notes = 2000;
    for (int i = 0; i < notes; ++i)
        events.push_back ({ i * 4.0 / notes, 60 + i % 12, 1.0f, 4.0 / notes });
    auto copy = midiVariant (4, 4, events);

    for (bool registered : { false, true })
    {
        h.player.editedCopy = registered ? &copy : nullptr;
        h.player.learnVariant = &copy;
        h.player.variant = &copy;
        {
            PatternPlayData::ScopedTreeEdit edit (h.player);
        }
        EXPECT_EQ (h.player.learnVariant.load() == &copy, registered);
        EXPECT_EQ (h.player.variant.load() == &copy, registered);
    }

    h.playing = false;
    h.player.testMode = 3;
    h.player.playState = 2;
    h.runUntil (4 * samplesPerQuarter);
    int played = 0;
    for (auto& p : h.played)
        played += p.message.isNoteOn() && p.sample < 4 * samplesPerQuarter ? 1 : 0;
    EXPECT_EQ (played, notes);  // one cycle
    EXPECT_EQ (h.player.buffers.droppedNotes, 0);
}

// An edit may reallocate the note queues, so a block that finds the tree busy neither reads nor sends
// from them: it only lets time pass, and the note it missed is dropped as late.
TEST (PatternPlayer, aBlockThatFindsTheTreeBusyOnlyLetsTimePass)
{
    PlayerHarness h (tree ({ part (partKey, { stepVariant (16, 1, { step (50), {}, {}, {}, step (52) }) }) }));
    h.pressWithPatternKey ({ genreKey, partKey });
    h.runUntil (samplesPerQuarter - samplesPerQuarter % h.blockSize);  // the next block holds note 52

    std::atomic<int> stage { 0 };
    std::thread editor ([&] {
        PatternPlayData::ScopedTreeEdit edit (h.player);
        stage = 1;
        while (stage != 2)
            std::this_thread::yield();
    });
    while (stage != 1)
        std::this_thread::yield();
    h.block();
    stage = 2;
    editor.join();

    h.runUntil (2 * 4 * samplesPerQuarter - samplesPerQuarter / 2);
    EXPECT_EQ (h.noteOnSamples (52), (std::vector<juce::int64> { 5 * samplesPerQuarter }));
    EXPECT_EQ (h.noteOnSamples (50), spaced (0, 4 * samplesPerQuarter, 2));
}

TEST (PatternPlayer, structuralEditsNeverRaceThePlayer)
{
    PlayerHarness h (tree ({ part (partKey, { stepVariant (16, 1, std::vector<PatternBeatDefinition> (16, step (50, 1.0f, 0.5))) }) }));
    h.blockSize = 64;
    h.pressWithPatternKey ({ genreKey, partKey });

    std::atomic<bool> editing { true };
    std::thread audio ([&] {
        for (int i = 0; editing || i < 2000; ++i)
        {
            h.block (i % 50 == 0 ? std::vector<PlayerHarness::Input> { { 0, PlayerHarness::on (46) }, { 1, PlayerHarness::on (genreKey) }, { 2, PlayerHarness::on (partKey) } }
                                 : std::vector<PlayerHarness::Input> {});
            if (h.played.size() > 4096)
                h.played.clear();
        }
    });

    int edits = 0;
    for (; edits < 3000; ++edits)
    {
        PatternPlayData::ScopedTreeEdit edit (h.player);
        auto& parts = h.patterns.genres[0].styles[0].parts;
        if (parts.size() > 3)
            parts.erase (parts.begin());
        else
            parts.insert (parts.begin(), part (partKey, { stepVariant (16, 1, std::vector<PatternBeatDefinition> (16, step (50))) }));
    }
    editing = false;
    audio.join();
    EXPECT_GT (edits, 0);
    auto* selected = h.player.part.load();
    if (selected != nullptr)
    {
        auto& parts = h.patterns.genres[0].styles[0].parts;
        EXPECT_TRUE (selected >= parts.data() && selected < parts.data() + parts.size());
    }
}

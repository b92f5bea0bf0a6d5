// Plays generated patterns for 64 bars under several metres, humanising settings and block sizes,
// and checks what comes out against where each note belongs on the host's bar grid.

#include "PlayerHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace patterntest;

namespace
{
constexpr int genreKey = 36;
constexpr int partKey = 40;
constexpr double sampleRate = 44100.0;
constexpr double bpm = 110.0;  // a quarter is 24054.5... samples: no block size divides it
constexpr double samplesPerQuarter = sampleRate * 60.0 / bpm;
constexpr int totalBars = 64;
constexpr double minSpacing = 0.5;  // quarters between notes of one key: humanising cannot swap them

struct Metre
{
    int numerator, denominator;
};

// What a generated variant should play: its notes within one cycle in the order the player queues
// them (key and start in host quarters from the cycle start), and per key the length of its notes.
struct GeneratedPattern
{
    struct Note
    {
        int key;
        double start;
    };
    PatternVariantDefinition variant;
    std::vector<Note> notes;
    std::map<int, double> lengths;
};

// Positions on a grid of gridSize slots, at least minGap slots apart, also across the cycle's end.
std::vector<int> spacedSlots (juce::Random& random, int gridSize, int minGap)
{
    std::vector<int> slots;
    for (int slot = random.nextInt (minGap); slot < gridSize; slot += minGap + random.nextInt (3))
        slots.push_back (slot);
    while (slots.size() > 1 && gridSize - slots.back() + slots.front() < minGap)
        slots.pop_back();
    return slots;
}

GeneratedPattern stepPattern (juce::Random& random, double barQuarters, int bars)
{
    const int beats = std::vector<int> { 4, 7, 8, 12, 16 }[(size_t) random.nextInt (5)];
    const double stepQuarters = barQuarters / beats;
    GeneratedPattern pattern;
    pattern.variant = stepVariant (beats, bars, {});
    pattern.variant.tracks.clear();
    int id = 1;
    for (int key : { 36, 38, 42 })
    {
        PatternTrackDefinition track;
        track.id = id++;
        track.beats = beats;
        track.bars = bars;
        track.reset();
        const double lengthSteps = 0.2 + random.nextDouble() * 6.0;
        pattern.lengths[key] = lengthSteps * stepQuarters;
        for (int slot : spacedSlots (random, beats * bars, (int) std::ceil (minSpacing / stepQuarters - 1e-9)))
            track.beatList[(size_t) slot] = step (key, 0.5f + 0.5f * random.nextFloat(), lengthSteps);
        pattern.variant.tracks.push_back (track);
    }
    // Queued step by step, and within a step track by track.
    for (int i = 0; i < beats * bars; ++i)
        for (auto& track : pattern.variant.tracks)
            if (track.beatList[(size_t) i].note > 0)
                pattern.notes.push_back ({ track.beatList[(size_t) i].note, i * stepQuarters });
    return pattern;
}

GeneratedPattern midiPattern (juce::Random& random, double barQuarters, int bars)
{
    const Metre own = std::vector<Metre> { { 4, 4 }, { 3, 4 }, { 6, 8 }, { 7, 8 } }[(size_t) random.nextInt (4)];
    const double ownBarQuarters = own.numerator * 4.0 / own.denominator;
    const double stretch = barQuarters / ownBarQuarters;
    // Events on a fine grid of the variant's own quarters, stored key after key (not in time order).
    constexpr int slotsPerQuarter = 8;
    const int gridSize = (int) std::lround (ownBarQuarters * bars * slotsPerQuarter);
    GeneratedPattern pattern;
    pattern.variant = midiVariant (own.numerator, own.denominator, {}, bars);
    for (int key : { 36, 38, 42 })
    {
        const double ownLength = 0.05 + random.nextDouble() * 2.0;
        pattern.lengths[key] = ownLength * stretch;
        const int minGap = (int) std::ceil (minSpacing / stretch * slotsPerQuarter - 1e-9);
        for (int slot : spacedSlots (random, gridSize, minGap))
        {
            const double ppq = (double) slot / slotsPerQuarter;
            pattern.variant.events.push_back ({ ppq, key, 0.5f + 0.5f * random.nextFloat(), ownLength });
            pattern.notes.push_back ({ key, ppq * stretch });  // queued in stored order
        }
    }
    return pattern;
}

std::vector<juce::int64> sorted (std::vector<juce::int64> values)
{
    std::sort (values.begin(), values.end());
    return values;
}
}  // namespace

TEST (PatternPlayerProperty, everyNoteSoundsAndEndsOnTheHostBarGrid)
{
    const Metre metres[] = { { 4, 4 }, { 3, 4 }, { 6, 8 }, { 7, 8 }, { 5, 8 } };
    struct Humanising
    {
        float amount, deviation;
    };
    const Humanising humanisings[] = { { 0.0f, 0.0f }, { 1.0f, -0.5f }, { 0.5f, -0.2f }, { 1.0f, 0.4f } };
    const int blockSizes[] = { 32, 4096, 64, 1000, 512, 2048, 128, 333, 4000 };

    int caseIndex = 0;
    for (auto metre : metres)
        for (bool midi : { false, true })
            for (auto humanising : humanisings)
            {
                juce::Random random (1000 + caseIndex);
                const int blockSize = blockSizes[(size_t) caseIndex++ % std::size (blockSizes)];
                const int bars = caseIndex % 3 == 0 ? 2 : 1;
                const double barQuarters = metre.numerator * 4.0 / metre.denominator;
                const double cycleQuarters = bars * barQuarters;
                const int cycles = totalBars / bars;
                auto pattern = midi ? midiPattern (random, barQuarters, bars) : stepPattern (random, barQuarters, bars);
                const auto label = juce::String (metre.numerator) + "/" + juce::String (metre.denominator) + (midi ? " midi" : " steps")
                                   + " humanise " + juce::String (humanising.amount) + " x " + juce::String (humanising.deviation)
                                   + ", " + juce::String (bars) + " bars, blocks of " + juce::String (blockSize);
                SCOPED_TRACE (label.toStdString());

                PlayerHarness h (tree ({ part (partKey, { pattern.variant }, bars) }));
                h.sampleRate = sampleRate;
                h.bpm = bpm;
                h.blockSize = blockSize;
                h.numerator = metre.numerator;
                h.denominator = metre.denominator;
                h.humanise (humanising.amount, humanising.deviation);
                h.player.buffers.humanizeGate.setSeed (7 * caseIndex);
                h.player.buffers.humanizeAmount.setSeed (11 * caseIndex);

                // Where every note of every cycle belongs: its place on the host's bar grid, shifted
                // by the draws the player makes (replayed from the same seeds). A note pulled ahead
                // of the first key press sounds at the key press.
                std::map<int, std::vector<juce::int64>> expectedStarts;
                {
                    juce::Random gate (7 * caseIndex), amount (11 * caseIndex);
                    const double probability = plainValue (h.humanAmount), deviation = plainValue (h.humanDeviation);
                    for (int c = 0; c < cycles; ++c)
                    {
                        double shift = 0.0;  // each cycle starts unshifted
                        for (auto& note : pattern.notes)
                        {
                            if (gate.nextFloat() <= probability)
                                shift = amount.nextFloat() * deviation;
                            const double quarter = std::max (0.0, c * cycleQuarters + note.start + shift);
                            expectedStarts[note.key].push_back ((juce::int64) std::floor (quarter * samplesPerQuarter));
                        }
                    }
                }

                // Started on the host's first bar; the genre key in the middle of the last cycle
                // lets that cycle play out, then the pattern stops.
                h.pressWithPatternKey ({ genreKey, partKey });
                const auto genrePress = (juce::int64) ((cycles - 0.5) * cycleQuarters * samplesPerQuarter);
                h.runUntil (genrePress - genrePress % blockSize);
                h.block ({ { (int) (genrePress % blockSize), PlayerHarness::on (genreKey) } });
                h.runUntil ((juce::int64) ((cycles + 2) * cycleQuarters * samplesPerQuarter));
                ASSERT_EQ (h.player.playState, 0);
                ASSERT_EQ (h.player.buffers.droppedNotes, 0);

                juce::int64 lastStart = 0;
                for (auto& played : h.played)
                    if (played.message.isNoteOn())
                        lastStart = std::max (lastStart, played.sample);
                const auto patternEnd = std::max ((juce::int64) (cycles * cycleQuarters * samplesPerQuarter), lastStart);

                for (auto& [key, length] : pattern.lengths)
                {
                    SCOPED_TRACE ("key " + std::to_string (key));
                    // No note lost, each at its own time.
                    const auto starts = sorted (h.noteOnSamples (key));
                    const auto expected = sorted (expectedStarts[key]);
                    ASSERT_EQ (starts.size(), expected.size());
                    for (size_t i = 0; i < starts.size(); ++i)
                        EXPECT_NEAR ((double) starts[i], (double) expected[i], 1.0) << "note " << i;

                    // Every note ends after its own length, or where the pattern stops: a note-off
                    // never waits for another, so it never ends a note that starts after it was due.
                    std::vector<juce::int64> ends;
                    for (auto start : starts)
                        ends.push_back (std::min (patternEnd, start + (juce::int64) (length * samplesPerQuarter)));
                    ends = sorted (ends);
                    const auto noteOffs = sorted (h.noteOffSamples (key));
                    ASSERT_EQ (noteOffs.size(), ends.size());
                    for (size_t i = 0; i < ends.size(); ++i)
                        EXPECT_NEAR ((double) noteOffs[i], (double) ends[i], 1.0) << "note-off " << i;
                }
            }
}

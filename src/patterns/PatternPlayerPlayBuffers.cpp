/*
 * Turns one cycle of a variant at a time into timed notes on the note-on queue, in quarter notes
 * of pattern time counted from startPpq. A step-grid variant places each sounding step on the
 * bar's beat grid; a MIDI variant has its event times scaled from its own bar length to the host
 * bar. Every note passes through queueNote, which moves a note that is too early up to
 * earliestPpq, scales its velocity to 0..127 and gives it a rising order number. reserve and clear
 * manage the capacity of both queues between cycles.
 */
#include "PatternPlayerPlayBuffers.h"

#include <algorithm>
#include <cmath>

PatternPlayerPlayBuffers::PatternPlayerPlayBuffers()
{
    humanizeGate.setSeedRandomly();
    humanizeAmount.setSeedRandomly();
    reserve (0);
}

void PatternPlayerPlayBuffers::reserve (int notesPerCycle)
{
    // The note-on queue holds two cycles, the one playing and the next one queued. The note-off
    // queue holds eight cycles of trailing ends. For example, 100 notes is raised to 512, which
    // gives 1024 and 4096.
    const int cycleCapacity = std::max (minNoteOnCapacity, notesPerCycle);
    noteOnQueue.reserve (2 * cycleCapacity);
    noteOffQueue.reserve (cycleCapacity * noteOffCycles);
}

void PatternPlayerPlayBuffers::clear()
{
    noteOnQueue.clear();
    noteOffQueue.clear();
    lastNoteOnPpq = 0.0;
}

double PatternPlayerPlayBuffers::quartersPerBar (int numerator, int denominator)
{
    if (numerator <= 0 || denominator <= 0)
        return 4.0;
    // 7/8 gives 3.5; 1/64 gives 0.0625, which is raised to 0.125.
    return std::max (shortestBarQuarters, numerator * 4.0 / denominator);
}

int PatternPlayerPlayBuffers::maxNotesPerCycle (const PatternVariantDefinition& variant)
{
    if (variant.midi)
        return (int) variant.events.size();
    // The product is taken in 64 bits so that it cannot overflow, and it is capped so the result
    // fits an int. For example, 2 bars × 16 beats × 8 tracks gives 256.
    const juce::int64 steps = (juce::int64) std::max (0, variant.bars) * std::max (0, variant.beats) * (juce::int64) variant.tracks.size();
    return (int) std::min<juce::int64> (steps, 1 << 24);
}

void PatternPlayerPlayBuffers::queueNote (int note, float velocity, double onPpq, double offPpq, bool withNoteOff)
{
    if (noteOnQueue.freeSpace() < 1)
    {
        ++droppedNotes;
        return;
    }
    // A note shifted before the earliest time it can still sound is moved there, keeping its length.
    const double lateBy = std::max (0.0, earliestPpq - onPpq);
    PatternNote queued;
    queued.onPpq = onPpq + lateBy;
    queued.offPpq = std::max (queued.onPpq, offPpq + lateBy);
    queued.note = note & 0x7f;
    // A velocity of 0.5 gives 63.5, which rounds to 64.
    queued.velocity = (juce::uint8) juce::jlimit (0, 127, (int) std::lround (velocity * 127.0f));
    queued.hasNoteOff = withNoteOff;
    queued.order = nextOrder++;
    noteOnQueue.push (queued);
    lastNoteOnPpq = std::max (lastNoteOnPpq, queued.onPpq);
}

void PatternPlayerPlayBuffers::fillQuarterNoteMidiQueue (const PatternVariantDefinition* variant, int numerator, int denominator,
                                                         int, int, double deviation, double probability)
{
    const double q = quartersPerBar (numerator, denominator);
    const int bars = variant != nullptr ? std::max (1, variant->bars) : 1;
    // With q 4 and 2 bars, the next cycle starts 8 quarters later; a null variant advances one bar
    // and queues nothing.
    nextStartPpq = startPpq + bars * q;
    deviation = juce::jlimit (-maxHumanShift, maxHumanShift, deviation);

    double shift = 0.0;
    // The shift carries over: a note that fails the gate reuses the previous note's shift and does
    // not go back to zero.
    auto humanise = [&] {
        if (humanizeGate.nextFloat() <= probability)
            shift = humanizeAmount.nextFloat() * deviation;
        return shift;
    };

    if (variant != nullptr && ! variant->midi && variant->beats > 0)
    {
        // For example, 4/4 with 16 beats gives steps of 0.25 quarters.
        const double stepLength = q / variant->beats;
        const int numSteps = bars * variant->beats;
        // Steps missing from a short track count as silent ones.
        for (int i = 0; i < numSteps; ++i)
            for (auto& track : variant->tracks)
            {
                const auto* step = track.stepAt (i);
                if (step == nullptr || ! step->isSounding())
                    continue;
                const double d = humanise();
                queueNote (step->note, step->velocity, startPpq + i * stepLength + d,
                           startPpq + (i + step->length) * stepLength + d, step->length > 0.0);
            }
    }
    else if (variant != nullptr && variant->midi)
    {
        // Stretched by the true ratio of the bars, as the variant's dragged-out clip is.
        const double variantQuarters = variant->sigDenum > 0 ? variant->sigNum * 4.0 / variant->sigDenum : 0.0;
        // A 3/4 variant played in 4/4 gives k = 4/3, so an event at 1.5 moves to 2.0.
        const double k = variantQuarters > 0.0 ? q / variantQuarters : 1.0;
        for (auto& event : variant->events)
        {
            if (event.note <= 0 || event.velocity <= 0.0f)
                continue;
            const double d = humanise();
            queueNote (event.note, event.velocity, startPpq + event.ppq * k + d, startPpq + (event.ppq + event.length) * k + d, true);
        }
    }

    startPpq = nextStartPpq;
}

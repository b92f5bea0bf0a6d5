/*
 * A test driver that owns a pattern tree, the humanising parameters and a PatternPlayData over
 * them, and runs the player one block at a time with a host-like tempo. Each block call feeds
 * input through handleEvent and renders. It then appends the rendered messages to played with
 * absolute sample positions, and input the player doesn't handle goes to passedOn. Tests change
 * the tempo and transport fields between blocks, then read noteOnSamples and noteOffSamples.
 */
#pragma once

#include "PatternTestTrees.h"

#include "common/PluginParameters.h"
#include "patterns/PatternPlayData.h"

#include <memory>
#include <vector>

namespace patterntest
{
// Drives a pattern player block by block the way the processor does, and collects what it plays
// with absolute sample positions.
struct PlayerHarness
{
    struct Played
    {
        juce::int64 sample;
        juce::MidiMessage message;
    };
    struct Input
    {
        int sample;
        juce::MidiMessage message;
    };

    // player is declared after patterns and parameters, so both exist when it takes their
    // addresses. parameters gets its two pointers here, before any block runs.
    explicit PlayerHarness (PatternsDefinition tree) : patterns (std::move (tree))
    {
        parameters.humanAmount = &humanAmount;
        parameters.humanDeviationPpq = &humanDeviation;
    }

    // The two humanising parameters, as the processor creates them; both start at 0.
    PlainFloatParameter humanAmount { "humanAmount", "HumanAmount", 0.0f, 1.0f, 0.0f };
    PlainFloatParameter humanDeviation { "humanDeviationPpq", "HumanDeviationPpq", -0.5f, 0.5f, 0.0f };
    PluginParameters parameters;
    PatternsDefinition patterns;
    PatternPlayData player { &patterns, &parameters, nullptr };
    double sampleRate = 48000.0;
    double bpm = 120.0;
    int blockSize = 512;
    int numerator = 4;
    int denominator = 4;
    bool playing = true;
    double ppq = 0.0;
    juce::int64 blockStart = 0;
    std::vector<Played> played;
    std::vector<juce::MidiMessage> passedOn;
    juce::MidiBuffer midi;

    static juce::MidiMessage on (int note, int velocity = 100) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
    static juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note, (juce::uint8) 0); }

    // Each block builds the tempo from the current fields and hands events to the player in list
    // order. The player then renders into midi, which is cleared first so played gets only this
    // block's output.
    void block (std::vector<Input> input = {})
    {
        const auto tempo = PatternBlockTempo::make (sampleRate, bpm, blockSize, ppq, playing, numerator, denominator);
        player.beginBlock (tempo);
        midi.clear();
        for (auto& event : input)
            if (! player.handleEvent (event.message, event.sample))
                passedOn.push_back (event.message);
        player.renderBlock (midi);
        for (const auto metadata : midi)
            played.push_back ({ blockStart + metadata.samplePosition, metadata.getMessage() });
        // blockStart counts samples even while stopped, but ppq advances only while playing, so a
        // stopped transport holds its musical position.
        blockStart += blockSize;
        if (playing)
            ppq += tempo.quartersPerBlock;
    }

    // Runs whole blocks, so it can overshoot: with 512-sample blocks from 0, runUntil (1000) runs
    // two blocks and leaves blockStart at 1024.
    void runUntil (juce::int64 sample)
    {
        while (blockStart < sample)
            block();
    }

    // Holds the pattern key and presses the given keys at this sample of the next block.
    void pressWithPatternKey (std::vector<int> keys, int sample = 0)
    {
        // The pattern key's note-on comes first in the list, so the player sees it held before the
        // other keys at the same sample.
        std::vector<Input> input { { sample, on (patterns.key) } };
        for (int key : keys)
            input.push_back ({ sample, on (key) });
        block (input);
    }

    void humanise (float amount, float deviation)
    {
        writeParameter (humanAmount, amount);
        writeParameter (humanDeviation, deviation);
    }

    std::vector<juce::int64> noteOnSamples (int note) const
    {
        std::vector<juce::int64> samples;
        for (auto& p : played)
            if (p.message.isNoteOn() && p.message.getNoteNumber() == note)
                samples.push_back (p.sample);
        return samples;
    }

    std::vector<juce::int64> noteOffSamples (int note) const
    {
        std::vector<juce::int64> samples;
        for (auto& p : played)
            if (p.message.isNoteOff() && p.message.getNoteNumber() == note)
                samples.push_back (p.sample);
        return samples;
    }
};
}  // namespace patterntest

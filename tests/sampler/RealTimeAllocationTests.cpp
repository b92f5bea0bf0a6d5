// Counts every heap allocation and release of this test program, so the test below can show that
// the sampler's note handling and rendering use none.
#include "SamplerTestRig.h"

#include "definitions/KeyGroupDefinition.h"
#include "definitions/KeyswitchDefinition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> countingHeapUse { false };
std::atomic<long> heapUses { 0 };

void* allocate (std::size_t size, std::size_t alignment = 0)
{
    if (countingHeapUse.load (std::memory_order_relaxed))
        heapUses.fetch_add (1, std::memory_order_relaxed);
    if (size == 0)
        size = 1;
    void* memory = alignment > alignof (std::max_align_t) ? std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment)
                                                          : std::malloc (size);
    return memory;
}

void release (void* memory)
{
    if (memory != nullptr && countingHeapUse.load (std::memory_order_relaxed))
        heapUses.fetch_add (1, std::memory_order_relaxed);
    std::free (memory);
}
} // namespace

void* operator new (std::size_t size)
{
    if (auto* memory = allocate (size))
        return memory;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size)
{
    return operator new (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (auto* memory = allocate (size, (std::size_t) alignment))
        return memory;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return operator new (size, alignment);
}
void operator delete (void* memory) noexcept { release (memory); }
void operator delete[] (void* memory) noexcept { release (memory); }
void operator delete (void* memory, std::size_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { release (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { release (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { release (memory); }

using quorvane::test::LayerShape;
using quorvane::test::makeAudio;
using quorvane::test::SamplerRig;

namespace
{
constexpr int blockSize = 128;
constexpr int blocksPerMode = 120;

// A busy passage: chords, runs in a mono key group, keyswitches, sustain pedal, wheel sweeps and
// pressure, on several channels, at random sample positions.
std::vector<juce::MidiBuffer> makePassage (juce::Random& random)
{
    std::vector<juce::MidiBuffer> blocks ((size_t) blocksPerMode);
    for (auto& block : blocks)
    {
        const int events = random.nextInt (12);
        for (int e = 0; e < events; ++e)
        {
            const int at = random.nextInt (blockSize);
            const int channel = 1 + random.nextInt (3);
            const int note = 24 + random.nextInt (80);
            switch (random.nextInt (7))
            {
                case 0:
                case 1: block.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (1 + random.nextInt (127))), at); break;
                case 2: block.addEvent (juce::MidiMessage::noteOff (channel, note), at); break;
                case 3: block.addEvent (juce::MidiMessage::pitchWheel (channel, random.nextInt (16384)), at); break;
                case 4: block.addEvent (juce::MidiMessage::controllerEvent (channel, 1, random.nextInt (128)), at); break;
                case 5: block.addEvent (juce::MidiMessage::controllerEvent (channel, 64, random.nextBool() ? 127 : 0), at); break;
                default: block.addEvent (juce::MidiMessage::noteOn (channel, 24 + random.nextInt (12), (juce::uint8) 100), at); break;
            }
        }
    }
    blocks.back().addEvent (juce::MidiMessage::allNotesOff (2), blockSize - 1);
    return blocks;
}
} // namespace

TEST (RealTime, busyPassageAllocatesNothingAfterWarmUp)
{
    SamplerRig rig (64);
    auto& p = rig.parameters();

    auto loud = makeAudio (48000, 2, [] (int i) { return std::sin ((float) i * 0.01f); });
    auto soft = makeAudio (30000, 1, [] (int i) { return std::sin ((float) i * 0.02f) * 0.5f; });
    SampleLoopDefinition forward;
    forward.loopMode = SampleLoopDefinition::forward;
    forward.loopStart = 2000;
    forward.loopEnd = 20000;
    SampleLoopDefinition pingPong = forward;
    pingPong.loopMode = SampleLoopDefinition::backAndForth;

    LayerShape softLayer { 0.0f, 0.5f, 0.7f, 0.0f, 1, { soft.get(), loud.get() }, forward };
    LayerShape loudLayer { 0.5f, 1.0f, 1.0f, -3.0f, 2, { loud.get(), soft.get() }, pingPong };
    rig.addSound (36, 108, 60, { softLayer, loudLayer }, [] (SoundDefinition& d) { d.xFade = true; });
    rig.addSound (36, 108, 64, { loudLayer }, [] (SoundDefinition& d) { d.soundSet = 1; d.layer = 1; });
    rig.addSound (36, 108, 60, { softLayer }, [] (SoundDefinition& d) { d.oneShot = true; d.layer = 2; });

    rig.patch.keyswitchRangeFrom = 24;
    rig.patch.keyswitchRangeTo = 35;
    KeyswitchDefinition soundSet;
    soundSet.key = 0;
    soundSet.type = KeyswitchDefinition::soundSet;
    soundSet.parameter = 1;
    KeyswitchDefinition legato;
    legato.key = 2;
    legato.type = KeyswitchDefinition::hammerPull;
    rig.patch.keyswitches = { soundSet, legato };
    KeyGroupDefinition group;
    group.rangeFromKey = 72;
    group.rangeToKey = 90;
    rig.patch.keyGroups = { group };
    rig.set (p.kgMono[0], 1.0f);
    rig.set (p.kgOutputBus[0], 3.0f);
    rig.set (p.attackT, 0.002f);
    rig.set (p.decayT, 0.05f);
    rig.set (p.sustainDb, 0.6f);
    rig.set (p.releaseT, 0.01f);
    rig.set (p.pressureController, 1.0f);

    juce::Random random (42);
    const auto passage = makePassage (random);
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> buses;
    for (int i = 0; i < 4; ++i)
        buses.push_back (std::make_unique<juce::AudioBuffer<float>> (2, blockSize));

    auto play = [&]
    {
        for (int mode = 0; mode < 4; ++mode)
        {
            // Parameter writes between passes stand for the host's automation.
            rig.set (p.pitchWheelMode, (float) mode);
            rig.set (p.pressureMode, (float) (mode % 3));
            rig.set (p.monoMode, mode == 2 ? 1.0f : 0.0f);
            rig.set (p.legatoMode, (float) (mode % 3));
            for (const auto& midi : passage)
            {
                for (auto& bus : buses)
                    bus->clear();
                rig.sampler.processNextBlockMultiOut (buses, (int) buses.size(), midi, blockSize);
            }
        }
    };

    play();  // warm-up
    heapUses = 0;
    countingHeapUse = true;
    play();
    countingHeapUse = false;

    EXPECT_EQ (heapUses.load(), 0);
    EXPECT_GT (rig.activeVoices() + buses[0]->getMagnitude (0, 0, blockSize), 0.0f);  // the passage did play
}

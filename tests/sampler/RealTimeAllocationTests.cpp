// Counts every heap allocation and release that the test thread makes while counting is on (malloc,
// calloc, realloc, aligned allocations, free and every form of operator new and delete), so the tests
// below can show that the sampler and the processor's block path use none. Other threads (the
// streaming pool) are not counted: they may allocate.
#include "SamplerTestRig.h"

#include "bins/SampleBin.h"
#include "bins/StreamingInstrument.h"
#include "definitions/KeyGroupDefinition.h"
#include "definitions/KeyswitchDefinition.h"
#include "processor/DemoLibraryFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

// The C allocator is replaced only without sanitizers, whose runtimes own malloc themselves; there
// operator new and delete are still counted.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORVANE_COUNT_C_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// When a clang sanitizer is detected, malloc and free stay the runtime's own, and counting happens
// in allocate and release instead.
#define QUORVANE_COUNT_C_ALLOCATOR 0
#else
// Here the C allocator is replaced below, so malloc and free do the counting and allocate and
// release skip it; otherwise one operator new would count twice.
#define QUORVANE_COUNT_C_ALLOCATOR 1
#endif
#else
#define QUORVANE_COUNT_C_ALLOCATOR 1
#endif

namespace
{
// Thread-local, so only the thread that raises the flag is counted; streaming pool threads always
// see their own false copy. The false default leaves static initialisation and test set-up
// uncounted.
thread_local bool countingHeapUse = false;
// A plain tally shared by all threads, but raised only where countingHeapUse is true. Relaxed
// increments suffice because the tests read it after lowering the flag on the same thread.
std::atomic<long> heapUses { 0 };

// One use per call whatever the size, so an allocation and its release count as two, as
// theCounterSeesAPlantedAudioBuffer expects.
void count()
{
    if (countingHeapUse)
        heapUses.fetch_add (1, std::memory_order_relaxed);
}
}  // namespace

#if QUORVANE_COUNT_C_ALLOCATOR
// The glibc internal entry points, so each replacement can reach the real allocator without
// calling itself again.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    // Every replacement counts before forwarding, so a failed allocation still counts as one use.
    void* malloc (size_t size) noexcept
    {
        count();
        return __libc_malloc (size);
    }
    void* calloc (size_t count_, size_t size) noexcept
    {
        count();
        return __libc_calloc (count_, size);
    }
    void* realloc (void* memory, size_t size) noexcept
    {
        count();
        return __libc_realloc (memory, size);
    }
    // Freeing null does nothing in C and is not counted, which keeps an allocate-and-release pair
    // at exactly two.
    void free (void* memory) noexcept
    {
        if (memory != nullptr)
            count();
        __libc_free (memory);
    }
    // aligned_alloc and memalign both forward to __libc_memalign.
    void* aligned_alloc (size_t alignment, size_t size) noexcept
    {
        count();
        return __libc_memalign (alignment, size);
    }
    void* memalign (size_t alignment, size_t size) noexcept
    {
        count();
        return __libc_memalign (alignment, size);
    }
    // posix_memalign reports through its return value: 0 when memory was obtained, ENOMEM when the
    // pointer came back null; the out pointer is written either way.
    int posix_memalign (void** memory, size_t alignment, size_t size) noexcept
    {
        count();
        *memory = __libc_memalign (alignment, size);
        return *memory != nullptr ? 0 : ENOMEM;
    }
}
#endif

namespace
{
// Common path of every operator new. A zero size becomes 1 so that new of zero bytes still returns
// a distinct pointer. Alignments above max_align_t go to aligned_alloc with the size rounded up to
// a multiple of the alignment.
void* allocate (std::size_t size, std::size_t alignment = 0)
{
    if (! QUORVANE_COUNT_C_ALLOCATOR)
        count();  // otherwise malloc counts it
    if (size == 0)
        size = 1;
    // Worked example: size 100 with alignment 64 gives (100 + 63) / 64 * 64 = 128 bytes; alignment
    // 8 takes the malloc branch.
    void* memory = alignment > alignof (std::max_align_t) ? std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment)
                                                          : std::malloc (size);
    return memory;
}

// Mirrors allocate: null is never counted, and when the C allocator is replaced, free does the
// counting.
void release (void* memory)
{
    if (memory != nullptr && ! QUORVANE_COUNT_C_ALLOCATOR)
        count();
    std::free (memory);
}
}  // namespace

// A null from allocate becomes std::bad_alloc, as a throwing new must report failure.
void* operator new (std::size_t size)
{
    if (auto* memory = allocate (size))
        return memory;
    throw std::bad_alloc();
}
// The array forms forward to the scalar ones, so each new[] counts once.
void* operator new[] (std::size_t size)
{
    return operator new (size);
}
// The nothrow forms hand back allocate's result, null included, instead of throwing.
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
// Every delete form, sized or aligned, ends in release; free needs neither the size nor the
// alignment.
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
// Each pass of play runs 4 modes × 120 blocks of 128 samples, so 480 blocks.
constexpr int blockSize = 128;
constexpr int blocksPerMode = 120;

// A busy passage: chords, runs in a mono key group, keyswitches, sustain pedal, wheel sweeps and
// pressure, on several channels, at random sample positions.
std::vector<juce::MidiBuffer> makePassage (juce::Random& random)
{
    // All MIDI is built before counting starts, so filling these buffers is never counted.
    std::vector<juce::MidiBuffer> blocks ((size_t) blocksPerMode);
    for (auto& block : blocks)
    {
        // Each block gets 0 to 11 events at random sample positions, on channels 1 to 3, with
        // notes 24 to 103.
        const int events = random.nextInt (12);
        for (int e = 0; e < events; ++e)
        {
            const int at = random.nextInt (blockSize);
            const int channel = 1 + random.nextInt (3);
            const int note = 24 + random.nextInt (80);
            // Seven outcomes: 0 and 1 give note-ons with velocity 1..127, making them twice as
            // likely. 2 is a note-off and 3 is a wheel over its full 14-bit range. 4 is controller
            // 1, which the test selects as the pressure controller. 5 is the sustain pedal
            // (controller 64) on or off. The default gives a note-on in 24..35, the keyswitch
            // range the test sets.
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
    // Each pass ends with an all-notes-off on channel 2 at the last sample, so that path also runs
    // while counting.
    blocks.back().addEvent (juce::MidiMessage::allNotesOff (2), blockSize - 1);
    return blocks;
}
}  // namespace

// The counter sees what JUCE's containers allocate with the C allocator, not only operator new.
TEST (RealTime, theCounterSeesAPlantedAudioBuffer)
{
    // Without the replaced C allocator, JUCE's malloc-based buffers would go unseen and the
    // expected count could not hold.
    if (! QUORVANE_COUNT_C_ALLOCATOR)
        GTEST_SKIP() << "the sanitizer's runtime owns malloc here; only operator new is counted";
    // Storing a channel pointer in a volatile static keeps the buffer's allocation from being
    // dropped as unused.
    static float* volatile escaped = nullptr;
    // The order is: reset the counter, raise the flag, act, lower the flag, then read.
    heapUses = 0;
    countingHeapUse = true;
    {
        juce::AudioBuffer<float> planted (2, 64);
        escaped = planted.getWritePointer (0);
    }
    countingHeapUse = false;
    // Construction and destruction of the 2 × 64 buffer must give exactly one counted allocation
    // and one counted release.
    EXPECT_EQ (heapUses.load(), 2) << "one allocation and its release";
}

TEST (RealTime, busyPassageAllocatesNothingAfterWarmUp)
{
    // 64 voices rather than the rig's default 8.
    SamplerRig rig (64);
    auto& p = rig.parameters();

    // Two test samples: a stereo one of 48000 frames and a mono one of 30000 frames at half
    // amplitude.
    auto loud = makeAudio (48000, 2, [] (int i) { return std::sin ((float) i * 0.01f); });
    auto soft = makeAudio (30000, 1, [] (int i) { return std::sin ((float) i * 0.02f) * 0.5f; });
    // Both loops span samples 2000..20000; one runs forward and the other back and forth, so both
    // loop modes play.
    SampleLoopDefinition forward;
    forward.loopMode = SampleLoopDefinition::forward;
    forward.loopStart = 2000;
    forward.loopEnd = 20000;
    SampleLoopDefinition pingPong = forward;
    pingPong.loopMode = SampleLoopDefinition::backAndForth;

    // The fields in order are velocityFrom, velocityTo, xFadeVelocityTo, gainDb, roundRobinType,
    // samples and loop. The soft layer covers 0..0.5 and crossfades to 0.7 with round robin type
    // 1. The loud layer covers 0.5..1 at -3 dB with type 2.
    LayerShape softLayer { 0.0f, 0.5f, 0.7f, 0.0f, 1, { soft.get(), loud.get() }, forward };
    LayerShape loudLayer { 0.5f, 1.0f, 1.0f, -3.0f, 2, { loud.get(), soft.get() }, pingPong };
    // All three sounds span keys 36..108. The crossfading two-layer sound is in set 0, a sound
    // centred on 64 is in set 1 on layer 1, and a one-shot sound is on layer 2.
    rig.addSound (36, 108, 60, { softLayer, loudLayer }, [] (SoundDefinition& d) { d.xFade = true; });
    rig.addSound (36, 108, 64, { loudLayer }, [] (SoundDefinition& d) { d.soundSet = 1; d.layer = 1; });
    rig.addSound (36, 108, 60, { softLayer }, [] (SoundDefinition& d) { d.oneShot = true; d.layer = 2; });

    // Keyswitch keys are offsets into this range: key 0 is note 24 and selects sound set 1, and
    // key 2 is note 26 and selects hammer-pull legato. The passage's default case plays into
    // 24..35, so both fire.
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
    // Keys 72..90 form a mono key group routed to bus 3, which exists because four buses are made.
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

    // A fixed seed makes both passes, and every run, play the same passage.
    juce::Random random (42);
    const auto passage = makePassage (random);
    // The buses are allocated before counting starts.
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> buses;
    for (int i = 0; i < 4; ++i)
        buses.push_back (std::make_unique<juce::AudioBuffer<float>> (2, blockSize));

    // Each pass runs four modes: pitch wheel modes 0..3, pressure and legato modes 0, 1, 2, 0, and
    // global mono only in mode 2.
    auto play = [&] {
        for (int mode = 0; mode < 4; ++mode)
        {
            // Parameter writes between passes stand for the host's automation.
            rig.set (p.pitchWheelMode, (float) mode);
            rig.set (p.pressureMode, (float) (mode % 3));
            rig.set (p.monoMode, mode == 2 ? 1.0f : 0.0f);
            rig.set (p.legatoMode, (float) (mode % 3));
            for (const auto& midi : passage)
            {
                // Buses are cleared before each block, as SamplerRig::render does.
                for (auto& bus : buses)
                    bus->clear();
                rig.sampler.processNextBlockMultiOut (buses, (int) buses.size(), midi, blockSize);
            }
        }
    };

    // Only the second, identical pass is counted, so allocations the first pass makes only once
    // are allowed.
    play();  // warm-up
    heapUses = 0;
    countingHeapUse = true;
    play();
    countingHeapUse = false;

    EXPECT_EQ (heapUses.load(), 0);
    // Either a voice is still active or bus 0 holds signal in its last block, so an empty run
    // cannot pass by allocating nothing.
    EXPECT_GT (rig.activeVoices() + buses[0]->getMagnitude (0, 0, blockSize), 0.0f);  // the passage did play
}

namespace
{
// Runs processBlock over prepared blocks: the MIDI of each block is copied before counting starts, so
// only the processor's own work is counted.
long countHeapUsesOfBlocks (SimpleSamplerComponentAudioProcessor& processor, const std::vector<juce::MidiBuffer>& blocks,
                            juce::AudioBuffer<float>& audio, float& loudest, const std::function<void (int)>& beforeBlock = {})
{
    // The counter is reset once per run. The flag is raised only around processBlock, so the hook,
    // the MIDI copy and the magnitude scan stay uncounted.
    heapUses = 0;
    for (int i = 0; i < (int) blocks.size(); ++i)
    {
        if (beforeBlock)
            beforeBlock (i);
        // processBlock takes the buffer by mutable reference, so a fresh copy per block keeps the
        // blocks intact for the next run.
        juce::MidiBuffer midi (blocks[(size_t) i]);
        countingHeapUse = true;
        processor.processBlock (audio, midi);
        countingHeapUse = false;
        // Keeps the peak magnitude over all channels of every block.
        loudest = juce::jmax (loudest, audio.getMagnitude (0, audio.getNumSamples()));
    }
    return heapUses.load();
}

// A host transport playing at 120 bpm in 4/4.
struct RollingPlayHead : juce::AudioPlayHead
{
    // At 120 bpm a quarter note lasts half a second, which is 24000 samples at 48 kHz. So sample
    // 96000 is ppq 4, one 4/4 bar.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition ((double) samplePosition / 24000.0);
        info.setTimeInSamples (samplePosition);
        info.setIsPlaying (true);
        return info;
    }
    // Set by the test thread before each block.
    juce::int64 samplePosition = 0;
};
}  // namespace

// The whole block path of a host: keyboard merge, event ordering, the pattern player choosing and
// playing variants, the sampler and its voices.
TEST (RealTime, processBlockPlayingPatternsAllocatesNothingAfterWarmUp)
{
    quorvane::test::DemoProcessor demo;
    demo.load (DemoInstruments::drumsName);
    RollingPlayHead playHead;
    demo.processor->setPlayHead (&playHead);

    auto& patterns = *demo.data().patterns;
    auto& style = patterns.genres[0].styles[0];
    // A 4/4 bar is 4 × 24000 = 96000 samples; divided by the demo block size, this gives blocks
    // per bar, and the vector holds four bars.
    constexpr int blocksPerBar = 96000 / quorvane::test::DemoProcessor::blockSize;
    std::vector<juce::MidiBuffer> bars ((size_t) (4 * blocksPerBar));
    // The first block presses the patterns, genre, style and first part keys at offsets 0, 10, 20
    // and 30. The next block releases the part key and the patterns key.
    bars[0].addEvent (juce::MidiMessage::noteOn (1, patterns.key, (juce::uint8) 100), 0);
    bars[0].addEvent (juce::MidiMessage::noteOn (1, patterns.genres[0].key, (juce::uint8) 100), 10);
    bars[0].addEvent (juce::MidiMessage::noteOn (1, style.key, (juce::uint8) 100), 20);
    bars[0].addEvent (juce::MidiMessage::noteOn (1, style.parts[0].key, (juce::uint8) 100), 30);
    bars[1].addEvent (juce::MidiMessage::noteOff (1, style.parts[0].key), 0);
    bars[1].addEvent (juce::MidiMessage::noteOff (1, patterns.key), 10);
    // Played notes on top of the pattern, and the next part chosen in the third bar.
    for (int i = 4; i < (int) bars.size(); i += 7)
        bars[(size_t) i].addEvent (juce::MidiMessage::noteOn (1, 36 + i % 12, (juce::uint8) 90), i % 200);
    // At the first block of the third bar, the patterns key and the last part's key are pressed,
    // and they are released one block later.
    bars[(size_t) (2 * blocksPerBar)].addEvent (juce::MidiMessage::noteOn (1, patterns.key, (juce::uint8) 100), 0);
    bars[(size_t) (2 * blocksPerBar)].addEvent (juce::MidiMessage::noteOn (1, style.parts.back().key, (juce::uint8) 100), 5);
    bars[(size_t) (2 * blocksPerBar + 1)].addEvent (juce::MidiMessage::noteOff (1, style.parts.back().key), 0);
    bars[(size_t) (2 * blocksPerBar + 1)].addEvent (juce::MidiMessage::noteOff (1, patterns.key), 5);

    juce::AudioBuffer<float> audio (demo.processor->getTotalNumOutputChannels(), quorvane::test::DemoProcessor::blockSize);
    juce::int64 position = 0;
    // Sets the play head to the block's start and then moves it on by one block. position is not
    // reset between runs, so the counted run continues the transport where the warm-up ended.
    auto advance = [&] (int) { playHead.samplePosition = position; position += audio.getNumSamples(); };
    float loudest = 0.0f;
    // The warm-up run's count is ignored.
    countHeapUsesOfBlocks (*demo.processor, bars, audio, loudest, advance);  // warm-up
    loudest = 0.0f;
    EXPECT_EQ (countHeapUsesOfBlocks (*demo.processor, bars, audio, loudest, advance), 0);
    EXPECT_GT (loudest, 0.01f) << "the patterns did play";
    // playHead is destroyed before demo, so the processor must not keep pointing at it.
    demo.processor->setPlayHead (nullptr);
}

// A patch that streams from disk: the voices take stream buffers and queue their chunk jobs.
TEST (RealTime, processBlockStreamingFromDiskAllocatesNothingAfterWarmUp)
{
    using namespace quorvane::streaming;
    // The instrument is written to a temporary folder, which the processor below gets among its
    // library locations.
    quorvane::test::TemporaryFolder folder;
    ErrorInfo errors;
    const std::vector<SampleShape> samples { { "Long", 2, 400000, 60 }, { "Longer", 1, 500000, 64 } };
    ASSERT_TRUE (writeInstrument (folder.get(), "Streams", samples, PatchShape {}, errors)) << errors.messages.joinIntoString ("\n");

    SimpleSamplerComponentAudioProcessor processor (InstrumentLibrary::Locations { {}, {}, folder.get() });
    constexpr int blockSize = 256;
    // The rate and buffer size are set and the processor prepared before the instrument is loaded.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    ASSERT_TRUE (processor.loadInstrument ("Streams", errors)) << errors.messages.joinIntoString ("\n");
    processor.setPatch (streamPatch, errors);
    ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("\n");

    // Notes that start, overlap and end, long enough to stream many chunks each.
    std::vector<juce::MidiBuffer> blocks (1200);
    // One note starts every 150 blocks, so 8 notes over 1200 blocks. The key alternates 60/64 and
    // adds 1 on every second pair: blocks 0, 150, 300 and 450 play 60, 64, 61 and 65. Each note is
    // held 140 blocks, 140 × 256 = 35840 samples.
    for (int i = 0; i < (int) blocks.size(); i += 150)
    {
        const int key = (i / 150) % 2 == 0 ? 60 : 64;
        blocks[(size_t) i].addEvent (juce::MidiMessage::noteOn (1, key + (i / 300) % 2, (juce::uint8) 100), 17);
        blocks[(size_t) (i + 140)].addEvent (juce::MidiMessage::noteOff (1, key + (i / 300) % 2), 3);
    }

    juce::AudioBuffer<float> audio (processor.getTotalNumOutputChannels(), blockSize);
    float loudest = 0.0f;
    // The 1 ms sleep before each block is outside counting and gives the pool threads time to fill
    // chunks; their allocations are never counted.
    auto letThePoolKeepUp = [&] (int) { juce::Thread::sleep (1); };
    countHeapUsesOfBlocks (processor, blocks, audio, loudest, letThePoolKeepUp);  // warm-up
    loudest = 0.0f;
    EXPECT_EQ (countHeapUsesOfBlocks (processor, blocks, audio, loudest, letThePoolKeepUp), 0);
    EXPECT_GT (loudest, 0.1f) << "the notes did play";
    // Checks that the sample was really streamed, so the counted run went through the disk path.
    EXPECT_TRUE (processor.getDataContainer().sampleBin->getSample ("Long")->isStreamed());
}

#include "DemoLibraryFixture.h"

#include "patterns/PatternPlayData.h"

#include <atomic>
#include <thread>

using quorvane::test::DemoProcessor;

namespace
{
// Renders blocks with a rolling stream of notes (and, for a drum kit, pattern keys) on its own thread,
// as a host's audio thread does, until stopped.
class AudioThread
{
public:
    AudioThread (SimpleSamplerComponentAudioProcessor& p, std::vector<int> keys) : processor (p), notes (std::move (keys))
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    std::atomic<int> blocks { 0 };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;
        for (int block = 0; ! stop; ++block)
        {
            midi.clear();
            const int note = notes[(size_t) block % notes.size()];
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 10);
            midi.addEvent (juce::MidiMessage::noteOff (1, notes[(size_t) (block + 3) % notes.size()]), 200);
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    }

    SimpleSamplerComponentAudioProcessor& processor;
    std::vector<int> notes;
    std::atomic<bool> stop { false };
    std::thread thread;
};

void waitForBlocks (AudioThread& audio, int count)
{
    const int target = audio.blocks + count;
    while (audio.blocks < target)
        std::this_thread::yield();
}
}  // namespace

// The message thread switches patches and variations and rebuilds the key map while an audio thread
// plays; run under ThreadSanitizer this shows the sharing is race-free.
TEST (ConcurrencyStress, patchAndVariationChangesWhileTheAudioThreadPlays)
{
    DemoProcessor demo;
    demo.load ("Demo Keys");
    AudioThread audio (*demo.processor, { 48, 52, 55, 60, 72, 74, 24, 25, 26 });

    auto& variation = *demo.processor->getBroadcasterHandler().getBroadcaster (22);
    for (int round = 0; round < 12; ++round)
    {
        ErrorInfo errors;
        demo.processor->setPatch (round % 2, errors);
        ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("\n");
        waitForBlocks (audio, 4);
        variation.firstInt = 0;
        variation.secondInt = 1 + round % 2;
        variation.sendSynchronousChangeMessage();
        demo.data().keyMap.build();
        waitForBlocks (audio, 4);
    }
}

// The same with a drum kit whose pattern player runs: the pattern tree is edited and saved meanwhile.
TEST (ConcurrencyStress, patternEditsAndSavesWhileThePatternPlayerRuns)
{
    DemoProcessor demo;
    demo.load ("*Demo Drums");
    ASSERT_NE (demo.data().patternPlayData, nullptr);
    AudioThread audio (*demo.processor, { 24, 31, 36, 38, 42, 24, 33, 46 });

    for (int round = 0; round < 12; ++round)
    {
        auto* player = demo.data().patternPlayData.get();
        auto& patterns = *demo.data().patterns;
        {
            PatternPlayData::ScopedTreeEdit edit (*player);
            auto& variants = patterns.genres[0].styles[0].parts[0].variants;
            if (round % 2 == 0)
                variants.push_back (variants.front());
            else if (variants.size() > 1)
                variants.pop_back();
            patterns.modified = true;
            EXPECT_TRUE (patterns.save());  // saving clears change flags that the player reads
        }
        demo.data().keyMap.build();
        waitForBlocks (audio, 6);

        if (round % 4 == 3)
        {
            ErrorInfo errors;
            demo.processor->freeInstrument();
            ASSERT_TRUE (demo.processor->loadInstrument ("*Demo Drums", errors));
            demo.processor->setPatch (0, errors);
            ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("\n");
            waitForBlocks (audio, 4);
        }
    }
}

// Hosts save and restore the plug-in's state from threads of their own while JUCE's message thread
// runs the housekeeping timer, and a restore frees the instrument whose pattern player, bin and
// message list the timer reads. Run under ThreadSanitizer this shows the two never overlap.
TEST (ConcurrencyStress, hostStateCallsFromAHostThreadWhileTheMessageLoopRuns)
{
    DemoProcessor demo;
    auto stateWith = [&demo] (const juce::String& instrument) {
        demo.load (instrument);
        juce::MemoryBlock state;
        demo.processor->getStateInformation (state);
        return state;
    };
    const auto drums = stateWith ("*Demo Drums");
    const auto keys = stateWith ("Demo Keys");
    AudioThread audio (*demo.processor, { 24, 31, 36, 38, 42, 24, 33, 46 });

    std::atomic<bool> hostDone { false };
    bool drumsRestoredWithPlayer = true;
    std::thread host ([&] {
        for (int round = 0; round < 8; ++round)
        {
            const auto& state = round % 2 == 0 ? drums : keys;
            demo.processor->setStateInformation (state.getData(), (int) state.getSize());
            if (round % 2 == 0)
                drumsRestoredWithPlayer = drumsRestoredWithPlayer && demo.data().patternPlayData != nullptr;
            waitForBlocks (audio, 4);
            juce::MemoryBlock saved;
            demo.processor->getStateInformation (saved);
        }
        hostDone = true;
    });
    while (! hostDone)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    host.join();

    EXPECT_TRUE (drumsRestoredWithPlayer);
    EXPECT_EQ (demo.processor->currentInstrumentName, "Demo Keys");
    EXPECT_TRUE (demo.data().startupErrors.messages.isEmpty()) << demo.data().startupErrors.messages.joinIntoString ("\n");
}

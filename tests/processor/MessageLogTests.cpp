#include "ProcessorTestFixture.h"

#include <gtest/gtest.h>

using quorvane::test::TemporaryFolder;

// Collected messages reach the host's log once each, named after the plug-in: the library setup's
// at once when the log is connected, a restored state's when it is restored.
TEST (MessageLog, everyCollectedMessageIsWrittenOnceWithThePluginsName)
{
    TemporaryFolder root;  // holds neither a plug-in library nor a documents folder
    SimpleSamplerComponentAudioProcessor processor ({ root.child ("plugin"), root.child ("Documents"), {} });

    juce::StringArray lines;
    processor.logMessagesTo ([&lines] (const juce::String& line) { lines.add (line); });
    EXPECT_EQ (lines, juce::StringArray { "Quorvane (8Zar): 1632663600: User documents folder does not exist. Please create it." });

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SOMETHINGELSE"), state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (lines, juce::StringArray ({ "Quorvane (8Zar): 1632663600: User documents folder does not exist. Please create it.",
                                           "Quorvane (8Zar): 1630335906: Not a valid xmlState: SOMETHINGELSE" }));
}

TEST (MessageLog, writesEachLineOfAMessageAndNothingWithoutAWriter)
{
    MessageLog log;
    log.write ({ "never seen" });

    juce::StringArray lines;
    log.setWriter ([&lines] (const juce::String& line) { lines.add (line); });
    log.write ({ "1632661705: SampleBin is corrupted. Samples not loaded:\n\nKick\nSnare\n" });
    EXPECT_EQ (lines, juce::StringArray ({ "Quorvane (8Zar): 1632661705: SampleBin is corrupted. Samples not loaded:",
                                           "Quorvane (8Zar): Kick", "Quorvane (8Zar): Snare" }));
}

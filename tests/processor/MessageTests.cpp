/*
 * Tests the processor's broadcaster handler. Slots 0 to 35 exist and carry their index as message
 * type, and replacing or appending a slot behaves as find reports. Types 17, 18 and 19 are
 * expected to switch a key on, switch it off, and clear all keys of the keyboard state. Change
 * messages queued back to back arrive in order, each with its own payload.
 */
#include "ProcessorTestFixture.h"

#include <gtest/gtest.h>

using quorvane::test::ProcessorFixture;

TEST (Broadcasters, slotsZeroToThirtyFiveCarryTheirIndexAsMessageType)
{
    ProcessorFixture fixture;
    auto& handler = fixture.processor->getBroadcasterHandler();

    // Exactly 36 slots; the lookups at 36 and 63 below must return null.
    for (int i = 0; i < 36; ++i)
    {
        auto* broadcaster = handler.getBroadcaster (i);
        ASSERT_NE (broadcaster, nullptr) << i;
        EXPECT_EQ (broadcaster->messageType, i);
        EXPECT_EQ (handler.find (broadcaster), broadcaster);
    }
    EXPECT_EQ (handler.getBroadcaster (36), nullptr);
    EXPECT_EQ (handler.getBroadcaster (63), nullptr);

    // Replacing a slot gives a fresh broadcaster; slots beyond the current size are appended.
    auto* old = handler.getBroadcaster (9);
    // Replacing an existing slot makes a new object, and find no longer knows the old pointer, so
    // holders of the old pointer must fetch the slot again. An index beyond the current size, such
    // as 70, is appended with that type.
    auto* replaced = handler.addBroadcaster (9);
    EXPECT_EQ (handler.getBroadcaster (9), replaced);
    EXPECT_EQ (handler.find (old), nullptr);
    EXPECT_EQ (handler.addBroadcaster (70)->messageType, 70);
}

TEST (Broadcasters, onScreenKeyboardMessagesReachTheKeyboardState)
{
    ProcessorFixture fixture;
    auto& handler = fixture.processor->getBroadcasterHandler();
    auto& keyboard = fixture.processor->getDataContainer().keyboardState;

    // Fills firstInt with the note and floatValue with the velocity, then sends synchronously, so
    // the keyboard state has changed before the next expectation runs.
    auto send = [&] (int type, int note, float velocity) {
        auto* broadcaster = handler.getBroadcaster (type);
        broadcaster->firstInt = note;
        broadcaster->floatValue = velocity;
        broadcaster->sendSynchronousChangeMessage();
    };

    send (17, 60, 0.5f);
    send (17, 64, 0.5f);
    EXPECT_TRUE (keyboard.isNoteOn (1, 60));
    EXPECT_TRUE (keyboard.isNoteOn (1, 64));

    send (18, 60, 0.0f);
    EXPECT_FALSE (keyboard.isNoteOn (1, 60));
    EXPECT_TRUE (keyboard.isNoteOn (1, 64));

    // With type 19 the note argument does not matter: key 64 must be off on every channel of the
    // 0xffff mask.
    send (19, 0, 0.0f);
    EXPECT_FALSE (keyboard.isNoteOnForChannels (0xffff, 64));
}

namespace
{
// Records the payload of every message it hears, in order.
struct PayloadRecorder : juce::ChangeListener
{
    // Registers in the constructor and removes itself in the destructor, so no callback reaches a
    // destroyed recorder. The callback reads the payload at delivery time, so each delivered
    // message must carry its own copy of it.
    explicit PayloadRecorder (ParameterChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~PayloadRecorder() override { broadcaster.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        heard.push_back (broadcaster.firstInt);
        texts.add (broadcaster.messages.joinIntoString ("|"));
    }

    ParameterChangeBroadcaster& broadcaster;
    std::vector<int> heard;
    juce::StringArray texts;
};
}  // namespace

// Change messages coalesce in JUCE: without a queue the first of two reports sent before the message
// thread runs would be lost.
TEST (Broadcasters, twoReportsSentBackToBackReachTheListenerInOrderWithTheirOwnPayloads)
{
    ActionBroadcasterHandler handler;
    auto& report = *handler.addBroadcaster (Broadcast::errorReport);
    PayloadRecorder recorder (report);

    report.firstInt = 1;
    report.messages = { "first bin damaged" };
    report.sendChangeMessage();
    report.firstInt = 0;
    report.messages = { "second", "patch failed" };
    report.sendChangeMessage();
    // Both sends are queued, and nothing is heard until the dispatch loop runs.
    EXPECT_TRUE (recorder.heard.empty()) << "delivery is asynchronous";

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (recorder.heard, (std::vector<int> { 1, 0 }));
    EXPECT_EQ (recorder.texts, juce::StringArray ({ "first bin damaged", "second|patch failed" }));

    // A broadcaster that goes away with messages queued delivers nothing later.
    {
        // The broadcaster is destroyed with a message pending. The following dispatch must deliver
        // nothing more, and the recorder's count stays at 2.
        ParameterChangeBroadcaster doomed (Broadcast::selectPatch);
        doomed.sendChangeMessage();
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (recorder.heard.size(), 2u);
}

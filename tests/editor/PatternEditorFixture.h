#pragma once

// A loaded pattern tree with its player and broadcasters, for driving the pattern editors without a
// display: buttons are clicked through the editor's listener (only when enabled, as a user could),
// and the broadcasts the editor sent are collected in order.

#include "patterns/PatternPlayData.h"
#include "processor/ActionBroadcasterHandler.h"
#include "processor/DataContainer.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>
#include <vector>

namespace quorvane::test
{
// A factory genre and a user genre. The user genre's first part (one bar) holds a step variant of 16
// steps with two tracks (ids 0 and 1; kicks on the quarters, hats between them), a step variant of 4
// steps whose track holds two bars (more than the variant plays) and a MIDI variant; its second part
// (two bars) a step variant of 4 steps per bar.
inline const char* const editorPatternFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<Patterns key="45" stopKey="44" muteKey="46" version="1.0">
  <Genre name="Factory" key="30" fromMan="1">
    <Style name="Rock" key="31">
      <Part name="Intro" bars="1" key="32">
        <Variant name="A" prob="1.00" beats="4"><Track id="0" beats="0361270050----------0381270050----------"/></Variant>
      </Part>
    </Style>
  </Genre>
  <Genre name="Mine" key="-1" fromMan="0">
    <Style name="S1" key="40">
      <Part name="P1" bars="1" key="41">
        <Variant name="Groove" prob="0.50" beats="16"><Track id="0" beats="0361000100------------------------------0361000100------------------------------0361000100------------------------------0361000100------------------------------"/><Track id="1" beats="--------------------0420640050------------------------------0420640050------------------------------0420640050------------------------------0420640050----------"/></Variant>
        <Variant name="Long" prob="0.25" beats="4"><Track id="0" beats="0361000100------------------------------0381000100------------------------------"/></Variant>
        <Variant midi="true" name="Free" prob="0.25" sigNum="4" sigDenum="4"><Events>0.000,36,1.000,0.250</Events></Variant>
      </Part>
      <Part name="P2" bars="2" key="42">
        <Variant name="TwoBars" prob="1.00" beats="4"><Track id="0" beats="0361000100------------------------------0381000100------------------------------"/></Variant>
      </Part>
    </Style>
  </Genre>
</Patterns>
)";

struct PatternEditorFixture : public ::testing::Test, private juce::ChangeListener
{
    static constexpr int factoryGenre = 0;
    static constexpr int userGenre = 1;

    PatternEditorFixture()
    {
        for (int i = 0; i < 36; ++i)
            broadcasters.addBroadcaster (i)->addChangeListener (this);
        data.patterns = std::make_unique<PatternsDefinition>();
        ErrorInfo errors;
        data.patterns->readText (editorPatternFile, errors);
        EXPECT_FALSE (errors.error) << errors.messages.joinIntoString ("\n").toStdString();
        data.patterns->resetModified();
        data.patternPlayData = std::make_unique<PatternPlayData> (data.patterns.get(), nullptr, &broadcasters);
    }

    ~PatternEditorFixture() override
    {
        for (int i = 0; i < 36; ++i)
            broadcasters.getBroadcaster (i)->removeChangeListener (this);
    }

    PatternPlayData& player() { return *data.patternPlayData; }
    PatternGenreDefinition& genre (int g) { return data.patterns->genres[(size_t) g]; }
    PatternPartDefinition& part (int g, int p = 0) { return genre (g).styles[0].parts[(size_t) p]; }
    PatternVariantDefinition& variant (int g, int v, int p = 0) { return part (g, p).variants[(size_t) v]; }

    // Delivers the queued broadcasts and returns their types in the order they were sent: the
    // message loop runs them as posted, like the plug-in's message thread.
    std::vector<int> takeBroadcasts()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        for (int i = 0; i < 36; ++i)
            broadcasters.getBroadcaster (i)->deliverPending();
        return std::exchange (received, {});
    }

    template <typename T = juce::Component>
    static T& control (juce::Component& parent, const juce::String& id)
    {
        for (auto* child : parent.getChildren())
            if (child->getComponentID() == id)
                if (auto* typed = dynamic_cast<T*> (child))
                    return *typed;
        throw std::runtime_error ("no control " + id.toStdString());
    }

    // Clicks like a user: a disabled button cannot be clicked.
    template <typename Editor>
    static void click (Editor& editor, const juce::String& id)
    {
        auto& button = control<juce::Button> (editor, id);
        ASSERT_TRUE (button.isEnabled()) << id.toStdString();
        editor.buttonClicked (&button);
    }

    ActionBroadcasterHandler broadcasters;
    DataContainer data;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override
    {
        if (auto* message = broadcasters.find (source))
            received.push_back (message->messageType);
    }

    std::vector<int> received;
};
}  // namespace quorvane::test

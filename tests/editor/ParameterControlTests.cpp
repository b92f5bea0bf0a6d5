/*
 * Checks the editor's parameter-bound controls against the parameters of a ControlPage. Each
 * control is built with the page's timer and one parameter, and a HostView on that parameter
 * records the gesture begins, ends and normalised values a host would see. Writes flow from
 * control to parameter. Reads flow from parameter to control only when page.timer.tick() polls.
 * runPendingMessages() drains queued notifications, so asynchronous listeners have run before the
 * expectations. Together the tests pin that polling never writes back, that a drag stays one
 * gesture, and that ticks repaint only controls whose parameter moved.
 */
#include "EditorTestSupport.h"

#include "editor/DBParameterSlider.h"
#include "editor/ParameterChoiceComboBox.h"
#include "editor/ParameterFloatSlider.h"
#include "editor/ParameterIntComboBox.h"
#include "editor/ParameterIntSlider.h"
#include "editor/ParameterKeyRangeMidiKeyboardComponent.h"
#include "editor/ParameterToggleButton.h"
#include "editor/PrcParameterSlider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using quorvane::test::ControlPage;
using quorvane::test::HostView;
using quorvane::test::RepaintCounter;
using quorvane::test::runPendingMessages;
using quorvane::test::valueEvent;
using Events = std::vector<std::string>;

// A drag is one gesture with one notification per value; a value the slider already had sends nothing.
TEST (ParameterSliderWrites, DragIsOneGestureWithOneNotificationPerChange)
{
    ControlPage page;
    ParameterFloatSlider slider (page.timer, *page.parameters.attackT, " s", juce::Slider::Rotary, 1.0f);
    HostView host (*page.parameters.attackT);
    {
        // ScopedDragNotification calls startedDragging now and stoppedDragging when the block
        // closes, so every write inside the braces belongs to one gesture.
        juce::Slider::ScopedDragNotification drag (slider);
        slider.setValue (5.0, juce::sendNotificationSync);
        // This repeats the value the slider already holds, so the slider sends no change and no
        // second value event may appear.
        slider.setValue (5.0, juce::sendNotificationSync);
        slider.setValue (10.0, juce::sendNotificationSync);
    }
    // The host sees normalised values: 5 s arrives as 0.25 and 10 s as 0.5, so the parameter maps
    // its 0..20 range linearly here.
    EXPECT_EQ (host.events, (Events { "begin", valueEvent (0.25f), valueEvent (0.5f), "end" }));
    // The parameter itself must hold the plain 10 s, not the normalised 0.5.
    EXPECT_FLOAT_EQ (plainValue (*page.parameters.attackT), 10.0f);
}

// A change outside a drag (the keyboard, a program) is still bracketed by a gesture.
TEST (ParameterSliderWrites, ChangeOutsideADragIsItsOwnGesture)
{
    ControlPage page;
    DBParameterSlider slider (page.timer, *page.parameters.gain);
    HostView host (*page.parameters.gain);
    // There is no drag scope here, so the slider must open and close a gesture around this single
    // write; 0.5 on the gain slider's 0..1 range is sent unchanged.
    slider.setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (host.events, (Events { "begin", valueEvent (0.5f), "end" }));
}

// An int slider moves continuously but writes whole numbers, once per whole number reached.
TEST (ParameterSliderWrites, IntSliderWritesWholeNumbersOnly)
{
    ControlPage page;
    ParameterIntSlider slider (page.timer, *page.parameters.tuneSt, " st");
    HostView host (*page.parameters.tuneSt);
    {
        juce::Slider::ScopedDragNotification drag (slider);
        // The five fractional positions cross only two whole numbers, so exactly two values must
        // reach the host; a position that rounds to a number already written sends nothing.
        for (double v : { 0.2, 0.7, 1.1, 1.9, 2.0 })
            slider.setValue (v, juce::sendNotificationSync);
    }
    const auto& range = page.parameters.tuneSt->getNormalisableRange();
    // The expected values go through the parameter's own range, so the check holds for however its
    // -24..24 plain range is normalised.
    EXPECT_EQ (host.events, (Events { "begin", valueEvent (range.convertTo0to1 (1.0f)), valueEvent (range.convertTo0to1 (2.0f)), "end" }));
}

TEST (ParameterToggleButtonWrites, HoverWritesNothingAClickWritesOnce)
{
    ControlPage page;
    ParameterToggleButton button (page.timer, *page.parameters.monoMode);
    HostView host (*page.parameters.monoMode);

    // Hover and press change only the button's look; no gesture may start until the toggle state
    // itself changes.
    button.setState (juce::Button::buttonOver);
    button.setState (juce::Button::buttonDown);
    EXPECT_TRUE (host.events.empty());

    // The toggle change writes 1.0 inside its own begin/end pair; returning to the normal state
    // must add nothing.
    button.setToggleState (true, juce::sendNotificationSync);
    button.setState (juce::Button::buttonNormal);
    EXPECT_EQ (host.events, (Events { "begin", valueEvent (1.0f), "end" }));
    EXPECT_TRUE (isOn (*page.parameters.monoMode));
}

// Selecting the third of three choices sets index 2; the next tick keeps the third item.
TEST (ParameterComboBoxWrites, ChoiceAndIntSelectionsSetTheirValues)
{
    ControlPage page;
    ParameterChoiceComboBox choice (page.timer, *page.parameters.pressureMode);
    ParameterIntComboBox variation (page.timer, *page.parameters.soundGroupVariation[0]);
    juce::StringArray texts;
    for (int i = 0; i <= 16; ++i)
        texts.add (i == 3 ? juce::String() : "Variation " + juce::String (i));
    // setSelectionTexts keeps one item per text, including the empty one at index 3. Item ids
    // 1..17 therefore still line up with values 0..16.
    variation.setSelectionTexts (texts);
    EXPECT_EQ (variation.getNumItems(), 17) << "empty texts keep their place";
    HostView choiceHost (*page.parameters.pressureMode);
    HostView variationHost (*page.parameters.soundGroupVariation[0]);

    // Combo box ids are 1-based: id 3 is the third of three choices (index 2, normalised 1.0), and
    // id 10 is value 9.
    choice.setSelectedId (3, juce::sendNotificationAsync);
    variation.setSelectedId (10, juce::sendNotificationAsync);
    // The first drain runs the asynchronous selection listeners. The tick then polls the
    // parameters back into the boxes, and the second drain catches anything that poll queued, so a
    // write-back would show up in the host events.
    runPendingMessages();
    page.timer.tick();
    runPendingMessages();

    EXPECT_EQ (page.parameters.pressureMode->getIndex(), 2);
    EXPECT_EQ (choice.getSelectedId(), 3);
    EXPECT_EQ (choiceHost.events, (Events { "begin", valueEvent (1.0f), "end" }));
    EXPECT_EQ (page.parameters.soundGroupVariation[0]->get(), 9);
    EXPECT_EQ (variation.getSelectedId(), 10);
    // Three events means begin, one value, end.
    EXPECT_EQ (variationHost.events.size(), 3u);
}

// Polling selects without writing; when the parameter moves again before the combo box's own listener
// runs, that listener must not write the older selection back.
TEST (ParameterComboBoxWrites, PolledSelectionIsNeverWrittenBack)
{
    ControlPage page;
    ParameterChoiceComboBox choice (page.timer, *page.parameters.legatoMode);
    HostView host (*page.parameters.legatoMode);

    // The base-class setValue takes a normalised value directly, as a host would, without a
    // gesture of the control's own.
    auto& legato = static_cast<juce::AudioProcessorParameter&> (*page.parameters.legatoMode);
    legato.setValue (page.parameters.legatoMode->convertTo0to1 (1.0f));
    // The tick selects id 2 for value 1. That selection was made by polling, and the box's
    // listener message for it has not run yet.
    page.timer.tick();
    EXPECT_EQ (choice.getSelectedId(), 2);
    // The parameter moves to 2 before that queued listener runs. If the listener wrote its stale
    // selection, the index would drop back to 1 and the host would see events.
    legato.setValue (page.parameters.legatoMode->convertTo0to1 (2.0f));
    runPendingMessages();

    EXPECT_EQ (page.parameters.legatoMode->getIndex(), 2);
    EXPECT_TRUE (host.events.empty());
    // Only the next tick brings the box up to id 3.
    page.timer.tick();
    EXPECT_EQ (choice.getSelectedId(), 3);
}

// Automation written by the host on its own thread shows at the next tick, except while the user holds
// the slider: then it waits for the release.
TEST (ParameterSliderPolling, FollowsAutomationFromAnotherThreadUnlessHeld)
{
    ControlPage page;
    auto& gain = *page.parameters.gain;
    DBParameterSlider slider (page.timer, gain);
    HostView host (gain);

    std::atomic<bool> done { false };
    // The thread writes 1001 values from 0 to 0.8 while this thread keeps polling, so ticks read a
    // value that is being written from another thread.
    std::thread automation ([&gain, &done] {
        for (int i = 0; i <= 1000; ++i)
            static_cast<juce::AudioProcessorParameter&> (gain).setValue ((float) i / 1000.0f * 0.8f);
        done = true;
    });
    while (! done)
        page.timer.tick();
    automation.join();
    // After join, one more tick picks up the final 0.8, which the last tick in the loop may have
    // missed.
    page.timer.tick();
    EXPECT_FLOAT_EQ ((float) slider.getValue(), 0.8f);

    {
        juce::Slider::ScopedDragNotification drag (slider);
        // While the drag is held, the tick must leave the slider at 0.8 even though the parameter
        // now holds 0.1.
        static_cast<juce::AudioProcessorParameter&> (gain).setValue (0.1f);
        page.timer.tick();
        EXPECT_FLOAT_EQ ((float) slider.getValue(), 0.8f) << "held by the user";
    }
    // Once the drag scope has closed, the next tick applies the waiting 0.1.
    page.timer.tick();
    EXPECT_FLOAT_EQ ((float) slider.getValue(), 0.1f);
    // The only events are the drag scope's own begin and end; none of the automation values are
    // echoed.
    EXPECT_EQ (host.events, (Events { "begin", "end" })) << "polling writes nothing back";
}

// A tick over unchanged parameters repaints nothing; a changed parameter repaints its control only.
TEST (ParameterControlsPolling, RepaintOnlyWhenTheValueChanged)
{
    ControlPage page;
    auto& p = page.parameters;
    DBParameterSlider gain (page.timer, *p.gain);
    PrcParameterSlider pan (page.timer, *p.pan, true, juce::Slider::Rotary);
    ParameterFloatSlider attack (page.timer, *p.attackT, " s", juce::Slider::Rotary, 1.0f);
    ParameterIntSlider tune (page.timer, *p.tuneSt, " st");
    ParameterToggleButton mono (page.timer, *p.monoMode);
    ParameterChoiceComboBox legato (page.timer, *p.legatoMode);
    ParameterIntComboBox variation (page.timer, *p.soundGroupVariation[0]);
    variation.setSelectionTexts ({ "a", "b", "c" });
    juce::MidiKeyboardState state;
    ParameterKeyRangeMidiKeyboardComponent keyboard (state, juce::KeyboardComponentBase::horizontalKeyboard, page.timer,
                                                     *p.plRangeShift, *p.ksRangeShift);

    // Pairs each control with the parameter it follows and the plain value that parameter is moved
    // to. The keyboard is watched through its first range parameter only.
    struct Watched
    {
        juce::Component& control;
        juce::RangedAudioParameter& parameter;
        float newPlain;
    };
    Watched watched[] = { { gain, *p.gain, 2.0f }, { pan, *p.pan, 0.5f }, { attack, *p.attackT, 3.0f }, { tune, *p.tuneSt, 5.0f }, { mono, *p.monoMode, 1.0f }, { legato, *p.legatoMode, 1.0f }, { variation, *p.soundGroupVariation[0], 2.0f }, { keyboard, *p.plRangeShift, 3.0f } };
    std::vector<RepaintCounter*> counters;
    for (auto& w : watched)
    {
        // A non-empty size gives each control an area, so a repaint it asks for has something to
        // cover.
        w.control.setSize (100, 60);
        // Counters are pushed in the same order as watched, so index i refers to the same control
        // in both arrays.
        counters.push_back (&RepaintCounter::attachTo (w.control));
    }

    // Five ticks over unchanged parameters, plus a drain, must leave every counter at zero.
    for (int tick = 0; tick < 5; ++tick)
        page.timer.tick();
    runPendingMessages();
    for (size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ (counters[i]->count, 0) << watched[i].control.getName();

    for (size_t i = 0; i < counters.size(); ++i)
    {
        auto& w = watched[i];
        // The parameters change one at a time in list order, each by its normalised form of
        // newPlain.
        w.parameter.setValue (w.parameter.convertTo0to1 (w.newPlain));
        page.timer.tick();
        EXPECT_GT (counters[i]->count, 0) << w.control.getName();
        const int afterChange = counters[i]->count;
        // Another tick, a drain and a tick after the change must add no repaint: a control
        // repaints once per change, not once per tick.
        page.timer.tick();
        runPendingMessages();
        page.timer.tick();
        EXPECT_EQ (counters[i]->count, afterChange) << w.control.getName() << " repaints without a change";
        // Controls later in the list have not changed yet, so they must still be at zero. Earlier
        // ones have already changed and are skipped.
        for (size_t other = i + 1; other < counters.size(); ++other)
            EXPECT_EQ (counters[other]->count, 0) << watched[other].control.getName();
    }
}

// The kinds and working ranges of the control families.
TEST (ParameterSliders, WorkingRanges)
{
    ControlPage page;
    auto& p = page.parameters;
    DBParameterSlider gain (page.timer, *p.gain);
    PrcParameterSlider pan (page.timer, *p.pan, true, juce::Slider::LinearHorizontal);
    ParameterFloatSlider attack (page.timer, *p.attackT, " s", juce::Slider::Rotary, 0.5f);
    ParameterIntSlider tune (page.timer, *p.tuneSt, " st");

    // The gain slider works in normalised 0..1 with a 0.25 skew, rather than in dB.
    EXPECT_EQ (gain.getRange(), juce::Range<double> (0.0, 1.0));
    EXPECT_DOUBLE_EQ (gain.getSkewFactor(), 0.25);
    EXPECT_EQ (gain.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (pan.getRange(), juce::Range<double> (0.0, 1.0));
    // Only the pan slider carries the "Centered" property, which was asked for by its true
    // argument.
    EXPECT_TRUE (pan.getProperties().contains ("Centered"));
    EXPECT_FALSE (gain.getProperties().contains ("Centered"));
    EXPECT_EQ (attack.getRange(), juce::Range<double> (0.0, 20.0));
    // The attack slider's skew is the 0.5 passed to its constructor.
    EXPECT_DOUBLE_EQ (attack.getSkewFactor(), 0.5);
    EXPECT_EQ (tune.getRange(), juce::Range<double> (-24.0, 24.0));
    // An interval of 0 lets the int slider move continuously; whole numbers are enforced only when
    // it writes.
    EXPECT_DOUBLE_EQ (tune.getInterval(), 0.0);
    EXPECT_EQ (gain.getName(), "Gain");
    // Double-click returns the slider to the parameter's current plain value.
    EXPECT_DOUBLE_EQ (attack.getDoubleClickReturnValue(), plainValue (*p.attackT));

    gain.enableTextBox (true);
    EXPECT_EQ (gain.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (gain.isTextBoxEditable());
    // A synthetic mouse enter on the gain slider, after its text box is shown, must not raise a
    // value bubble.
    gain.mouseEnter (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                       &gain, &gain, juce::Time(), {}, juce::Time(), 0, false));
    EXPECT_FALSE (gain.isShowingValueBubble()) << "no bubble beside a text box";
}
}  // namespace

// The piano roll driven without a display: mouse gestures are synthetic juce::MouseEvents given to the
// note view as the viewport would deliver them, keys are KeyPresses, and what is drawn is painted
// into an image.

#include "EditorTestSupport.h"
#include "PatternEditorFixture.h"
#include "support/PixelChecks.h"

#include "editor/patterns/PatternControlComponent.h"
#include "editor/patterns/PatternGridEditor.h"
#include "editor/patterns/PatternMidiComponent.h"
#include "editor/patterns/PatternMidiEditor.h"
#include "editor/patterns/PatternMidiViewport.h"
#include "processor/ActionBroadcasterHandler.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Mode = PatternMidiComponent::DragMode;

// What the view broadcast, in order: (index, first integer).
struct BroadcastLog : public juce::ChangeListener
{
    // Subscribes to the five broadcasters the note view is checked on. getBroadcaster is called
    // for each index, so the handler must already hold them; the PianoRoll fixture adds indices 0
    // to 35 before any log is made.
    explicit BroadcastLog (ActionBroadcasterHandler& handler) : broadcasters (handler)
    {
        for (int index : { 10, 11, 17, 18, 19 })
            broadcasters.getBroadcaster (index)->addChangeListener (this);
    }
    // Unsubscribes from the same five indices, so a broadcast sent after the log's test has ended
    // cannot reach a destroyed listener.
    ~BroadcastLog() override
    {
        for (int index : { 10, 11, 17, 18, 19 })
            broadcasters.getBroadcaster (index)->removeChangeListener (this);
    }
    // Maps the calling broadcaster back to its message and keeps the message's type with its first
    // integer. The result of find is used directly, which relies on only the five subscribed
    // broadcasters ever calling back.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override
    {
        auto* message = broadcasters.find (source);
        received.push_back ({ message->messageType, message->firstInt });
    }
    // The first integers sent on one index, after delivering what is pending.
    std::vector<int> sentOn (int index)
    {
        // Pending messages are run first, so that callbacks still queued on the message loop are
        // in received before it is read.
        quorvane::test::runPendingMessages();
        std::vector<int> values;
        // Keeps arrival order, so a test can check both the values and their sequence on one
        // index, e.g. { 60, 60 } for two presses on note 60.
        for (auto& r : received)
            if (r.first == index)
                values.push_back (r.second);
        return values;
    }

    // Held by reference, so the handler must outlive the log; in the tests the handler is a
    // fixture member and the log a local.
    ActionBroadcasterHandler& broadcasters;
    // The first value is the message type, which sentOn compares with the broadcaster index it was
    // asked for.
    std::vector<std::pair<int, int>> received;
};

// Defaults to one bar of 16 beats. With the default four quarters per bar this gives a step of 4 /
// 16 = 0.25 quarter. With 4 beats the step is a whole quarter, and with 3 beats in 3/4 it is 1.0.
PatternVariantDefinition midiVariant (std::vector<PatternNoteEvent> events, int bars = 1, int beats = 16)
{
    PatternVariantDefinition variant;
    variant.midi = true;
    variant.bars = bars;
    variant.beats = beats;
    variant.events = std::move (events);
    return variant;
}

// A point on an event's rectangle, a fraction of its width from its start, in the middle of its row.
juce::Point<float> pointOn (PatternMidiComponent& view, const PatternNoteEvent& event, float alongWidth = 0.3f)
{
    // x is the event's start plus alongWidth of its length, scaled to pixels. For a note at 1.0 of
    // length 1.0 at 180 pixels per quarter, 0.3 gives 234 and 0.9 gives 342; the latter falls in
    // the note's last quarter, which the view treats as the resize handle.
    return { (float) ((event.ppq + event.length * alongWidth) * view.getPixelsPerQuarter()),
             view.rowTop (event.note) + (float) view.getRowHeight() / 2.0f };
}

juce::MouseEvent mouseAt (PatternMidiComponent& view, juce::Point<float> at, juce::ModifierKeys mods = {})
{
    // The left-button flag is added to whatever modifiers are passed, so every synthetic event
    // counts as a left-button event. Each event reports its own position as the mouse-down
    // position, with a click count of one, and both event and originating component are the view.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             mods.withFlags (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &view,
                             &view, now, at, now, 1, false);
}

// Press at one point, drag through the others in order, release at the last.
void gesture (PatternMidiComponent& view, std::vector<juce::Point<float>> path, juce::ModifierKeys mods = {})
{
    // A one-point path presses and releases at the same point with no drag between, which is how
    // the tests make plain, Ctrl and Ctrl+Shift clicks.
    view.mouseDown (mouseAt (view, path.front(), mods));
    for (size_t i = 1; i < path.size(); ++i)
        view.mouseDrag (mouseAt (view, path[i], mods));
    view.mouseUp (mouseAt (view, path.back(), mods));
}

// A viewport of the editor's size on a variant, editable, with the gesture hooks counted.
struct PianoRoll : public ::testing::Test
{
    // The 36 broadcasters exist before any BroadcastLog subscribes. The 158-pixel viewport height
    // matches the expected 9.875-pixel row height, which is 158 / 16, and 128 such rows make the
    // 1264-pixel roll.
    PianoRoll()
    {
        for (int i = 0; i < 36; ++i)
            broadcasters.addBroadcaster (i);
        viewport.setBounds (0, 0, 720, 158);
        // The hooks count gesture starts and record each ending gesture's name, so a test can
        // check that an edit opened exactly one gesture, and which one.
        view().onGestureStart = [this] { ++gesturesStarted; };
        view().onGestureEnd = [this] (const juce::String& name) { gestureNames.add (name); };
        // Gives the view an empty one-bar variant before any test body runs.
        show (midiVariant ({}));
    }

    // The view is given the address of the fixture's member, so its edits land in variant, which
    // the tests then read directly. Replacing the contents keeps that address valid across
    // repeated calls to show.
    void show (PatternVariantDefinition v)
    {
        variant = std::move (v);
        view().setVariant (&variant);
        // Called after every setVariant, so each shown variant starts editable; tests that need a
        // read-only view switch it off afterwards.
        view().setEditable (true);
    }

    PatternMidiComponent& view() { return viewport.getNoteView(); }

    juce::Point<float> pointOn (const PatternNoteEvent& event, float alongWidth = 0.3f) { return ::pointOn (view(), event, alongWidth); }
    juce::MouseEvent mouse (juce::Point<float> at, juce::ModifierKeys mods = {}) { return mouseAt (view(), at, mods); }
    void gesture (std::vector<juce::Point<float>> path, juce::ModifierKeys mods = {}) { ::gesture (view(), path, mods); }

    // Declared before viewport because the viewport is given its address when it is built, and
    // members are built in declaration order.
    ActionBroadcasterHandler broadcasters;
    PatternMidiViewport viewport { &broadcasters };
    PatternVariantDefinition variant;
    int gesturesStarted = 0;
    juce::StringArray gestureNames;
};

// Ctrl creates a note, Shift drags velocity, Alt drags a copy, and Ctrl+Shift deletes.
const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);
const juce::ModifierKeys ctrlShift (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
}  // namespace

TEST_F (PianoRoll, geometryFollowsTheViewTheMetreAndTheZoom)
{
    // One bar of 4/4 across 720 pixels gives 720 / 4 = 180 pixels per quarter.
    EXPECT_DOUBLE_EQ (view().getRowHeight(), 9.875);
    EXPECT_DOUBLE_EQ (view().getPixelsPerQuarter(), 180.0);  // 720 pixels for one bar of 4/4
    EXPECT_EQ (view().getHeight(), 1264);
    EXPECT_EQ (view().getWidth(), 720);
    EXPECT_DOUBLE_EQ (view().getStepSize(), 0.25);

    // A note past the bars widens the roll to its end; a 3/4 variant of two bars is six quarters.
    auto longer = midiVariant ({ { 3.5, 60, 1.0f, 2.0 } }, 2, 3);
    // Two bars of 3/4 make six quarters, so 720 / 6 = 120 pixels per quarter. The note ends at 3.5
    // + 2.0 = 5.5, within the six quarters, so the width stays 720.
    longer.sigNum = 3;
    show (longer);
    EXPECT_DOUBLE_EQ (view().getVariantLength(), 6.0);
    EXPECT_DOUBLE_EQ (view().getPixelsPerQuarter(), 120.0);
    EXPECT_DOUBLE_EQ (view().getStepSize(), 1.0);
    EXPECT_EQ (view().getWidth(), 720);
    // In one bar of 4/4 the same note ends 1.5 quarters past the bar, and the roll widens to 5.5 ×
    // 180 = 990 pixels at an unchanged 180 pixels per quarter.
    show (midiVariant ({ { 3.5, 60, 1.0f, 2.0 } }));
    EXPECT_EQ (view().getWidth(), (int) (5.5 * 180));

    // Two zoom-ins quadruple the pixels per quarter; each doubles the scroll position, and out
    // halves it again.
    show (midiVariant ({}, 2));
    // Two bars give 90 pixels per quarter before zooming. The scroll position is set between the
    // two zoom-ins, so only the second zoom doubles x from 100 to 200.
    viewport.zoomHorizontally (true);
    viewport.setViewPosition (100, 300);
    viewport.zoomHorizontally (true);
    EXPECT_DOUBLE_EQ (view().getPixelsPerQuarter(), 4 * 90.0);
    EXPECT_EQ (viewport.getViewPositionX(), 200);
    viewport.zoomVertically (true);
    EXPECT_DOUBLE_EQ (view().getRowHeight(), 2 * 9.875);
    EXPECT_EQ (viewport.getViewPositionY(), 600);
    // Zooming out on each axis halves pixels and scroll position again, returning to (100, 300).
    viewport.zoomVertically (false);
    viewport.zoomHorizontally (false);
    EXPECT_DOUBLE_EQ (view().getPixelsPerQuarter(), 2 * 90.0);
    EXPECT_EQ (viewport.getViewPosition(), juce::Point<int> (100, 300));
}

TEST_F (PianoRoll, zoomingFarOutOrInKeepsAUsableRoll)
{
    // Forty zoom-outs on each axis must leave a positive scale, rows at least a pixel high, and
    // note 127 still at the top row.
    for (int i = 0; i < 40; ++i)
    {
        viewport.zoomHorizontally (false);
        viewport.zoomVertically (false);
    }
    EXPECT_GT (view().getPixelsPerQuarter(), 0.0);
    EXPECT_GE (view().getRowHeight(), 1.0);
    EXPECT_EQ (view().noteAt (0.0f), 127);
    // Eighty zoom-ins from that floor must still keep growing the roll well past the viewport
    // size, so zooming in is not capped near the starting scale.
    for (int i = 0; i < 80; ++i)
    {
        viewport.zoomHorizontally (true);
        viewport.zoomVertically (true);
    }
    EXPECT_GT (view().getWidth(), 720 * 1000);
    EXPECT_GT (view().getHeight(), 158 * 200);
}

TEST_F (PianoRoll, anEmptyViewIsCentredOnNote64AndAFullOneOnItsAverageNote)
{
    struct Case
    {
        std::vector<PatternNoteEvent> events;
        int expectedCentre;
    };
    // An empty variant centres on 64; notes 30 and 40 centre on their average, 35.
    const Case cases[] = { { {}, 64 }, { { { 0.0, 30, 1.0f, 1.0 }, { 1.0, 40, 1.0f, 1.0 } }, 35 } };
    for (auto& c : cases)
    {
        show (midiVariant (c.events));
        viewport.centreOnNotes();
        // The centre is the scroll position plus half of the 158-pixel viewport height.
        const float centre = (float) viewport.getViewPositionY() + 158 / 2.0f;
        EXPECT_EQ (view().noteAt (centre), c.expectedCentre);
    }
}

TEST_F (PianoRoll, ctrlClickCreatesANoteWhereTheMouseIs)
{
    BroadcastLog log (broadcasters);
    show (midiVariant ({ { 2.0, 60, 0.5f, 1.0 } }));
    // x is 1.5 quarters at 180 pixels each, and y = 1 lies in the top row, note 127.
    view().mouseDown (mouse ({ 1.5f * 180, 1.0f }, ctrl));
    view().mouseUp (mouse ({ 1.5f * 180, 1.0f }, ctrl));

    ASSERT_EQ (variant.events.size(), 2u);
    // Events are kept sorted by start, so the note made at 1.5 comes before the existing one at
    // 2.0. The selection is compared by address, so it points into variant.events itself.
    const auto& created = variant.events[0];  // sorted before the later note
    EXPECT_DOUBLE_EQ (created.ppq, 1.5);
    EXPECT_EQ (created.note, 127);
    EXPECT_FLOAT_EQ (created.velocity, 0.75f);
    EXPECT_DOUBLE_EQ (created.length, 1.0);
    EXPECT_EQ (view().getSelectedEvent(), &created);
    EXPECT_EQ (log.sentOn (17), std::vector<int> { 127 });
    EXPECT_EQ (log.sentOn (18), std::vector<int> { 127 });
    EXPECT_EQ (gestureNames, juce::StringArray { "Create note" });

    // A plain click on empty space, and Ctrl-click while not editing, create nothing.
    view().mouseDown (mouse ({ 10.0f, 600.0f }));
    view().setEditable (false);
    // Ctrl is held here, but the view is read-only, so the count stays at two.
    view().mouseDown (mouse ({ 10.0f, 600.0f }, ctrl));
    EXPECT_EQ (variant.events.size(), 2u);
}

TEST_F (PianoRoll, dragsMoveResizeAndChangeVelocityWithinTheirLimits)
{
    // Each case starts again from this note at 1.0 on row 60 with velocity 0.5 and length 1.0, at
    // 180 pixels per quarter and 9.875 pixels per row.
    const PatternNoteEvent note { 1.0, 60, 0.5f, 1.0 };
    struct Case
    {
        const char* what;
        float alongWidth;
        juce::ModifierKeys mods;
        juce::Point<float> by;
        PatternNoteEvent expected;
        const char* gesture;
    };
    const float quarter = 180.0f;
    const float row = 9.875f;
    // Moving 90 pixels right adds half a quarter; moving two rows down lowers the note by two,
    // since higher notes lie higher up. Moves clamp at start 0 and at notes 0 and 127. Rightwards
    // the start stops one pixel, 1 / 180 quarter, short of the bar's end, with the length
    // unchanged. A 45-pixel resize adds 0.25 quarter, and shrinking stops at a 64th.
    // Shift-dragging 31.75 pixels up raises velocity by 0.25, which is 1 / 127 per pixel, and it
    // clamps at 0.
    const Case cases[] = {
        { "move right and down", 0.3f, {}, { quarter / 2, 2 * row }, { 1.5, 58, 0.5f, 1.0 }, "Move note" },
        { "move left past the start", 0.3f, {}, { -5 * quarter, 0 }, { 0.0, 60, 0.5f, 1.0 }, "Move note" },
        { "move up past 127", 0.3f, {}, { 0, -100 * row }, { 1.0, 127, 0.5f, 1.0 }, "Move note" },
        { "move down past 0", 0.3f, {}, { 0, 100 * row }, { 1.0, 0, 0.5f, 1.0 }, "Move note" },
        { "move right past the end", 0.3f, {}, { 10 * quarter, 0 }, { 4.0 - 1.0 / 180, 60, 0.5f, 1.0 }, "Move note" },
        { "resize longer", 0.9f, {}, { quarter / 4, 0 }, { 1.0, 60, 0.5f, 1.25 }, "Resize note" },
        { "resize below a 64th", 0.9f, {}, { -2 * quarter, 0 }, { 1.0, 60, 0.5f, 1.0 / 64 }, "Resize note" },
        { "velocity up", 0.3f, shift, { 0, -127 * 0.25f }, { 1.0, 60, 0.75f, 1.0 }, "Change velocity" },
        { "velocity past 0", 0.3f, shift, { 0, 200 }, { 1.0, 60, 0.0f, 1.0 }, "Change velocity" },
    };
    for (auto& c : cases)
    {
        show (midiVariant ({ note }));
        gestureNames.clear();
        const auto from = pointOn (note, c.alongWidth);
        // In small steps, as a mouse moves, and back into the view at the end.
        std::vector<juce::Point<float>> path { from };
        // Ten equal steps reach the full offset, so the clamps must also hold for every
        // intermediate drag.
        for (int i = 1; i <= 10; ++i)
            path.push_back (from + c.by * (i / 10.0f));
        // Reset before each case because a drag beyond the visible area scrolls the viewport, as
        // the scrolling test shows.
        viewport.setViewPosition (0, 0);
        gesture (path, c.mods);
        ASSERT_EQ (variant.events.size(), 1u) << c.what;
        const auto& e = variant.events[0];
        EXPECT_NEAR (e.ppq, c.expected.ppq, 1e-9) << c.what;
        EXPECT_EQ (e.note, c.expected.note) << c.what;
        EXPECT_NEAR (e.velocity, c.expected.velocity, 1e-5) << c.what;
        EXPECT_NEAR (e.length, c.expected.length, 1e-9) << c.what;
        EXPECT_EQ (gestureNames, juce::StringArray { c.gesture }) << c.what;
    }
}

TEST_F (PianoRoll, altDragDuplicatesAndCtrlShiftClickDeletes)
{
    const PatternNoteEvent first { 0.0, 60, 1.0f, 1.0 }, second { 2.0, 62, 0.5f, 0.5 };
    show (midiVariant ({ first, second }));
    const auto from = pointOn (first);
    // 2.5 quarters is 450 pixels. The copy lands at 2.5 and sorts after the note at 2.0, so it
    // becomes index 2 and is selected, while the original stays at 0.
    gesture ({ from, from + juce::Point<float> (180.0f * 2.5f, 0.0f) }, alt);
    ASSERT_EQ (variant.events.size(), 3u);
    EXPECT_DOUBLE_EQ (variant.events[0].ppq, 0.0);  // the original stays
    EXPECT_DOUBLE_EQ (variant.events[1].ppq, 2.0);
    EXPECT_DOUBLE_EQ (variant.events[2].ppq, 2.5);  // the copy moved, sorted after the second note
    EXPECT_EQ (view().getSelectedIndex(), 2);

    gestureNames.clear();
    // Deletes the note at 2.0 on row 62, leaving the original and the copy, both on row 60, and
    // clearing the selection.
    view().mouseDown (mouse (pointOn (second), ctrlShift));
    view().mouseUp (mouse (pointOn (second), ctrlShift));
    ASSERT_EQ (variant.events.size(), 2u);
    EXPECT_EQ (variant.events[1].note, 60);
    EXPECT_EQ (view().getSelectedEvent(), nullptr);
    EXPECT_EQ (gestureNames, juce::StringArray { "Delete note" });

    // Not editing: a drag neither moves nor opens a gesture, but the click still selects.
    view().setEditable (false);
    gestureNames.clear();
    const auto before = variant.events;
    gesture ({ pointOn (first), pointOn (first) + juce::Point<float> (100.0f, 50.0f) });
    EXPECT_EQ (variant.events[0].ppq, before[0].ppq);
    EXPECT_EQ (variant.events[0].note, before[0].note);
    EXPECT_EQ (view().getSelectedIndex(), 0);
    EXPECT_TRUE (gestureNames.isEmpty());
    // Two gestures were started, by the duplicate and by the delete; the read-only drag started
    // none.
    EXPECT_EQ (gesturesStarted, 2);
}

TEST_F (PianoRoll, aHitPicksTheLastNoteUnderTheMouseAndItsLastQuarterResizes)
{
    BroadcastLog log (broadcasters);
    show (midiVariant ({ { 0.0, 60, 1.0f, 2.0 }, { 1.0, 60, 0.5f, 2.0 } }));
    // At 1.2 quarters both notes on row 60 cover the point: the first spans 0 to 2 and the second
    // 1 to 3. The later one in the list wins.
    const juce::Point<float> overlap (1.2f * 180, pointOn (variant.events[0]).y);
    view().mouseDown (mouse (overlap));
    EXPECT_EQ (view().getSelectedIndex(), 1);
    EXPECT_EQ (view().getDragMode(), Mode::move);
    view().mouseUp (mouse (overlap));
    // 2.6 quarters lies only inside the second note and within its last quarter, 2.5 to 3.0, so
    // the press picks resize.
    view().mouseDown (mouse ({ 2.6f * 180, overlap.y }));
    EXPECT_EQ (view().getDragMode(), Mode::resize);
    view().mouseUp (mouse ({ 2.6f * 180, overlap.y }));
    // One message on 17 per press, each carrying note 60; index 11 carried 1 four times over the
    // two clicks.
    EXPECT_EQ (log.sentOn (17), (std::vector<int> { 60, 60 }));
    EXPECT_EQ (log.sentOn (11), (std::vector<int> { 1, 1, 1, 1 }));

    // Leaving the view clears the mouse read-out and silences the notes.
    view().mouseExit (mouse ({ -1.0f, -1.0f }));
    EXPECT_EQ (log.sentOn (10).back(), -1);
    EXPECT_EQ (log.sentOn (19).size(), 1u);
}

TEST_F (PianoRoll, qQuantisesTheSelectedNoteToTheNearestStep)
{
    struct Case
    {
        double start, expected;
    };
    // With 0.25 steps, 1.125 is exactly halfway and lands on 1.0, while 1.13 goes up to 1.25. 3.9
    // rounds onto 4.0, the end of the bar, and 2.0 is already on a step.
    const Case cases[] = { { 1.125, 1.0 }, { 1.13, 1.25 }, { 0.1, 0.0 }, { 3.9, 4.0 }, { 2.0, 2.0 } };
    for (auto& c : cases)
    {
        // The note at 0.5 on row 50 stays untouched, and the note check below shows that the
        // selection still points at the quantised note.
        show (midiVariant ({ { 0.5, 50, 1.0f, 0.1 }, { c.start, 60, 1.0f, 0.1 } }));
        view().mouseDown (mouse (pointOn (variant.events[1])));
        view().mouseUp (mouse (pointOn (variant.events[1])));
        EXPECT_TRUE (view().keyPressed (juce::KeyPress ('q', {}, 'q')));
        const auto* selected = view().getSelectedEvent();
        ASSERT_NE (selected, nullptr);
        EXPECT_EQ (selected->note, 60);
        EXPECT_DOUBLE_EQ (selected->ppq, c.expected) << c.start;
    }
    // Capital Q too; not while the view is not editable.
    show (midiVariant ({ { 1.13, 60, 1.0f, 0.1 } }));
    view().mouseDown (mouse (pointOn (variant.events[0])));
    view().mouseUp (mouse (pointOn (variant.events[0])));
    view().setEditable (false);
    // Shift+Q is sent while read-only, so 1.13 must stay; once editable again it rounds to 1.25.
    view().keyPressed (juce::KeyPress ('Q', juce::ModifierKeys::shiftModifier, 'Q'));
    EXPECT_DOUBLE_EQ (variant.events[0].ppq, 1.13);
    view().setEditable (true);
    view().keyPressed (juce::KeyPress ('Q', juce::ModifierKeys::shiftModifier, 'Q'));
    EXPECT_DOUBLE_EQ (variant.events[0].ppq, 1.25);
}

TEST_F (PianoRoll, aDragPastTheVisibleAreaScrollsTheView)
{
    // Two bars give 90 pixels per quarter, and one zoom-in doubles that to 180, so 720 pixels show
    // four of the eight quarters.
    show (midiVariant ({ { 0.5, 64, 1.0f, 0.5 } }, 2));
    viewport.zoomHorizontally (true);  // 4 of 8 quarters visible
    viewport.centreOnNotes();
    const int top = viewport.getViewPositionY();
    const auto from = pointOn (variant.events[0]);
    const auto right = (float) viewport.getViewArea().getRight();
    // The last point lies 40 pixels past the visible right edge, and the view scrolls by exactly
    // that much while the vertical position is kept.
    gesture ({ from, { right - 10.0f, from.y }, { right + 40.0f, from.y } });
    EXPECT_EQ (viewport.getViewPositionX(), 40);
    EXPECT_EQ (viewport.getViewPositionY(), top);
}

TEST_F (PianoRoll, paintsRowsLinesAndNotesInTheirColours)
{
    // Two bars of 4/4 with 4 steps per bar: 90 pixels per quarter.
    show (midiVariant ({ { 0.5, 64, 1.0f, 0.5 }, { 1.5, 62, 0.0f, 0.5 } }, 2, 4));
    // Only a press, no release: selection happens on the press, which is enough to paint the
    // second note as selected.
    view().mouseDown (mouse (pointOn (variant.events[1])));
    const auto image = quorvane::test::paintComponent (view());
    const juce::Colour grey (PatternMidiComponent::whiteKeyRowColour);
    auto rowMiddle = [this] (int note) { return (int) (view().rowTop (note) + view().getRowHeight() / 2); };

    EXPECT_TRUE (quorvane::test::pixelIs (image, 10, rowMiddle (61), juce::Colours::black));  // C#
    EXPECT_TRUE (quorvane::test::pixelIs (image, 10, rowMiddle (60), grey));
    // Beat lines every quarter in dark grey, the bar line in yellow; a step is a beat here, and
    // its white dashes lie over the beat line (4 on, 4 off).
    EXPECT_TRUE (quorvane::test::pixelIs (image, 360, rowMiddle (60), juce::Colour (PatternMidiComponent::barLineColour)));
    // x = 180 is quarter 2, a beat line that is also a step line. Its dashes, 4 on and 4 off over
    // the first 16 pixels, give 8 white pixels.
    const int beatX = 180;
    int white = 0;
    for (int y = 0; y < 16; ++y)
        white += quorvane::test::coloursNear (image.getPixelAt (beatX, y), juce::Colours::white, 40) ? 1 : 0;
    EXPECT_EQ (white, 8);
    // Notes: velocity 1 green over the grey row, the selected one red; a green outline.
    EXPECT_TRUE (quorvane::test::pixelIs (image, 67, rowMiddle (64),
                                          grey.overlaidWith (PatternMidiComponent::noteColour (1.0f))));
    EXPECT_EQ (PatternMidiComponent::noteColour (1.0f), juce::Colour (0xCC00FF00));
    EXPECT_EQ (PatternMidiComponent::noteColour (0.0f), juce::Colour (0xCC000000));
    // The selected note spans 1.5 to 2.0, pixels 135 to 180, so pixel 157 is inside its fill.
    EXPECT_TRUE (quorvane::test::pixelIs (image, 157, rowMiddle (62), juce::Colour (PatternMidiComponent::selectedNoteColour)));
    EXPECT_TRUE (quorvane::test::pixelIs (image, 45, rowMiddle (64), juce::Colour (PatternMidiComponent::noteOutlineColour)));
}

//==============================================================================
namespace
{
// The MIDI editor on the user genre's MIDI variant "Free", whose notes are set per test.
struct MidiEditor : public quorvane::test::PatternEditorFixture
{
    // Index of the user genre's "Free" variant.
    static constexpr int freeVariant = 2;

    // The source's notes are set before the editor is built, so the editor starts from them. The
    // editor is given the user genre, its first style, its part and the source. takeBroadcasts
    // runs at the end, as the tests also do after each broadcasting step before reading labels.
    void open (std::vector<PatternNoteEvent> events, bool startEditing = true)
    {
        source().events = std::move (events);
        editor = std::make_unique<PatternMidiEditor> (data, broadcasters);
        editor->setVariantOrigin (&genre (userGenre), &genre (userGenre).styles[0], &part (userGenre), &source());
        if (startEditing)
            click (*editor, "DYNBAS_Edit");
        takeBroadcasts();
    }

    // source is the variant in the data; copy is the editor's working copy, which is what the roll
    // edits. The source stays unchanged until the edit is committed.
    PatternVariantDefinition& source() { return variant (userGenre, freeVariant); }
    PatternVariantDefinition& copy() { return editor->getWorkingCopy(); }
    PatternMidiComponent& view() { return editor->getNoteView(); }
    juce::String text (const juce::String& id) { return control<juce::Label> (*editor, id).getText(); }
    // The key has no text character; the editor acts on the key code and the modifiers.
    bool key (int code, juce::ModifierKeys mods) { return editor->keyPressed (juce::KeyPress (code, mods, 0)); }

    // One audio block of the host, as the processor hands it to the player: 512 samples at 120 bpm
    // and 48 kHz, with the host's messages at their sample offsets.
    void hostBlock (bool playing, const juce::MidiMessageSequence& host = {})
    {
        // At 120 bpm a quarter lasts 0.5 s, which is 24000 samples at 48 kHz, so a 512-sample
        // block covers 512 / 24000 ≈ 0.0213 quarters.
        const auto tempo = PatternBlockTempo::make (48000.0, 120.0, 512, hostPpq, playing, 4, 4);
        player().beginBlock (tempo);
        for (const auto* event : host)
        {
            // Sequence timestamps are in quarters. Only events within the current block are passed
            // on, each at its offset converted to samples, and a stopped block passes none.
            const double offset = event->message.getTimeStamp() - hostPpq;
            if (playing && offset >= 0.0 && offset < tempo.quartersPerBlock)
                player().handleEvent (event->message, (int) (offset * tempo.samplesPerQuarter));
        }
        juce::MidiBuffer midi;
        player().renderBlock (midi);
        // The host position advances only while playing, so a stopped block repeats the same
        // position.
        if (playing)
            hostPpq += tempo.quartersPerBlock;
    }

    double hostPpq = 0.0;
    std::unique_ptr<PatternMidiEditor> editor;
};

// Command+Z undoes, while Command+Shift+Z and Command+Y redo.
const juce::ModifierKeys command (juce::ModifierKeys::commandModifier);
const juce::ModifierKeys commandShift (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
}  // namespace

TEST_F (MidiEditor, showsTheRollInThePanelWithZoomButtonsAndTheRecordButton)
{
    open ({ { 0.0, 36, 1.0f, 0.25 } });
    EXPECT_EQ (editor->getViewport().getBounds(), juce::Rectangle<int> (0, 42, 720, 139));
    EXPECT_TRUE (editor->getLocalBounds().contains (editor->getViewport().getBounds()));
    EXPECT_TRUE (control<juce::Button> (*editor, "DYNBAS_DAW").isVisible());
    struct Case
    {
        const char* id;
        juce::Rectangle<int> bounds;
        const char* tooltip;
    };
    const Case cases[] = { { "DYN_ZoomInX", { 701, 20, 20, 20 }, "Zoom in horizontally" },
                           { "DYN_ZoomOutX", { 681, 20, 20, 20 }, "Zoom out horizontally" },
                           { "DYN_ZoomInY", { 722, 40, 20, 20 }, "Zoom in vertically" },
                           { "DYN_ZoomOutY", { 722, 60, 20, 20 }, "Zoom out vertically" } };
    for (auto& c : cases)
    {
        auto& button = control<juce::ImageButton> (*editor, c.id);
        EXPECT_EQ (button.getBounds(), c.bounds) << c.id;
        EXPECT_EQ (button.getTooltip(), c.tooltip) << c.id;
        EXPECT_TRUE (button.getNormalImage().isValid()) << c.id;
    }

    const double start = view().getPixelsPerQuarter();
    // Two horizontal zoom-ins quadruple the pixels per quarter, as the viewport's own zoom does.
    click (*editor, "DYN_ZoomInX");
    click (*editor, "DYN_ZoomInX");
    EXPECT_DOUBLE_EQ (view().getPixelsPerQuarter(), 4 * start);
    const double row = view().getRowHeight();
    click (*editor, "DYN_ZoomOutY");
    EXPECT_DOUBLE_EQ (view().getRowHeight(), row / 2);
}

TEST_F (MidiEditor, theViewIsEditableOnlyWhileEditing)
{
    open ({ { 0.0, 36, 1.0f, 0.25 } }, false);
    EXPECT_FALSE (view().isEditable());
    // The Ctrl-press would create a note if the view were editable; before Edit is clicked the
    // copy keeps its single note.
    view().mouseDown (mouseAt (view(), { 300.0f, 10.0f }, juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (copy().events.size(), 1u);
    click (*editor, "DYNBAS_Edit");
    EXPECT_TRUE (view().isEditable());
    // Edit toggles, so a second click makes the view read-only again.
    click (*editor, "DYNBAS_Edit");
    EXPECT_FALSE (view().isEditable());
}

TEST_F (MidiEditor, readOutsShowTheMouseAndTheSelectedNoteWithNoteNames)
{
    open ({ { 0.5, 61, 100 / 127.0f, 0.25 } });
    // 1.5 quarters across, and 3 pixels into row 60, which is 9.875 pixels high.
    view().mouseMove (mouseAt (view(), { (float) (1.5 * view().getPixelsPerQuarter()), view().rowTop (60) + 3.0f }));
    takeBroadcasts();
    EXPECT_EQ (text ("DYN_MouseXValLb"), "1.50");
    EXPECT_EQ (text ("DYN_MouseYValLb"), "C3 60");
    view().mouseExit (mouseAt (view(), { -5.0f, -5.0f }));
    takeBroadcasts();
    EXPECT_EQ (text ("DYN_MouseXValLb"), "");
    EXPECT_EQ (text ("DYN_MouseYValLb"), "");

    // A one-point gesture on the note selects it, filling the note read-outs. Start and length
    // show three decimals, and velocity 100 / 127 shows as 100.
    gesture (view(), { pointOn (view(), copy().events[0]) });
    takeBroadcasts();
    EXPECT_EQ (text ("DYN_NoteQnValLb"), "0.500");
    EXPECT_EQ (text ("DYN_NoteKeyValLb"), "C#3 61");
    EXPECT_EQ (text ("DYN_NoteVeloValLb"), "100");
    EXPECT_EQ (text ("DYN_NoteLengthValQnLb"), "0.250");
    // A press on empty space clears the selection, so the note read-outs empty.
    view().mouseDown (mouseAt (view(), { 700.0f, 5.0f }));
    takeBroadcasts();
    EXPECT_EQ (text ("DYN_NoteKeyValLb"), "");

    // Middle note 60 is C3, so 0 is C-2 and 127 is G8; 128 is out of range and gives an empty
    // name.
    const std::pair<int, const char*> names[] = { { 0, "C-2 0" }, { 59, "B2 59" }, { 70, "A#3 70" }, { 127, "G8 127" }, { 128, "" } };
    for (auto& [note, name] : names)
        EXPECT_EQ (PatternMidiEditor::noteText (note), name);
}

// Every kind of edit in the roll is one step of the history: undone, the copy is the variant it was;
// redone, the variant the edit made.
TEST_F (MidiEditor, everyEditUndoesAndRedoesToTheIdenticalVariant)
{
    using Action = std::function<void (PatternMidiComponent&, const std::vector<PatternNoteEvent>&)>;
    const juce::ModifierKeys none, ctrl (juce::ModifierKeys::ctrlModifier), shift (juce::ModifierKeys::shiftModifier),
        alt (juce::ModifierKeys::altModifier), ctrlShift (ctrl.getRawFlags() | shift.getRawFlags());
    // Each drag grabs the second event at the given fraction of its width and moves it through the
    // halfway point to the full offset.
    auto drag = [] (float along, juce::ModifierKeys mods, juce::Point<float> by) {
        return [=] (PatternMidiComponent& v, const std::vector<PatternNoteEvent>& e) {
            const auto from = pointOn (v, e[1], along);
            gesture (v, { from, from + by / 2, from + by }, mods);
        };
    };
    // The create case Ctrl-clicks on empty space at row 80. The quantise case selects the first
    // note, whose start of 0.13 is off the 0.25 grid, so q must change it.
    const std::pair<const char*, Action> cases[] = {
        { "create", [&] (PatternMidiComponent& v, auto&) { gesture (v, { { 600.0f, v.rowTop (80) + 2 } }, ctrl); } },
        { "delete", [&] (PatternMidiComponent& v, auto& e) { gesture (v, { pointOn (v, e[1]) }, ctrlShift); } },
        { "move", drag (0.3f, none, { 90.0f, -30.0f }) },
        { "resize", drag (0.9f, none, { 45.0f, 0.0f }) },
        { "velocity", drag (0.3f, shift, { 0.0f, -20.0f }) },
        { "duplicate", drag (0.3f, alt, { 180.0f, 0.0f }) },
        { "quantise",
          [&] (PatternMidiComponent& v, auto& e) {
              gesture (v, { pointOn (v, e[0]) });
              v.keyPressed (juce::KeyPress ('q', {}, 'q'));
          } },
    };
    for (auto& [what, action] : cases)
    {
        // A new editor is made for each case on the same two notes, so every case starts from the
        // same copy.
        open ({ { 0.13, 36, 1.0f, 0.25 }, { 1.0, 40, 0.5f, 0.5 } });
        const auto before = copy();
        action (view(), before.events);
        const auto after = copy();
        EXPECT_FALSE (after == before) << what;

        EXPECT_TRUE (key ('z', command)) << what;
        EXPECT_TRUE (copy() == before) << what;
        // After one undo nothing is left to undo, which shows the edit was recorded as a single
        // step.
        EXPECT_FALSE (editor->getUndoManager().canUndo()) << what;  // the edit was one step
        key ('z', commandShift);
        EXPECT_TRUE (copy() == after) << what;
        // Undoing again and redoing with Command+Y must also give the edited variant.
        key ('z', command);
        key ('y', command);
        EXPECT_TRUE (copy() == after) << what;
        EXPECT_TRUE (source() == before) << what;  // the tree waits for Fix
    }
}

// The host plays a MIDI sequence while recording is armed; when it stops, the player converts what it
// recorded into the working copy and the editor shows it, centred on its notes, as one undo step.
TEST_F (MidiEditor, aRecordingFromTheHostBecomesTheCopysNotes)
{
    open ({ { 0.0, 36, 1.0f, 0.25 } });
    const auto before = copy();
    click (*editor, "DYNBAS_DAW");
    EXPECT_EQ (player().learnState, 1);
    EXPECT_TRUE (control<juce::Button> (*editor, "DYNBAS_DAW").getToggleState());

    // Recording starts on the first whole quarter after the host starts at 2.9: quarter 3.
    juce::MidiMessageSequence host;
    // A note whose off time is not after its on time gets no note-off, so it stays held.
    auto note = [&host] (double on, double off, int key, int velocity) {
        host.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity), on);
        if (off > on)
            host.addEvent (juce::MidiMessage::noteOff (1, key), off);
    };
    note (3.5, 4.0, 72, 127);
    note (4.25, 5.25, 76, 64);
    note (6.0, -1.0, 79, 100);  // held past the stop: one quarter long
    note (7.5, 8.0, 84, 100);   // after the variant's one bar: not recorded
    // The host starts at 2.9, so recording starts at quarter 3. Times below are relative to it:
    // 3.5 becomes 0.5, and 4.25 to 5.25 becomes 1.25 with length 1.0. The note held from 6.0
    // becomes 3.0 with length one quarter, and 7.5 lies past the variant's four quarters.
    hostPpq = 2.9;
    while (hostPpq < 8.2)
        hostBlock (true, host);
    // The player's notifications are delivered, then the broadcasts, so the editor sees that the
    // host is playing.
    player().deliverNotifications();
    takeBroadcasts();
    EXPECT_FALSE (editor->isEnabled());  // the host plays

    // One stopped block ends the recording, disarms learning and re-enables the editor.
    hostBlock (false);
    player().deliverNotifications();
    takeBroadcasts();
    EXPECT_TRUE (editor->isEnabled());
    EXPECT_EQ (player().learnState, 0);
    EXPECT_FALSE (control<juce::Button> (*editor, "DYNBAS_DAW").getToggleState());

    struct Expected
    {
        double ppq;
        int note;
        float velocity;
        double length;
    };
    // Velocities are MIDI values over 127, so 127 becomes 1.0.
    const Expected expected[] = { { 0.5, 72, 1.0f, 0.5 }, { 1.25, 76, 64 / 127.0f, 1.0 }, { 3.0, 79, 100 / 127.0f, 1.0 } };
    ASSERT_EQ (copy().events.size(), std::size (expected));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        EXPECT_NEAR (copy().events[i].ppq, expected[i].ppq, 0.001) << i;
        EXPECT_EQ (copy().events[i].note, expected[i].note) << i;
        EXPECT_FLOAT_EQ (copy().events[i].velocity, expected[i].velocity) << i;
        EXPECT_NEAR (copy().events[i].length, expected[i].length, 0.001) << i;
    }
    // Centred on the average recorded note, 75.67.
    const auto& viewport = editor->getViewport();
    // The average of 72, 76 and 79 is 75.67, so the row at the viewport's vertical centre is 76.
    EXPECT_EQ (view().noteAt (viewport.getViewPositionY() + viewport.getHeight() / 2.0f), 76);
    EXPECT_TRUE (source() == before);

    // The whole recording is a single undo step, and one undo restores the copy.
    key ('z', command);
    EXPECT_TRUE (copy() == before);
}

// The pattern page shows the MIDI editor for a MIDI variant, and the grid once the variant is switched
// to steps.
TEST_F (MidiEditor, thePageShowsItForAMidiVariant)
{
    // The page is built, initialised, then led through genre, style 0, part 0 and the Free variant
    // before its panel is read.
    PatternControlComponent page (data, broadcasters);
    page.createUIComponents();
    page.init();
    page.selectGenre (userGenre);
    page.selectStyle (0);
    page.selectPart (0);
    page.selectVariant (freeVariant);
    auto* midiEditor = dynamic_cast<PatternMidiEditor*> (page.editorPanel());
    ASSERT_NE (midiEditor, nullptr);
    EXPECT_EQ (midiEditor->getSourceVariant(), &source());
    EXPECT_TRUE (midiEditor->getWorkingCopy() == source());
    // The roll shows the editor's working copy, not the source.
    EXPECT_EQ (midiEditor->getNoteView().getVariant(), &midiEditor->getWorkingCopy());

    // DYN_Midi toggles the variant between steps and MIDI, swapping the panel to the grid editor
    // and back.
    page.buttonClicked (&control<juce::Button> (page, "DYN_Midi"));
    EXPECT_NE (dynamic_cast<PatternGridEditor*> (page.editorPanel()), nullptr);
    page.buttonClicked (&control<juce::Button> (page, "DYN_Midi"));
    EXPECT_NE (dynamic_cast<PatternMidiEditor*> (page.editorPanel()), nullptr);
}

// The editing frame both pattern editors share: the working copy, the Edit / Clear / Disc. / Fix /
// Add workflow, steps per bar, weight, test play and the undo history, driven without a display.

#include "PatternEditorFixture.h"

#include "editor/patterns/PatternControlEditorBase.h"

#include <gtest/gtest.h>

namespace
{
using quorvane::test::PatternEditorFixture;

struct EditorFrame : public PatternEditorFixture
{
    EditorFrame() { open (userGenre, 0); }

    void open (int g, int v, int p = 0)
    {
        editor.reset();
        editor = std::make_unique<PatternControlEditorBase> (data, broadcasters);
        editor->setVariantOrigin (&genre (g), &genre (g).styles[0], &part (g, p), &variant (g, v, p));
        takeBroadcasts();
    }

    void click (const juce::String& id) { PatternEditorFixture::click (*editor, id); }
    bool enabled (const juce::String& id) { return control (*editor, id).isEnabled(); }
    bool on (const juce::String& id) { return control<juce::Button> (*editor, id).getToggleState(); }
    PatternVariantDefinition& copy() { return editor->getWorkingCopy(); }

    // Sets the note of one step of the copy as a user edit.
    void setNote (int track, int step, int note)
    {
        editor->performEdit ("Note", [=] (PatternVariantDefinition& v) { v.tracks[(size_t) track].beatList[(size_t) step].setNote (note); });
    }

    std::unique_ptr<PatternControlEditorBase> editor;
};

const char* const editingControls[] = { "DYNBAS_DAW", "DYNBAS_Clear", "DYNBAS_Discard", "DYNBAS_Fix", "DYNBAS_Add",
                                        "DYNBAS_Test", "DYNBAS_1", "DYNBAS_16", "DYNBAS_64", "DYNBAS_VariantProbSl" };
}  // namespace

TEST_F (EditorFrame, EditMakesTheCopyTheLearnTargetAndEnablesTheEditingControls)
{
    EXPECT_EQ (copy(), variant (userGenre, 0));
    EXPECT_DOUBLE_EQ (control<juce::Slider> (*editor, "DYNBAS_VariantProbSl").getValue(), 0.5);
    for (int steps : PatternControlEditorBase::stepsPerBarChoices)
        EXPECT_EQ (on ("DYNBAS_" + juce::String (steps)), steps == 16) << steps;

    for (bool editing : { true, false })
    {
        click ("DYNBAS_Edit");
        EXPECT_EQ (editor->isEditing(), editing);
        EXPECT_EQ (on ("DYNBAS_Edit"), editing);
        EXPECT_EQ (player().learnVariant.load(), editing ? &copy() : nullptr);
        for (auto* id : editingControls)
            EXPECT_EQ (enabled (id), editing) << id;
        EXPECT_EQ (takeBroadcasts(), std::vector<int> { editing ? 13 : 12 });
    }

    // Without a player (an instrument without patterns) Edit does nothing.
    open (userGenre, 0);
    data.patternPlayData.reset();
    click ("DYNBAS_Edit");
    EXPECT_FALSE (editor->isEditing());
}

TEST_F (EditorFrame, TheTreeChangesOnlyThroughFixOrAdd)
{
    const auto original = variant (userGenre, 0);
    auto editSomething = [this] {
        click ("DYNBAS_Edit");
        setNote (0, 1, 50);
        control<juce::Slider> (*editor, "DYNBAS_VariantProbSl").setValue (0.75, juce::sendNotificationSync);
        takeBroadcasts();
    };

    // Disc. takes a fresh copy of the source and ends editing.
    editSomething();
    EXPECT_EQ (variant (userGenre, 0), original);
    EXPECT_NE (copy(), original);
    click ("DYNBAS_Discard");
    EXPECT_EQ (copy(), original);
    EXPECT_FALSE (editor->isEditing());
    EXPECT_FALSE (editor->getUndoManager().canUndo());
    EXPECT_EQ (takeBroadcasts(), (std::vector<int> { 12, 13 }));

    // Add appends the copy, fitted to the part's bars, and leaves the source alone.
    open (userGenre, 1);
    editSomething();
    click ("DYNBAS_Add");
    ASSERT_EQ (part (userGenre).variants.size(), 4u);
    EXPECT_EQ (part (userGenre).variants.back(), copy());
    EXPECT_TRUE (part (userGenre).modified);
    EXPECT_FALSE (variant (userGenre, 1).isModified());
    EXPECT_EQ (takeBroadcasts(), (std::vector<int> { 14, 12, 13 }));
    part (userGenre).variants.pop_back();

    // Fix makes the tree's variant equal to the copy, change flags included.
    open (userGenre, 0);
    editSomething();
    click ("DYNBAS_Fix");
    EXPECT_EQ (variant (userGenre, 0), copy());
    EXPECT_TRUE (variant (userGenre, 0).modified);
    EXPECT_TRUE (variant (userGenre, 0).tracks[0].beatList[1].modified);
    EXPECT_DOUBLE_EQ (variant (userGenre, 0).prob, 0.75);
    EXPECT_FALSE (editor->isEditing());
    EXPECT_FALSE (editor->getUndoManager().canUndo());
    EXPECT_EQ (takeBroadcasts(), (std::vector<int> { 12, 13 }));
}

TEST_F (EditorFrame, ClearEmptiesTheCopyAndAStepsPerBarButtonRegridsIt)
{
    click ("DYNBAS_Edit");
    click ("DYNBAS_8");
    EXPECT_EQ (copy().beats, 8);
    for (int steps : PatternControlEditorBase::stepsPerBarChoices)
        EXPECT_EQ (on ("DYNBAS_" + juce::String (steps)), steps == 8) << steps;
    for (auto& track : copy().tracks)
        EXPECT_EQ (track.beatList.size(), 8u);
    EXPECT_EQ (copy().tracks[0].beatList[2].note, 36);  // the kick of the second quarter
    EXPECT_EQ (copy().tracks[1].beatList[1].note, 42);  // the hat after the first kick
    EXPECT_TRUE (copy().modified);

    click ("DYNBAS_Clear");
    EXPECT_TRUE (copy().tracks.empty());
    EXPECT_TRUE (copy().modified);
}

TEST_F (EditorFrame, UndoAndRedoWalkEveryKindOfEditBackToTheIdenticalCopy)
{
    click ("DYNBAS_Edit");
    auto* const address = &copy();
    std::vector<PatternVariantDefinition> states { copy() };
    auto keep = [&] { states.push_back (copy()); };

    setNote (0, 1, 50);
    keep();
    editor->beginEditGesture();  // a drag: many changes, one step
    for (int note = 51; note < 55; ++note)
        editor->performEdit ("Drag", [note] (PatternVariantDefinition& v) { v.tracks[1].beatList[3].setNote (note); });
    editor->endEditGesture ("Drag");
    keep();
    editor->beginEditGesture();  // a gesture that changed nothing records nothing
    editor->endEditGesture ("Nothing");
    control<juce::Slider> (*editor, "DYNBAS_VariantProbSl").setValue (0.2, juce::sendNotificationSync);
    keep();
    click ("DYNBAS_32");
    keep();
    // The audio thread learned a step: the next undo takes that back first, as a step of its own.
    copy().tracks[0].beatList[5].note = 60;
    keep();
    click ("DYNBAS_Clear");
    keep();

    const auto ctrl = juce::ModifierKeys::commandModifier;
    const juce::KeyPress undoKey ('z', ctrl, 0), redoKey ('z', ctrl | juce::ModifierKeys::shiftModifier, 0), redoY ('y', ctrl, 0);
    for (size_t i = states.size() - 1; i-- > 0;)
    {
        EXPECT_TRUE (editor->keyPressed (undoKey));
        EXPECT_EQ (copy(), states[i]) << "undo to state " << i;
    }
    EXPECT_FALSE (editor->getUndoManager().canUndo());
    for (size_t i = 1; i < states.size(); ++i)
    {
        EXPECT_TRUE (editor->keyPressed (i % 2 == 0 ? redoKey : redoY));
        EXPECT_EQ (copy(), states[i]) << "redo to state " << i;
    }
    EXPECT_EQ (&copy(), address);
    EXPECT_EQ (player().learnVariant.load(), address);
    EXPECT_EQ (variant (userGenre, 0), states.front());

    // A new origin starts a new history.
    open (userGenre, 1);
    EXPECT_FALSE (editor->getUndoManager().canUndo());
}

TEST_F (EditorFrame, TestPlayPlaysTheCopyUntilStoppedOrTheEditorGoes)
{
    click ("DYNBAS_Edit");
    click ("DYNBAS_Test");
    EXPECT_TRUE (editor->isTesting());
    EXPECT_EQ (player().testMode.load(), 3);
    EXPECT_EQ (player().playState.load(), 2);
    EXPECT_EQ (player().part.load(), &part (userGenre));
    EXPECT_EQ (player().variant.load(), &copy());
    {
        // The copy lives outside the tree, and a tree edit keeps the player's pointers to it.
        PatternPlayData::ScopedTreeEdit edit (player());
    }
    EXPECT_EQ (player().variant.load(), &copy());
    EXPECT_EQ (player().learnVariant.load(), &copy());

    // A test play outlives editing and can still be stopped.
    click ("DYNBAS_Edit");
    click ("DYNBAS_Test");
    EXPECT_FALSE (editor->isTesting());
    EXPECT_EQ (player().playState.load(), 0);
    EXPECT_EQ (player().variant.load(), nullptr);
    EXPECT_EQ (takeBroadcasts(), (std::vector<int> { 13, 15, 12, 16 }));

    // The player stopping by itself releases the button.
    click ("DYNBAS_Edit");
    click ("DYNBAS_Test");
    player().playState = 4;  // playing
    broadcasters.getBroadcaster (Broadcast::patternPlaybackChanged)->sendChangeMessage();
    takeBroadcasts();
    EXPECT_TRUE (editor->isTesting());
    player().playState = 0;  // stopped, its selection cleared
    player().variant = nullptr;
    broadcasters.getBroadcaster (Broadcast::patternPlaybackChanged)->sendChangeMessage();
    EXPECT_EQ (takeBroadcasts(), (std::vector<int> { 6, 16 }));
    EXPECT_FALSE (editor->isTesting());
    click ("DYNBAS_Edit");

    // A player that is already busy is left alone, but the button turns on.
    click ("DYNBAS_Edit");
    player().playState = 3;
    click ("DYNBAS_Test");
    EXPECT_TRUE (editor->isTesting());
    EXPECT_EQ (player().variant.load(), nullptr);

    // The editor going away takes the copy out of the player's hands.
    player().playState = 0;
    click ("DYNBAS_Test");
    click ("DYNBAS_Test");
    ASSERT_EQ (player().variant.load(), &copy());
    editor.reset();
    EXPECT_EQ (player().variant.load(), nullptr);
    EXPECT_EQ (player().learnVariant.load(), nullptr);
    EXPECT_EQ (player().editedCopy.load(), nullptr);
    EXPECT_EQ (player().playState.load(), 0);
}

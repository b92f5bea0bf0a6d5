// The step grid editor: tracks, learn flags, the step sliders, the grid's mouse and keys (driven by
// synthetic mouse events on the component), the undo of every grid edit and the grid's drawing.

#include "PatternEditorFixture.h"

#include "editor/patterns/PatternControlComponent.h"
#include "editor/patterns/PatternGridEditor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using quorvane::test::PatternEditorFixture;
using G = PatternGridComponent;

constexpr auto ctrl = juce::ModifierKeys::ctrlModifier;
constexpr auto shift = juce::ModifierKeys::shiftModifier;

struct GridEditor : public PatternEditorFixture
{
    GridEditor() { open (userGenre, 0); }

    void open (int g, int v, int p = 0)
    {
        editor.reset();
        editor = std::make_unique<PatternGridEditor> (data, broadcasters);
        editor->setVariantOrigin (&genre (g), &genre (g).styles[0], &part (g, p), &variant (g, v, p));
        takeBroadcasts();
    }

    void click (const juce::String& id) { PatternEditorFixture::click (*editor, id); }
    bool enabled (const juce::String& id) { return control (*editor, id).isEnabled(); }
    PatternGridComponent& grid() { return editor->getGrid(); }
    PatternVariantDefinition& copy() { return editor->getWorkingCopy(); }
    std::vector<PatternBeatDefinition>& steps (int track) { return copy().tracks[(size_t) track].beatList; }

    juce::MouseEvent mouseAt (juce::Point<int> position, int mods, int clicks)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(),
                 juce::ModifierKeys (mods | juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &grid(), &grid(),
                 now, position.toFloat(), now, clicks, false };
    }

    // A click in the middle of a cell, as the grid's parent delivers it; the step controls follow
    // through the selection broadcast.
    void clickCell (int track, int step, int mods = 0)
    {
        grid().mouseDown (mouseAt (grid().cellBounds (track, step).getCentre(), mods, 1));
        takeBroadcasts();
    }

    void doubleClickCell (int track, int step, int mods = 0)
    {
        const auto event = mouseAt (grid().cellBounds (track, step).getCentre(), mods, 2);
        grid().mouseDown (event);
        grid().mouseDoubleClick (event);
        takeBroadcasts();
    }

    void press (int keyCode)
    {
        grid().keyPressed (juce::KeyPress (keyCode));
        takeBroadcasts();
    }

    std::vector<int> learning (int track)
    {
        std::vector<int> flagged;
        for (size_t i = 0; i < steps (track).size(); ++i)
            if (steps (track)[i].learn)
                flagged.push_back ((int) i);
        return flagged;
    }

    std::unique_ptr<PatternGridEditor> editor;
};
}  // namespace

TEST_F (GridEditor, TracksAreAddedUpToFourAndRenumberedWhenOneIsDeleted)
{
    EXPECT_FALSE (enabled ("DYN_AddTrack"));
    click ("DYNBAS_Edit");
    copy().modified = false;
    click ("DYN_AddTrack");
    click ("DYN_AddTrack");
    ASSERT_EQ (copy().tracks.size(), 4u);
    EXPECT_EQ (copy().tracks[3].id, 3);
    EXPECT_EQ (steps (3).size(), 16u);
    EXPECT_TRUE (copy().modified && copy().tracks[3].modified);

    const auto four = copy();
    click ("DYN_AddTrack");
    EXPECT_EQ (copy(), four);  // a variant holds at most four tracks

    EXPECT_FALSE (enabled ("DYN_DelTrack"));  // nothing selected
    for (auto& track : copy().tracks)
        track.modified = false;
    clickCell (1, 0);
    click ("DYN_DelTrack");
    ASSERT_EQ (copy().tracks.size(), 3u);
    const int ids[] = { 0, 1, 2 };
    const bool modified[] = { false, true, true };
    for (size_t t = 0; t < 3; ++t)
    {
        EXPECT_EQ (copy().tracks[t].id, ids[t]);
        EXPECT_EQ (copy().tracks[t].modified, modified[t]) << t;
    }
    EXPECT_EQ (grid().getSelectedTrack(), -1);

    // A factory genre's tracks and learn flags are left as they came.
    open (factoryGenre, 0);
    click ("DYNBAS_Edit");
    clickCell (0, 0);
    for (auto* id : { "DYN_AddTrack", "DYN_DelTrack", "DYN_ClearLearn", "DYN_ToggleAll", "DYN_ToggleSelected" })
        EXPECT_FALSE (enabled (id)) << id;
    EXPECT_TRUE (enabled ("DYN_Every1"));
}

TEST_F (GridEditor, LearnEveryNthFlipsThatPlaceInEveryGroupOfTheBar)
{
    struct Case
    {
        int stepsPerBar, n;
        std::vector<int> flipped;
    };
    const Case cases[] = {
        { 16, 3, { 2, 6, 10, 14 } },  // groups of four
        { 12, 8, {} },                // groups of six: no 8th
        { 4, 2, { 1, 3 } },
        { 64, 16, { 15, 31, 47, 63 } },
        { 5, 2, { 1 } },  // no groups: only step n - 1
    };
    for (auto& c : cases)
    {
        auto& source = variant (userGenre, 0);
        source.beats = c.stepsPerBar;
        for (auto& track : source.tracks)
        {
            track.beats = c.stepsPerBar;
            track.beatList.assign ((size_t) c.stepsPerBar, {});
        }
        open (userGenre, 0);
        click ("DYNBAS_Edit");
        clickCell (0, 0);
        click ("DYN_Every" + juce::String (c.n));
        EXPECT_EQ (learning (0), c.flipped) << c.stepsPerBar << " every " << c.n;
        EXPECT_TRUE (learning (1).empty());
        EXPECT_EQ (player().learnState.load(), c.flipped.empty() ? 0 : 3) << c.stepsPerBar;
    }
}

TEST_F (GridEditor, LearnButtonsSetClearAndFlipTheSelectedTrack)
{
    click ("DYNBAS_Edit");
    clickCell (1, 5);
    click ("DYN_ToggleAll");
    EXPECT_EQ (learning (1).size(), 16u);
    EXPECT_EQ (player().learnState.load(), 3);
    click ("DYN_ToggleSelected");
    EXPECT_FALSE (steps (1)[5].learn);
    click ("DYN_ClearLearn");
    EXPECT_TRUE (learning (1).empty());
    EXPECT_EQ (player().learnState.load(), 0);

    // Ending the edit clears every learn flag and stops learning into the copy.
    click ("DYN_ToggleSelected");
    click ("DYNBAS_Edit");
    EXPECT_TRUE (learning (1).empty());
    EXPECT_EQ (player().learnState.load(), 0);
    EXPECT_EQ (player().learnVariant.load(), nullptr);
}

TEST_F (GridEditor, MouseSelectsCellsAndWhileEditingFlipsLearnFlagsAndEmptiesSteps)
{
    // A click selects; the step controls show the step (the hat on step 6 of track 1).
    clickCell (1, 6);
    EXPECT_EQ (grid().getSelectedTrack(), 1);
    EXPECT_EQ (grid().getSelectedStep(), 6);
    EXPECT_EQ (control<juce::Slider> (*editor, "DYN_BeatNoteSl").getValue(), 42);
    EXPECT_EQ (control<juce::Label> (*editor, "DYN_BeatNoteNameLb").getText(), "F#1");
    EXPECT_EQ (control<juce::Slider> (*editor, "DYN_BeatVeloSl").getValue(), 64);
    EXPECT_DOUBLE_EQ (control<juce::Slider> (*editor, "DYN_BeatLengthSl").getValue(), 0.5);

    // The header, the outline and the empty rows below the tracks select nothing.
    for (auto point : { juce::Point<int> (100, 10), juce::Point<int> (2, 30), juce::Point<int> (100, 100) })
    {
        grid().mouseDown (mouseAt (point, 0, 1));
        EXPECT_EQ (grid().getSelectedStep(), 6) << point.toString();
    }

    // Not editing: double clicks and Ctrl clicks only select.
    const auto before = copy();
    doubleClickCell (0, 1);
    clickCell (0, 0, ctrl);
    EXPECT_EQ (copy(), before);

    click ("DYNBAS_Edit");
    doubleClickCell (0, 1);
    EXPECT_EQ (learning (0), std::vector<int> { 1 });
    EXPECT_EQ (player().learnState.load(), 3);
    doubleClickCell (0, 2, shift);  // the whole track takes the inverse of the clicked step's flag
    EXPECT_EQ (learning (0).size(), 16u);
    doubleClickCell (0, 1, shift);
    EXPECT_TRUE (learning (0).empty());
    EXPECT_EQ (player().learnState.load(), 0);

    steps (0)[4].learn = true;
    clickCell (0, 4, ctrl);
    EXPECT_FALSE (steps (0)[4].isSounding() || steps (0)[4].learn);
    EXPECT_EQ (steps (0)[4].length, 0.0);
    EXPECT_TRUE (steps (0)[4].modified);
    EXPECT_TRUE (steps (0)[8].isSounding());
    clickCell (0, 3, ctrl | shift);
    for (auto& step : steps (0))
        EXPECT_FALSE (step.isSounding());
    EXPECT_FALSE (steps (0)[3].modified);  // already empty: unchanged
    EXPECT_TRUE (steps (0)[8].modified);

    // A disabled grid ignores the mouse.
    grid().setEnabled (false);
    clickCell (1, 2);
    EXPECT_EQ (grid().getSelectedTrack(), 0);

    // Disc. brings back the source's steps, in the view as in the copy.
    click ("DYNBAS_Discard");
    EXPECT_EQ (copy(), variant (userGenre, 0));
    EXPECT_EQ (grid().getVariant(), &copy());
}

TEST_F (GridEditor, ArrowKeysMoveTheSelectionWithinTheTracksAndSteps)
{
    open (userGenre, 0, 1);  // two bars of four steps, one track
    struct Case
    {
        int key;
        int track, step;  // selection after the key
    };
    clickCell (0, 7);
    const Case cases[] = {
        { juce::KeyPress::rightKey, 0, 7 },  // the last step stays selected
        { juce::KeyPress::leftKey, 0, 6 },
        { juce::KeyPress::upKey, 0, 6 },
        { juce::KeyPress::downKey, 0, 6 },
        { juce::KeyPress::rightKey, 0, 7 },
    };
    for (auto& c : cases)
    {
        press (c.key);
        EXPECT_EQ (grid().getSelectedTrack(), c.track);
        EXPECT_EQ (grid().getSelectedStep(), c.step);
    }
    clickCell (0, 0);
    press (juce::KeyPress::leftKey);
    EXPECT_EQ (grid().getSelectedStep(), 0);
    // The key moved the step controls along: step 4 holds the second bar's note.
    for (int i = 0; i < 4; ++i)
        press (juce::KeyPress::rightKey);
    EXPECT_EQ (control<juce::Slider> (*editor, "DYN_BeatNoteSl").getValue(), 38);
}

TEST_F (GridEditor, StepSlidersSetTheSelectedStepAndMarkItOnlyWhenItChanges)
{
    click ("DYNBAS_Edit");
    clickCell (0, 4);
    auto& note = control<juce::Slider> (*editor, "DYN_BeatNoteSl");
    note.setValue (36, juce::sendNotificationSync);
    EXPECT_FALSE (steps (0)[4].modified);
    EXPECT_FALSE (editor->getUndoManager().canUndo());

    note.setValue (40, juce::sendNotificationSync);
    control<juce::Slider> (*editor, "DYN_BeatVeloSl").setValue (127, juce::sendNotificationSync);
    control<juce::Slider> (*editor, "DYN_BeatLengthSl").setValue (2.5, juce::sendNotificationSync);
    const auto& step = steps (0)[4];
    EXPECT_EQ (step.note, 40);
    EXPECT_FLOAT_EQ (step.velocity, 1.0f);
    EXPECT_DOUBLE_EQ (step.length, 2.5);
    EXPECT_TRUE (step.modified);
    EXPECT_EQ (control<juce::Label> (*editor, "DYN_BeatNoteNameLb").getText(), "E1");
    EXPECT_EQ (variant (userGenre, 0).tracks[0].beatList[4].note, 36);  // the tree waits for Fix
}

TEST_F (GridEditor, EveryKindOfGridEditUndoesToTheIdenticalVariantAndRedoes)
{
    struct Case
    {
        const char* what;
        std::function<void()> edit;
    };
    const Case cases[] = {
        { "add track", [this] { click ("DYN_AddTrack"); } },
        { "delete track", [this] { clickCell (0, 0); click ("DYN_DelTrack"); } },
        { "learn every 2nd", [this] { clickCell (1, 0); click ("DYN_Every2"); } },
        { "learn all", [this] { clickCell (1, 0); click ("DYN_ToggleAll"); } },
        { "learn one", [this] { clickCell (1, 3); click ("DYN_ToggleSelected"); } },
        { "clear learning", [this] { clickCell (0, 0); click ("DYN_ClearLearn"); } },
        { "double click", [this] { doubleClickCell (0, 3); } },
        { "shift double click", [this] { doubleClickCell (0, 3, shift); } },
        { "ctrl click", [this] { clickCell (0, 4, ctrl); } },
        { "ctrl shift click", [this] { clickCell (1, 2, ctrl | shift); } },
        { "note", [this] { clickCell (0, 8); control<juce::Slider> (*editor, "DYN_BeatNoteSl").setValue (50, juce::sendNotificationSync); } },
        { "velocity", [this] { clickCell (0, 8); control<juce::Slider> (*editor, "DYN_BeatVeloSl").setValue (10, juce::sendNotificationSync); } },
        { "length", [this] { clickCell (0, 8); control<juce::Slider> (*editor, "DYN_BeatLengthSl").setValue (3, juce::sendNotificationSync); } },
    };
    const auto ctrlKey = juce::ModifierKeys::commandModifier;
    for (auto& c : cases)
    {
        open (userGenre, 0);
        click ("DYNBAS_Edit");
        steps (0)[2].learn = true;  // a flag for "clear learning" to clear
        const auto before = copy();
        c.edit();
        const auto after = copy();
        ASSERT_NE (after, before) << c.what;
        EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('z', ctrlKey, 0))) << c.what;
        EXPECT_EQ (copy(), before) << c.what;
        EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('y', ctrlKey, 0))) << c.what;
        EXPECT_EQ (copy(), after) << c.what;
    }

    // A step the player learned is an undo step of its own, announced by the learn broadcast.
    open (userGenre, 0);
    click ("DYNBAS_Edit");
    const auto before = copy();
    steps (1)[0].setNote (49);
    broadcasters.getBroadcaster (Broadcast::stepLearnProgress)->sendChangeMessage();
    takeBroadcasts();
    EXPECT_TRUE (editor->getUndoManager().canUndo());
    editor->undo();
    EXPECT_EQ (copy(), before);
}

TEST_F (GridEditor, PaintShowsStepsInThePaletteColoursUnderTheBeatMarks)
{
    auto& s = variant (userGenre, 0).tracks[0].beatList;
    s[4].learn = true;  // sounding, learning
    s[1].learn = true;  // silent, learning
    open (userGenre, 0);
    clickCell (1, 2);

    auto paint = [this] {
        juce::Image image (juce::Image::ARGB, G::gridWidth, G::gridHeight, true);
        juce::Graphics g (image);
        grid().paintEntireComponent (g, false);
        return image;
    };
    auto image = paint();
    auto inside = [&] (int track, int step) { return image.getPixelAt (grid().cellBounds (track, step).getCentreX(), grid().cellBounds (track, step).getCentreY()).getARGB(); };
    auto outline = [&] (int track, int step) { return image.getPixelAt (grid().cellBounds (track, step).getX(), grid().cellBounds (track, step).getCentreY()).getARGB(); };

    EXPECT_EQ (grid().getCellWidth(), 36);
    EXPECT_EQ (grid().getCellHeight(), 20);
    EXPECT_EQ (inside (0, 0), G::lightGreyColour);
    EXPECT_EQ (inside (0, 4), G::redColour);
    EXPECT_EQ (inside (0, 1), G::darkRedColour);
    EXPECT_EQ (inside (0, 2), G::darkGreyColour);
    EXPECT_EQ (outline (0, 0), G::whiteColour);
    EXPECT_EQ (outline (1, 2), G::greenColour);
    EXPECT_EQ (image.getPixelAt (0, 50).getARGB(), G::outlineColour);
    const auto background = grid().findColour (juce::ListBox::backgroundColourId).getARGB();
    EXPECT_EQ (image.getPixelAt (100, 100).getARGB(), background);  // no third track

    // Header marks of 16 steps per bar: bar (4 x 16), half (2 x 16), quarter (1 x 12), eighth (1 x 8).
    struct Mark
    {
        int step, width, height;
        bool labelled;
    };
    const Mark marks[] = { { 0, 4, 16, true }, { 8, 2, 16, true }, { 4, 1, 12, true }, { 2, 1, 8, false } };
    auto isWhite = [&] (int x, int y) { return image.getPixelAt (x, y).getARGB() == G::whiteColour; };
    // Label glyphs are smoothed, so any pixel off the background counts.
    auto anyInkIn = [&] (juce::Rectangle<int> area) {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getARGB() != background)
                    return true;
        return false;
    };
    for (auto& m : marks)
    {
        const int x = 3 + m.step * 37;
        EXPECT_TRUE (isWhite (x + m.width - 1, 2 + m.height - 1)) << m.step;
        EXPECT_FALSE (isWhite (x + m.width, 2 + m.height / 2)) << m.step;
        EXPECT_FALSE (isWhite (x, 2 + m.height)) << m.step;
        EXPECT_EQ (anyInkIn ({ x + 5, 2, 20, 9 }), m.labelled) << m.step;
    }
    EXPECT_FALSE (anyInkIn ({ 3 + 37, 2, 30, 18 }));  // step 1: no mark

    // Four tracks fill the grid's height; a file with more gets smaller rows for all of them.
    for (int t = 2; t < 5; ++t)
        copy().tracks.push_back (copy().tracks[0]);
    image = paint();
    EXPECT_EQ (grid().getCellHeight(), 16);
    EXPECT_EQ (inside (4, 0), G::lightGreyColour);
    EXPECT_LE (grid().cellBounds (4, 0).getBottom(), G::gridHeight - 1);

    // A track holding more steps than the variant plays is tinted blue.
    open (userGenre, 1);
    image = paint();
    const auto tint = juce::Colour (G::overlayColour);
    EXPECT_EQ (inside (0, 0), juce::Colour (G::lightGreyColour).overlaidWith (tint).getARGB());
    EXPECT_EQ (outline (0, 1), juce::Colour (G::whiteColour).overlaidWith (tint).getARGB());
}

namespace
{
// The pattern page with the editor in its panel slot.
struct PageWithEditor : public PatternEditorFixture
{
    PageWithEditor()
    {
        page.createUIComponents();
        page.init();
    }

    void select (int variantIndex)
    {
        page.selectGenre (userGenre);
        page.selectStyle (0);
        page.selectPart (0);
        page.selectVariant (variantIndex);
    }

    PatternGridEditor* gridEditor() { return dynamic_cast<PatternGridEditor*> (page.editorPanel()); }
    bool pageEnabled (const juce::String& id) { return control (page, id).isEnabled(); }

    PatternControlComponent page { data, broadcasters };
};
}  // namespace

TEST_F (PageWithEditor, AStepVariantGetsTheGridEditorWhichHoldsThePageUntilItsWorkIsDone)
{
    select (2);
    EXPECT_EQ (gridEditor(), nullptr);  // a MIDI variant
    select (0);
    auto* editor = gridEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getComponentID(), "DYN_EditorPanel");
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (5, 335, 790, 181));
    EXPECT_EQ (editor->getSourceVariant(), &variant (userGenre, 0));

    click (*editor, "DYNBAS_Edit");
    takeBroadcasts();
    for (auto* id : { "DYN_VariantList", "DYN_AddVariant", "DYN_GenList", "DYN_ActNote" })
        EXPECT_FALSE (pageEnabled (id)) << id;
    EXPECT_TRUE (editor->isEnabled());
    EXPECT_TRUE (control (*editor, "DYNBAS_Fix").isEnabled());

    // Add: the page marks the appended variant and selects it, in a fresh editor.
    click (*editor, "DYNBAS_Add");
    takeBroadcasts();
    ASSERT_EQ (part (userGenre).variants.size(), 4u);
    EXPECT_EQ (part (userGenre).variants.back().name, "Groove*");
    EXPECT_EQ (page.getSelection (PatternControlComponent::variantLevel), 3);
    ASSERT_NE (gridEditor(), nullptr);
    EXPECT_EQ (gridEditor()->getSourceVariant(), &part (userGenre).variants.back());
    EXPECT_TRUE (pageEnabled ("DYN_VariantList"));

    // The host's transport stops a test play of the editor too.
    editor = gridEditor();
    click (*editor, "DYNBAS_Edit");
    click (*editor, "DYNBAS_Test");
    takeBroadcasts();
    EXPECT_EQ (player().variant.load(), &editor->getWorkingCopy());
    broadcasters.getBroadcaster (Broadcast::transportStarted)->sendChangeMessage();
    takeBroadcasts();
    EXPECT_FALSE (editor->isTesting());
    EXPECT_FALSE (editor->isEnabled() && page.isEnabled());
    EXPECT_EQ (player().playState.load(), 0);
}

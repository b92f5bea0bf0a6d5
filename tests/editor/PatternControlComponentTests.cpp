// The pattern page, driven without a display: its buttons are clicked through its listener (only
// when enabled, as a user could), its sliders set and its rename editor keyed.

#include "EditorTestSupport.h"

#include "editor/patterns/DraggeableMidiSequenceLabel.h"
#include "editor/patterns/PatternControlComponent.h"
#include "patterns/PatternPlayData.h"
#include "processor/ActionBroadcasterHandler.h"
#include "processor/DataContainer.h"

#include "editor/patterns/PatternButtonImages.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using Level = PatternControlComponent::Level;

// A factory genre and a user genre; "Mine" has two styles, its first style two parts, its first
// part a MIDI and a step variant.
const char* const patternFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<Patterns key="45" stopKey="44" muteKey="46" version="1.0">
  <Genre name="Factory" key="30" fromMan="1">
    <Style name="Rock" key="31">
      <Part name="Intro" bars="1" key="32">
        <Variant name="A" prob="1.00" beats="4"><Track id="1" beats="0361270050----------0381270050----------"/></Variant>
      </Part>
    </Style>
  </Genre>
  <Genre name="Mine" key="-1" fromMan="0">
    <Style name="S1" key="40">
      <Part name="P1" bars="1" key="41">
        <Variant midi="true" name="V1" prob="0.50" sigNum="4" sigDenum="4"><Events>0.000,36,1.000,0.250</Events></Variant>
        <Variant name="V2" prob="0.50" beats="4"><Track id="2" beats="0421000025----------0421000025----------"/></Variant>
      </Part>
      <Part name="P2" bars="2" key="42"/>
    </Style>
    <Style name="S2" key="43"/>
  </Genre>
</Patterns>
)";

// The fixture writes the pattern XML to a fresh temporary folder, reads it into a
// PatternsDefinition, and builds a PatternPlayData and the page over that tree. It also offers
// lookups of the page's child controls by component ID.
struct PatternPage : public ::testing::Test
{
    PatternPage()
    {
        // The page and the player look up broadcasters by number, so ids 0..35 are registered
        // before either is built.
        for (int i = 0; i < 36; ++i)
            broadcasters.addBroadcaster (i);
        folder.createDirectory();
        file.replaceWithText (patternFile);
        data.patterns = std::make_unique<PatternsDefinition>();
        data.patterns->filePath = file.getFullPathName();
        ErrorInfo errors;
        // readFile reports into errors. A failed parse only fails the expectation, and
        // construction carries on.
        data.patterns->readFile (errors);
        EXPECT_FALSE (errors.error) << errors.messages.joinIntoString ("\n").toStdString();
        data.patternPlayData = std::make_unique<PatternPlayData> (data.patterns.get(), nullptr, &broadcasters);
        // The page is created, then its child controls are built and initialised in that order,
        // before any test looks a control up.
        page = std::make_unique<PatternControlComponent> (data, broadcasters);
        page->createUIComponents();
        page->init();
    }

    ~PatternPage() override
    {
        // The page is destroyed before the folder is deleted, so nothing it holds still refers to
        // the pattern file.
        page.reset();
        folder.deleteRecursively();
    }

    template <typename T = juce::Component>
    T& control (const juce::String& id)
    {
        // The cast checks both the id and the type. A missing or wrong control throws with its id
        // instead of handing back a null reference.
        auto* c = dynamic_cast<T*> (page->findChildWithID (id));
        if (c == nullptr)
            throw std::runtime_error ("no control " + id.toStdString());
        return *c;
    }

    bool enabled (const juce::String& id) { return control (id).isEnabled(); }

    // Clicks like a user: a disabled button cannot be clicked.
    void click (const juce::String& id)
    {
        auto& button = control<juce::Button> (id);
        // ASSERT_TRUE returns from this void helper on failure, so a disabled button is never
        // passed to buttonClicked.
        ASSERT_TRUE (button.isEnabled()) << id;
        page->buttonClicked (&button);
    }

    void select (int genre, int style = -1, int part = -1, int variant = -1)
    {
        // Levels are selected top down, and -1 marks a level the caller leaves unselected.
        page->selectGenre (genre);
        page->selectStyle (style);
        page->selectPart (part);
        page->selectVariant (variant);
    }

    // Whole trees are compared as serialised XML text.
    std::string xmlOf (const PatternsDefinition& patterns) { return patterns.createXml()->toString().toStdString(); }

    PatternsDefinition& tree() { return *data.patterns; }

    // getNonexistentChildFile yields an unused name, so runs never share a folder.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("patternpage", "") };
    juce::File file { folder.getChildFile ("Drums.ptn") };
    ActionBroadcasterHandler broadcasters;
    DataContainer data;
    std::unique_ptr<PatternControlComponent> page;
};

// Ids of the column controls, by level, for the tables below.
const char* const addIds[] = { "DYN_AddGen", "DYN_AddStyle", "DYN_AddPart", "DYN_AddVariant" };
// These tables are indexed by Level, genre through variant as 0..3.
const char* const copyIds[] = { "DYN_CopyGen", "DYN_CopyStyle", "DYN_CopyPart", "DYN_CopyVariant" };
const char* const pasteIds[] = { "DYN_PasteGen", "DYN_PasteStyle", "DYN_PastePart", "DYN_PasteVariant" };
const char* const upIds[] = { "DYN_GenMoveUp", "DYN_StyleMoveUp", "DYN_PartMoveUp", "DYN_VariantMoveUp" };
const char* const downIds[] = { "DYN_GenMoveDown", "DYN_StyleMoveDown", "DYN_PartMoveDown", "DYN_VariantMoveDown" };
const char* const listIds[] = { "DYN_GenList", "DYN_StyleList", "DYN_PartList", "DYN_VariantList" };
}  // namespace

TEST_F (PatternPage, FactoryGenreKeepsItsContentsClosedWhileCopyAndExportWork)
{
    struct Case
    {
        const char* id;
        bool factory;  // enabled with the factory genre's variant selected
        bool user;     // enabled with the user genre's variant selected
    };
    // SwapBars is off in both genres because each selected part has one bar. Save is off because
    // nothing has changed yet.
    const Case cases[] = {
        { "DYN_AddGen", true, true },
        { "DYN_DelGen", false, true },
        { "DYN_CopyGen", true, true },
        { "DYN_ExportGen", true, true },
        { "DYN_ImportGen", true, true },
        { "DYN_AddStyle", false, true },
        { "DYN_DelStyle", false, true },
        { "DYN_ImportStyle", false, true },
        { "DYN_CopyStyle", true, true },
        { "DYN_ExportStyle", true, true },
        { "DYN_AddPart", false, true },
        { "DYN_DelPart", false, true },
        { "DYN_ImportPart", false, true },
        { "DYN_CopyPart", true, true },
        { "DYN_NrBars", false, true },
        { "DYN_SwapBars", false, false },
        { "DYN_AddVariant", false, true },
        { "DYN_DelVariant", false, true },
        { "DYN_ImportVariant", false, true },
        { "DYN_CopyVariant", true, true },
        { "DYN_ExportVariant", true, true },
        { "DYN_Midi", false, true },
        { "DYN_TestVariant", true, true },
        { "DYN_GenNote", true, true },
        { "DYN_PartList", true, true },
        { "DYN_VariantList", true, true },
        { "DYN_Save", false, false },
    };
    for (bool factory : { true, false })
    {
        // The genre under test is selected with its first style, part and variant, and each
        // control must then be enabled exactly as its column says.
        select (factory ? 0 : 1, 0, 0, 0);
        for (auto& c : cases)
            EXPECT_EQ (enabled (c.id), factory ? c.factory : c.user) << c.id << (factory ? " factory" : " user");
    }

    // A copied style can be pasted into the user genre but not into the factory genre.
    select (1, 1);
    // This copies S2, the user genre's second style.
    click ("DYN_CopyStyle");
    select (0);
    // With the factory genre selected, a copied style cannot be pasted.
    EXPECT_FALSE (enabled ("DYN_PasteStyle"));
    select (1);
    EXPECT_TRUE (enabled ("DYN_PasteStyle"));

    // Copying a factory genre and pasting it works, and the copy stays factory-made.
    select (0);
    click ("DYN_CopyGen");
    // Pasting a genre appends it with "_copy" added to its name, and keeps its fromMan flag.
    click ("DYN_PasteGen");
    EXPECT_EQ (tree().genres.back().name, "Factory_copy");
    EXPECT_TRUE (tree().genres.back().fromMan);
}

TEST_F (PatternPage, PasteAppendsADeepCopyNamedCopyAndSelectsIt)
{
    struct Case
    {
        Level level;
        int genre, style, part, variant;
        const char* expectedName;
    };
    const Case cases[] = {
        { Level::genreLevel, 1, -1, -1, -1, "Mine_copy" },
        { Level::styleLevel, 1, 0, -1, -1, "S1_copy" },
        { Level::partLevel, 1, 0, 0, -1, "P1_copy" },
        { Level::variantLevel, 1, 0, 0, 1, "V2_copy" },
    };
    for (auto& c : cases)
    {
        select (c.genre, c.style, c.part, c.variant);
        // Copy then paste at one level: the copy lands as the last row of its list.
        click (copyIds[c.level]);
        click (pasteIds[c.level]);
        // The paste selects the new last row and clears every lower level's selection.
        const int last = page->getSelection (c.level);
        auto* list = &control<juce::ListBox> (listIds[c.level]);
        EXPECT_EQ (list->getModel()->getNumRows() - 1, last) << c.expectedName;
        EXPECT_EQ (list->getSelectedRow(), last) << c.expectedName;
        for (int lower = c.level + 1; lower < 4; ++lower)
            EXPECT_EQ (page->getSelection ((Level) lower), -1);
    }
    // The tree holds the copies at the end of their owners, and they are copies, not shared nodes.
    auto& mine = tree().genres[1];
    // Pasting appended the genre copy after Mine, so genres[1] is still the original Mine.
    EXPECT_EQ (tree().genres.back().name, "Mine_copy");
    EXPECT_EQ (mine.styles.back().name, "S1_copy");
    EXPECT_EQ (mine.styles[0].parts.back().name, "P1_copy");
    ASSERT_EQ (mine.styles[0].parts[0].variants.size(), 3u);
    auto& pasted = mine.styles[0].parts[0].variants.back();
    EXPECT_EQ (pasted.name, "V2_copy");
    // Changing the pasted variant's first step must leave V2's step at 42, which shows the paste
    // made a deep copy rather than sharing the node.
    pasted.tracks[0].beatList[0].setNote (50);
    EXPECT_EQ (mine.styles[0].parts[0].variants[1].tracks[0].beatList[0].note, 42);
    EXPECT_TRUE (tree().needsSaving());
}

TEST_F (PatternPage, MovingTheFirstRowUpOrTheLastRowDownChangesNothing)
{
    struct Case
    {
        Level level;
        int genre, style, part, variant;
        const char* button;
    };
    const Case cases[] = {
        { Level::genreLevel, 0, -1, -1, -1, upIds[0] },
        { Level::genreLevel, 1, -1, -1, -1, downIds[0] },
        { Level::styleLevel, 1, 0, -1, -1, upIds[1] },
        { Level::styleLevel, 1, 1, -1, -1, downIds[1] },
        { Level::partLevel, 1, 0, 0, -1, upIds[2] },
        { Level::partLevel, 1, 0, 1, -1, downIds[2] },
        { Level::variantLevel, 1, 0, 0, 0, upIds[3] },
        { Level::variantLevel, 1, 0, 0, 1, downIds[3] },
    };
    // Each case picks a first row with Up or a last row with Down, so neither the selection nor
    // the serialised tree may change, and nothing is marked for saving.
    const auto before = xmlOf (tree());
    for (auto& c : cases)
    {
        select (c.genre, c.style, c.part, c.variant);
        const int row = page->getSelection (c.level);
        click (c.button);
        EXPECT_EQ (page->getSelection (c.level), row) << c.button;
        EXPECT_EQ (xmlOf (tree()), before) << c.button;
        EXPECT_FALSE (tree().needsSaving()) << c.button;
    }
    // A move that has room swaps the rows and follows the moved entry.
    select (1, 0, 0, 0);
    // V1 moves below V2, and the selection follows it to row 1.
    click ("DYN_VariantMoveDown");
    EXPECT_EQ (tree().genres[1].styles[0].parts[0].variants[1].name, "V1");
    EXPECT_EQ (page->getSelection (Level::variantLevel), 1);
}

TEST_F (PatternPage, RenameStoresOnReturnOnlyAndKeepsTheOldNameOnEscapeOrFocusLoss)
{
    select (1, 0);
    struct Case
    {
        const char* key;
        const char* expectedName;
    };
    // Each pass ends the same edit in a different way. Only Return stores "Verse" and marks the
    // style modified.
    for (auto& c : { Case { "escape", "S1" }, Case { "focus", "S1" }, Case { "return", "Verse" } })
    {
        // This opens the rename editor over style row 0 with the current name.
        page->beginRename (Level::styleLevel, 0);
        auto& editor = control<juce::TextEditor> ("DYN_StyleNameEd");
        EXPECT_EQ (editor.getText(), "S1");
        page->updateControls();  // as any broadcast does: the rename under way stays usable
        EXPECT_TRUE (editor.isEnabled());
        // setText with false sends no change message, so nothing is stored before the key or focus
        // event.
        editor.setText ("Verse", false);
        if (juce::String (c.key) == "escape")
            page->textEditorEscapeKeyPressed (editor);
        else if (juce::String (c.key) == "return")
            page->textEditorReturnKeyPressed (editor);
        else
        {
            // The focus-loss path completes through a queued message, hence the drain before the
            // checks.
            page->textEditorFocusLost (editor);
            quorvane::test::runPendingMessages();
        }
        // The editor is removed in every case, whichever way the edit ended.
        EXPECT_EQ (page->findChildWithID ("DYN_StyleNameEd"), nullptr) << c.key;
        EXPECT_EQ (tree().genres[1].styles[0].name, c.expectedName) << c.key;
        EXPECT_EQ (tree().genres[1].styles[0].modified, juce::String (c.key) == "return") << c.key;
    }
}

TEST_F (PatternPage, ListSelectionAndDoubleClickReachThePageThroughTheirBroadcasts)
{
    // Row selection reaches the page through a broadcast message, so the drain must run before the
    // page's selection is read.
    control<juce::ListBox> ("DYN_GenList").selectRow (1);
    quorvane::test::runPendingMessages();
    EXPECT_EQ (page->getSelection (Level::genreLevel), 1);
    // Selecting Mine fills the style list with its two styles.
    EXPECT_EQ (control<juce::ListBox> ("DYN_StyleList").getModel()->getNumRows(), 2);

    // The style column's rename broadcast is firstRenameBroadcast + 1, with the row in firstInt.
    // It selects that row and opens the editor on its name.
    auto* rename = broadcasters.getBroadcaster (PatternControlComponent::firstRenameBroadcast + 1);
    rename->firstInt = 1;
    rename->sendChangeMessage();
    quorvane::test::runPendingMessages();
    EXPECT_EQ (page->getSelection (Level::styleLevel), 1);
    EXPECT_EQ (control<juce::TextEditor> ("DYN_StyleNameEd").getText(), "S2");
}

TEST_F (PatternPage, HostTransportDisablesThePageAndStopsATestPlay)
{
    auto& player = *data.patternPlayData;
    select (1, 0, 0);
    // Starting a part test stores the part in the player and sets its play state and test mode.
    click ("DYN_TestPart");
    EXPECT_TRUE (page->isTesting());
    EXPECT_EQ (player.playState.load(), 2);
    EXPECT_EQ (player.testMode.load(), 2);
    EXPECT_EQ (player.part.load(), &tree().genres[1].styles[0].parts[0]);
    // While the test plays, every column control is locked except the running test's toggle, and
    // captions stay enabled.
    EXPECT_FALSE (enabled ("DYN_AddVariant"));  // only the running test's toggle stays usable
    EXPECT_TRUE (enabled ("DYN_TestPart"));
    EXPECT_TRUE (enabled ("DYN_PartTitle") && enabled ("DYN_StopNoteCaption"));  // captions stay readable

    // A transport start disables the whole page and ends the test, clearing the player's part.
    broadcasters.getBroadcaster (PatternControlComponent::transportStartedBroadcast)->sendChangeMessage();
    quorvane::test::runPendingMessages();
    EXPECT_FALSE (page->isEnabled());
    EXPECT_FALSE (page->isTesting());
    EXPECT_EQ (player.playState.load(), 0);
    EXPECT_EQ (player.part.load(), nullptr);

    // A transport stop re-enables the page and its column controls.
    broadcasters.getBroadcaster (PatternControlComponent::transportStoppedBroadcast)->sendChangeMessage();
    quorvane::test::runPendingMessages();
    EXPECT_TRUE (page->isEnabled());
    EXPECT_TRUE (enabled ("DYN_AddVariant"));
}

TEST_F (PatternPage, TestPlayWhilePlayingFromTheKeyboardLeavesThePlayerAloneUntilClickedAgain)
{
    auto& player = *data.patternPlayData;
    auto* keyboardPart = &tree().genres[0].styles[0].parts[0];
    // The player is set up as if playing the factory part from the keyboard before the test button
    // is pressed.
    player.part = keyboardPart;
    player.playState = 1;
    select (1, 0, 0);
    // The toggle turns on, but the player keeps its keyboard part, state and test mode untouched.
    click ("DYN_TestPart");
    EXPECT_TRUE (control<juce::Button> ("DYN_TestPart").getToggleState());
    EXPECT_EQ (player.playState.load(), 1);
    EXPECT_EQ (player.part.load(), keyboardPart);
    EXPECT_EQ (player.testMode.load(), 0);

    // The second click turns the toggle off and stops the player, clearing its part.
    click ("DYN_TestPart");
    EXPECT_FALSE (control<juce::Button> ("DYN_TestPart").getToggleState());
    EXPECT_EQ (player.playState.load(), 0);
    EXPECT_EQ (player.part.load(), nullptr);
}

TEST_F (PatternPage, PlaybackChangeReleasesTheTestToggleOnlyWhenThePlayerStopped)
{
    auto& player = *data.patternPlayData;
    auto* playbackChanged = broadcasters.getBroadcaster (PatternPlayData::playbackChangedNotification);
    select (1, 0, 0, 0);
    click ("DYN_TestVariant");

    // A cycle queued while the test plays: the toggle stays on and the page stays locked.
    player.playState = 4;
    playbackChanged->sendChangeMessage();
    quorvane::test::runPendingMessages();
    EXPECT_TRUE (control<juce::Button> ("DYN_TestVariant").getToggleState());
    EXPECT_FALSE (enabled ("DYN_AddVariant"));

    // The player stopped by itself (its pattern ended, or a stop key): the page is free again,
    // and the player's own state is left as the player set it.
    player.playState = 0;
    // This genre is set only to check that the page leaves the player's fields alone when it
    // releases the toggle.
    player.genre = &tree().genres[0];
    playbackChanged->sendChangeMessage();
    quorvane::test::runPendingMessages();
    EXPECT_FALSE (page->isTesting());
    EXPECT_TRUE (enabled ("DYN_AddVariant"));
    EXPECT_TRUE (enabled ("DYN_TestVariant"));
    EXPECT_EQ (player.genre.load(), &tree().genres[0]);
}

TEST_F (PatternPage, BarsToggleGivesThePartAndEveryVariantOneOrTwoBarsAndKeepsTheSteps)
{
    auto& part = tree().genres[1].styles[0].parts[0];  // one bar: V1 MIDI, V2 four steps
    // The MIDI variant's event count must survive the change to two bars unchanged.
    const auto events = part.variants[0].events.size();
    // The modified flags are cleared so that only the bars toggle can set them.
    tree().resetModified();
    select (1, 0, 0);
    // SwapBars needs two bars, so it stays disabled for this one-bar part.
    EXPECT_FALSE (enabled ("DYN_SwapBars"));

    click ("DYN_NrBars");
    EXPECT_TRUE (control<juce::Button> ("DYN_NrBars").getToggleState());
    EXPECT_TRUE (enabled ("DYN_SwapBars"));
    EXPECT_EQ (part.bars, 2);
    EXPECT_TRUE (part.modified);
    for (auto& variant : part.variants)
    {
        EXPECT_EQ (variant.bars, 2) << variant.name;
        EXPECT_TRUE (variant.modified) << variant.name;
    }
    EXPECT_EQ (part.variants[0].events.size(), events);
    // The step track grows by an empty second bar; its first bar is kept.
    auto& steps = part.variants[1].tracks[0].beatList;
    // Four steps per bar: the step track goes from 4 to 8 entries, and the new second bar is
    // silent.
    ASSERT_EQ (steps.size(), 8u);
    EXPECT_EQ (steps[0].note, 42);
    EXPECT_EQ (steps[2].note, 42);
    for (size_t i = 4; i < 8; ++i)
        EXPECT_FALSE (steps[i].isSounding()) << i;

    // Back to one bar: the steps stay, so a second toggle brings the second bar back unchanged.
    steps[5].setNote (50);
    steps[5].setVelocity (1.0f);
    click ("DYN_NrBars");
    EXPECT_FALSE (control<juce::Button> ("DYN_NrBars").getToggleState());
    EXPECT_FALSE (enabled ("DYN_SwapBars"));
    EXPECT_EQ (part.bars, 1);
    EXPECT_EQ (part.variants[0].bars, 1);
    EXPECT_EQ (part.variants[1].bars, 1);
    click ("DYN_NrBars");
    EXPECT_EQ (part.variants[1].tracks[0].beatList[5].note, 50);
}

TEST_F (PatternPage, SwapBarsExchangesTheBarsOfEveryTwoBarVariant)
{
    auto& part = tree().genres[1].styles[0].parts[1];  // two bars, no variants yet
    PatternVariantDefinition steps;
    steps.name = "Steps";
    steps.beats = 4;
    steps.bars = 2;
    auto& track = steps.tracks.emplace_back();
    track.beats = 4;
    track.bars = 2;
    // Eight steps make two four-step bars; only steps 0 and 4 are set, one per bar.
    track.beatList.resize (8);
    track.beatList[0] = { false, false, 36, 1.0f, 2.0 };
    track.beatList[4] = { false, false, 38, 0.5f, 1.0 };
    PatternVariantDefinition midi;
    midi.name = "Midi";
    midi.midi = true;
    midi.beats = 4;
    midi.bars = 2;
    // Events are ppq, note, velocity, length. With 4 beats a bar, events at 0 and 1.5 are in bar
    // one, and events at 4.0 and 6.5 are in bar two.
    midi.events = { { 0.0, 36, 1.0f, 0.5 }, { 1.5, 37, 0.8f, 0.25 }, { 4.0, 38, 0.6f, 1.0 }, { 6.5, 39, 0.4f, 0.5 } };
    PatternVariantDefinition oneBar = midi;  // a one-bar variant in a two-bar part is left alone
    oneBar.name = "OneBar";
    oneBar.bars = 1;
    part.variants = { steps, midi, oneBar };
    // The modified flags are cleared and the tree serialised, so the double swap can be compared
    // against this state.
    tree().resetModified();
    const auto before = xmlOf (tree());

    // This selects P2, the two-bar part.
    select (1, 0, 1);
    click ("DYN_SwapBars");
    auto& swappedSteps = part.variants[0].tracks[0].beatList;
    // Steps 0 and 4 trade places along with their lengths.
    EXPECT_EQ (swappedSteps[0].note, 38);
    EXPECT_EQ (swappedSteps[0].length, 1.0);
    EXPECT_EQ (swappedSteps[4].note, 36);
    EXPECT_EQ (swappedSteps[4].length, 2.0);
    // The second bar's events come first, moved back by a bar; the first bar's follow, moved on.
    auto eventsOf = [] (const PatternVariantDefinition& variant) {
        std::vector<std::string> text;
        for (auto& e : variant.events)
            text.push_back ((juce::String (e.ppq) + " " + juce::String (e.note) + " " + juce::String (e.velocity) + " " + juce::String (e.length)).toStdString());
        return text;
    };
    // Second-bar events move back by 4 ppq (4.0→0, 6.5→2.5), and first-bar events move on by 4
    // (0→4, 1.5→5.5).
    EXPECT_EQ (eventsOf (part.variants[1]), (std::vector<std::string> { "0 38 0.6 1", "2.5 39 0.4 0.5", "4 36 1 0.5", "5.5 37 0.8 0.25" }));
    // The one-bar variant is not swapped.
    EXPECT_EQ (eventsOf (part.variants[2]), eventsOf (oneBar));
    EXPECT_TRUE (part.variants[0].modified && part.variants[1].modified);
    EXPECT_TRUE (tree().needsSaving());

    // Swapping again restores the tree.
    click ("DYN_SwapBars");
    // Swapping twice must give back exactly the serialised tree from before.
    EXPECT_EQ (xmlOf (tree()), before);
}

TEST_F (PatternPage, CancelledImportIsReportedOnlyInTheStyleColumn)
{
    auto* report = broadcasters.getBroadcaster (PatternControlComponent::errorReportBroadcast);
    select (1, 0, 0, 0);
    const auto before = xmlOf (tree());
    for (int level = 0; level < 4; ++level)
    {
        report->messages.clear();
        // An empty File stands for a cancelled file dialog. Only the style column reports it, and
        // no level changes the tree.
        page->importFrom ((Level) level, juce::File());
        const juce::StringArray expected = level == Level::styleLevel ? juce::StringArray ("Empty import path") : juce::StringArray();
        EXPECT_EQ (report->messages, expected) << level;
    }
    EXPECT_EQ (xmlOf (tree()), before);
}

TEST_F (PatternPage, ExportThenImportAppendsTheBranchAndBadFilesAreReported)
{
    select (1, 0, 1);
    // Exporting P2 appends the ".pxc" extension to the path it is given.
    page->exportTo (Level::partLevel, folder.getChildFile ("part"));  // ".pxc" is appended
    ASSERT_TRUE (folder.getChildFile ("part.pxc").existsAsFile());
    // Importing the file appends a copy of P2 as the third part and selects it.
    page->importFrom (Level::partLevel, folder.getChildFile ("part.pxc"));
    auto& parts = tree().genres[1].styles[0].parts;
    ASSERT_EQ (parts.size(), 3u);
    EXPECT_EQ (parts.back().name, "P2");
    EXPECT_EQ (parts.back().bars, 2);
    EXPECT_EQ (page->getSelection (Level::partLevel), 2);

    auto* report = broadcasters.getBroadcaster (PatternControlComponent::errorReportBroadcast);
    report->messages.clear();
    // A part file offered to the style column is rejected with a message, and no style is added.
    page->importFrom (Level::styleLevel, folder.getChildFile ("part.pxc"));
    EXPECT_EQ (report->messages, juce::StringArray ("Not a valid Style import file"));
    EXPECT_EQ (tree().genres[1].styles.size(), 2u);
}

TEST_F (PatternPage, EditsSavedAndReadBackHoldExactlyTheseChangesAndTheBackupHoldsTheOldFile)
{
    const auto original = file.loadFileAsString();

    // The same edits, made directly on a copy of the tree, give the expected file.
    PatternsDefinition expected = tree();
    {
        auto& mine = expected.genres[1];
        mine.styles.push_back (mine.styles[0]);
        mine.styles.back().name = "S1_copy";
        PatternStyleDefinition added;
        added.name = "New";
        mine.styles.push_back (added);
        mine.swapStyles (0, 1);
        mine.styles[3].name = "Chorus";
        mine.styles[3].key = 60;
        expected.key = 48;
    }

    select (1, 0);
    click ("DYN_CopyStyle");
    click ("DYN_PasteStyle");  // S1, S2, S1_copy
    // Adding a style selects the new row, so S1 is selected again before it is moved down.
    click ("DYN_AddStyle");    // ..., New (selected)
    select (1, 0);
    click ("DYN_StyleMoveDown");  // S2, S1, S1_copy, New
    page->beginRename (Level::styleLevel, 3);
    auto& editor = control<juce::TextEditor> ("DYN_StyleNameEd");
    editor.setText ("Chorus", false);
    page->textEditorReturnKeyPressed (editor);
    // The style-note slider sets the key of the selected style, which is row 3 after the rename.
    // The act-note slider sets the pattern's own key.
    control<juce::Slider> ("DYN_StyleNote").setValue (60, juce::sendNotificationSync);
    control<juce::Slider> ("DYN_ActNote").setValue (48, juce::sendNotificationSync);
    // The label names note 60 as C3.
    EXPECT_EQ (control<juce::Label> ("DYN_StyleNoteLb").getText(), "C3");
    EXPECT_TRUE (enabled ("DYN_Save"));

    // Saving clears the dirty state and first keeps the old file alongside it with the .ptx
    // extension.
    click ("DYN_Save");
    EXPECT_FALSE (enabled ("DYN_Save"));
    EXPECT_EQ (file.withFileExtension (".ptx").loadFileAsString(), original);

    PatternsDefinition reread;
    reread.filePath = file.getFullPathName();
    ErrorInfo errors;
    reread.readFile (errors);
    EXPECT_FALSE (errors.error);
    // The file read back must match the hand-built tree exactly, so the save holds these edits and
    // nothing else.
    EXPECT_EQ (xmlOf (reread), xmlOf (expected));
}

namespace
{
// The notes of a type-0 clip file as "on tick note velocity" and "off tick note"; silent steps
// (note 0) are left out. Fails the test when the file is not a type-0 MIDI file.
std::vector<std::string> clipNotes (const juce::File& file)
{
    juce::FileInputStream stream (file);
    juce::MidiFile midi;
    int type = -1;
    // readFrom reports the file's type through the pointer. Any type other than 0 fails the test.
    EXPECT_TRUE (stream.openedOk() && midi.readFrom (stream, false, &type));
    EXPECT_EQ (type, 0);
    std::vector<std::string> notes;
    // Only a single-track file is read further; otherwise an empty list is returned after the
    // failed expectations.
    if (midi.getNumTracks() != 1)
        return notes;
    for (auto* event : *midi.getTrack (0))
    {
        auto& m = event->message;
        // MidiFile keeps timestamps in ticks when read, so they are printed as whole ticks.
        const auto tick = std::to_string ((int) m.getTimeStamp());
        if (m.isTrackNameEvent())
            notes.push_back ("name " + tick + " " + m.getTextFromTextMetaEvent().toStdString());
        else if (m.isNoteOn() && m.getNoteNumber() != 0)
            notes.push_back ("on " + tick + " " + std::to_string (m.getNoteNumber()) + " " + std::to_string (m.getVelocity()));
        else if (m.isNoteOff() && m.getNoteNumber() != 0)
            notes.push_back ("off " + tick + " " + std::to_string (m.getNoteNumber()));
    }
    return notes;
}
}  // namespace

TEST_F (PatternPage, PartVariantAndKeyLabelsDragOutTheirClips)
{
    select (0, 0, 0);
    // Returns the drag label that is row 0 of a list, and throws when that row is not one.
    auto row = [this] (const char* listId) -> DraggeableMidiSequenceLabel& {
        auto* label = dynamic_cast<DraggeableMidiSequenceLabel*> (control<juce::ListBox> (listId).getComponentForRowNumber (0));
        if (label == nullptr)
            throw std::runtime_error ("no drag row in " + std::string (listId));
        return *label;
    };
    struct Case
    {
        const char* name;
        DraggeableMidiSequenceLabel* label;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // Pattern key 45 with the genre, style and part keys 30, 31 and 32, for one quarter note.
        { "part", &row ("DYN_PartList"), { "on 0 45 100", "on 0 30 100", "on 0 31 100", "on 0 32 100", "off 240 45", "off 240 30", "off 240 31", "off 240 32" } },
        // Four steps in a 4/4 bar: a quarter note (240 ticks) each; lengths 0.5 steps.
        { "variant", nullptr, { "on 0 36 127", "off 120 36", "on 480 38 127", "off 600 38" } },
        { "mute", &control<DraggeableMidiSequenceLabel> ("DYN_MuteKeyLb"), { "name 0 Mute", "on 0 45 100", "on 0 46 100", "off 240 46", "off 480 45" } },
        { "stop", &control<DraggeableMidiSequenceLabel> ("DYN_StopNoteLb"), { "name 0 Stop", "on 0 45 100", "on 0 44 100", "off 240 45", "off 240 44" } },
    };
    for (auto& c : cases)
    {
        if (c.label == nullptr)
            page->selectVariant (0);
        auto& label = c.label != nullptr ? *c.label : row ("DYN_VariantList");
        const auto clip = folder.getChildFile (juce::String (c.name) + ".mid");
        ASSERT_TRUE (label.writeDragFile (clip)) << c.name;
        auto notes = clipNotes (clip);
        auto expected = c.expected;
        // Both lists are sorted, so the order of notes that share a tick does not matter.
        std::sort (notes.begin(), notes.end());
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (notes, expected) << c.name;
    }

    // A drag file that cannot be written starts no drag.
    const auto blocker = folder.getChildFile ("blocker");
    // "blocker" is a file, so no path beneath it can be created and the drag file cannot be
    // written.
    blocker.replaceWithText ("x");
    auto& part = row ("DYN_PartList");
    // startDrag returns false and leaves the label not dragging.
    EXPECT_FALSE (part.startDrag (blocker.getChildFile ("QuorvaneDnD.mid")));
    EXPECT_FALSE (part.isDragging());
}

TEST (PatternButtonImages, EverySymbolIsDrawnAndDistinctAndTogglesChangeWhenOn)
{
    using Symbol = PatternButtonImages::Symbol;
    const Symbol symbols[] = { Symbol::add, Symbol::remove, Symbol::copy, Symbol::paste, Symbol::importFile, Symbol::exportFile,
                               Symbol::up, Symbol::down, Symbol::play, Symbol::swapBars, Symbol::bars, Symbol::midi,
                               Symbol::record, Symbol::addTrack, Symbol::deleteTrack };
    // The pixels of a picture as text, so that two pictures compare by content.
    auto pixels = [] (const juce::Image& image) {
        std::string text;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                text += image.getPixelAt (x, y).getAlpha() > 127 ? '#' : '.';
        return text;
    };
    std::set<std::string> seen;
    for (auto symbol : symbols)
    {
        const auto image = PatternButtonImages::draw (symbol);
        // Every symbol is drawn on a 20×20 image.
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 20, 20));
        const auto drawn = pixels (image);
        EXPECT_NE (drawn.find ('#'), std::string::npos) << (int) symbol;
        // insert fails for a picture already seen, which flags two symbols drawn the same.
        EXPECT_TRUE (seen.insert (drawn).second) << "same picture as another symbol: " << (int) symbol;
    }
    for (auto toggle : { Symbol::play, Symbol::bars, Symbol::midi, Symbol::record })
        EXPECT_NE (pixels (PatternButtonImages::draw (toggle, false)), pixels (PatternButtonImages::draw (toggle, true))) << (int) toggle;
}

TEST_F (PatternPage, SnapshotForInspection)
{
    page->setSize (800, 520);
    select (1, 0, 0, 1);
    // The page draws over the editor's dark background.
    juce::Image snapshot (juce::Image::ARGB, 800, 520, true);
    {
        juce::Graphics g (snapshot);
        // The background is filled first, so the semi-transparent page renders as it would over
        // the editor.
        g.fillAll (juce::Colour (0xff202428));
        page->paintEntireComponent (g, true);
    }
    const auto out = juce::File (QUORVANE_BINARY_DIR).getChildFile ("pattern-page.png");
    juce::FileOutputStream stream (out);
    // FileOutputStream opens at the end of an existing file, so the position is reset and the file
    // truncated to leave no bytes from an older snapshot.
    stream.setPosition (0);
    stream.truncate();
    juce::PNGImageFormat().writeImageToStream (snapshot, stream);
    EXPECT_TRUE (stream.openedOk());
}

TEST_F (PatternPage, DragRowsSelectOnMouseDownAndRenameOnDoubleClick)
{
    select (1, 0);
    auto* row = dynamic_cast<DraggeableMidiSequenceLabel*> (control<juce::ListBox> ("DYN_PartList").getComponentForRowNumber (1));
    ASSERT_NE (row, nullptr);
    // A single-click mouse event targeting the part row itself.
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, row,
                                  row, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    // Mouse-down selects the row through a queued broadcast, which the drain delivers.
    row->mouseDown (press);
    quorvane::test::runPendingMessages();
    EXPECT_EQ (page->getSelection (Level::partLevel), 1);

    // A double-click opens the part rename editor on the row's name, P2.
    row->mouseDoubleClick (press);
    quorvane::test::runPendingMessages();
    EXPECT_EQ (control<juce::TextEditor> ("DYN_PartNameEd").getText(), "P2");
}

/*
 * An editor for one pattern variant that works on a private copy of it. The tree is written only
 * when Fix or Add is pressed. The pattern player reaches the copy through its editedCopy and
 * learnVariant pointers, so every write to the copy or to the tree happens under the player's
 * tree-edit lock, taken through CopyLock. Undo history keeps whole before/after copies. Edits go
 * through performEdit or a begin/endEditGesture pair. Changes the player makes on its own, by
 * learning into the copy, are turned into "Learn" steps before each new step, undo or redo.
 * setVariantOrigin binds a variant and resets the history; update then refreshes the shared
 * controls before the editor-specific ones.
 */
#include "editor/patterns/PatternControlEditorBase.h"

#include "editor/UIControlsFactory.h"
#include "editor/patterns/PatternButtonImages.h"
#include "patterns/PatternPlayData.h"
#include "processor/ActionBroadcasterHandler.h"
#include "processor/DataContainer.h"

#include <optional>

namespace
{
// Layout of the right-hand button column: every button there is 40 by 20 at x 748, placed every 22
// pixels from y 3 down to y 135.
constexpr int buttonColumnX = 748;
constexpr int buttonWidth = 40;
constexpr int buttonHeight = 20;
constexpr int stepsPerBarX = 60;
constexpr int stepsPerBarWidth = 25;
// Each CopySwap counts one unit, so this keeps about the last 100 steps.
constexpr int undoHistoryTransactions = 100;

// Holds the player out of the tree (and the working copy) while the message thread writes.
class CopyLock
{
public:
    // With no player there is nothing to hold off, so no lock is taken.
    explicit CopyLock (PatternPlayData* player)
    {
        if (player != nullptr)
            edit.emplace (*player);
    }

private:
    // Empty when there is no player; otherwise the lock lasts as long as the CopyLock.
    std::optional<PatternPlayData::ScopedTreeEdit> edit;
};
}  // namespace

//==============================================================================
// One step of the history: the whole working copy before and after. Undo and redo write the copy
// in place, so the player's pointers to it stay valid.
class PatternControlEditorBase::CopySwap : public juce::UndoableAction
{
public:
    CopySwap (PatternControlEditorBase& owner, PatternVariantDefinition beforeEdit, PatternVariantDefinition afterEdit)
        : editor (owner), before (std::move (beforeEdit)), after (std::move (afterEdit))
    {
    }

    // UndoManager::perform calls this at once when the step is added, when the copy already holds
    // the new state.
    bool perform() override
    {
        // The edit itself already made the copy; only a redo has to write it.
        if (std::exchange (firstPerform, false))
            return true;
        editor.restoreCopy (after);
        return true;
    }

    bool undo() override
    {
        editor.restoreCopy (before);
        return true;
    }

    // One unit per step, so the limit given to the undo manager is a count of steps.
    int getSizeInUnits() override { return 1; }

private:
    PatternControlEditorBase& editor;
    PatternVariantDefinition before;
    PatternVariantDefinition after;
    bool firstPerform = true;
};

//==============================================================================
PatternControlEditorBase::PatternControlEditorBase (DataContainer& d, ActionBroadcasterHandler& b)
    : data (d), broadcasters (b), undoManager (undoHistoryTransactions, undoHistoryTransactions)
{
    setSize (panelWidth, panelHeight);
    // Needed so keyPressed receives the undo and redo shortcuts.
    setWantsKeyboardFocus (true);
    createBaseComponents();
    listenTo (Broadcast::transportStarted);
    listenTo (Broadcast::transportStopped);
    listenTo (Broadcast::patternPlaybackChanged);
}

// Listeners come off only for the broadcasts that listenTo really attached.
PatternControlEditorBase::~PatternControlEditorBase()
{
    for (int index : listenedBroadcasts)
        if (auto* broadcaster = broadcasters.getBroadcaster (index))
            broadcaster->removeChangeListener (this);
    // Must run before the copy member is destroyed, so the player is left holding no pointer to
    // it.
    releasePlayer();
    // Every base control was kept under an id starting with this prefix.
    removeDynComponents ("DYNBAS_");
}

void PatternControlEditorBase::createBaseComponents()
{
    using F = UIControlsFactory;
    auto button = [this] (int y, const juce::String& id, const juce::String& text, const juce::String& tooltip) {
        return keep (F::createTextButton (*this, this, buttonColumnX, y, buttonWidth, buttonHeight, id, text, tooltip), id);
    };
    editButton = button (3, "DYNBAS_Edit", "Edit", "Edit a copy of the selected variant");
    // updateBaseControls sets the toggle from the editing flag instead.
    editButton->setClickingTogglesState (false);  // the toggle follows the editing state
    recordButton = keep (F::createImageButton2Images (*this, this, buttonColumnX, 25, buttonWidth, buttonHeight, "DYNBAS_DAW",
                                                      "Record from DAW", nullptr, 0, nullptr, 0),
                         "DYNBAS_DAW");
    clearButton = button (47, "DYNBAS_Clear", "Clear", "Clear the variant in edit");
    discardButton = button (69, "DYNBAS_Discard", "Disc.", "Discard changes & return to original");
    fixButton = button (91, "DYNBAS_Fix", "Fix", "Fix the changes in selecte variant");
    addButton = button (113, "DYNBAS_Add", "Add", "Add a new variant with the events in editor");
    testButton = keep (F::createImageButton2Images (*this, this, buttonColumnX, 135, buttonWidth, buttonHeight, "DYNBAS_Test",
                                                    "Test play the variant", nullptr, 0, nullptr, 0),
                       "DYNBAS_Test");
    for (auto* toggle : { recordButton, testButton })
        toggle->setClickingTogglesState (false);
    PatternButtonImages::apply (*dynamic_cast<juce::ImageButton*> (recordButton), PatternButtonImages::Symbol::record, true);
    PatternButtonImages::apply (*dynamic_cast<juce::ImageButton*> (testButton), PatternButtonImages::Symbol::play, true);

    keep (F::createLabel (*this, 0, 0, 50, 20, "DYNBAS_VarBeatsLb", "Beats:"), "DYNBAS_VarBeatsLb");
    // A row of joined toggles, one per entry of stepsPerBarChoices, 25 wide from x 60: the third
    // one starts at x 110.
    int x = stepsPerBarX;
    for (int steps : stepsPerBarChoices)
    {
        const auto id = "DYNBAS_" + juce::String (steps);
        auto* toggle = keep (F::createTextButton (*this, this, x, 0, stepsPerBarWidth, 20, id, juce::String (steps),
                                                  juce::String (steps) + " beat per bar"),
                             id);
        toggle->setClickingTogglesState (false);
        toggle->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        stepsPerBarButtons.push_back (toggle);
        x += stepsPerBarWidth;
    }
    keep (F::createLabel (*this, 550, 0, 40, 20, "DYNBAS_Prob", "Prob:"), "DYNBAS_Prob");
    weightSlider = keep (F::createSlider (*this, this, 595, 0, 130, 20, "DYNBAS_VariantProbSl", juce::Slider::LinearHorizontal,
                                          juce::Slider::TextBoxLeft, 1.0, 0.01),
                         "DYNBAS_VariantProbSl");
    // The text box is not read-only, so typed values also reach sliderValueChanged.
    weightSlider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 20);
}

//==============================================================================
PatternPlayData* PatternControlEditorBase::player() const { return data.patternPlayData.get(); }

void PatternControlEditorBase::listenTo (int broadcastIndex)
{
    if (auto* broadcaster = broadcasters.getBroadcaster (broadcastIndex))
    {
        broadcaster->addChangeListener (this);
        // Recorded only when the broadcaster exists, which is what the destructor relies on.
        listenedBroadcasts.push_back (broadcastIndex);
    }
}

// A broadcast with no broadcaster is dropped silently.
void PatternControlEditorBase::signal (int broadcastIndex)
{
    if (auto* broadcaster = broadcasters.getBroadcaster (broadcastIndex))
        broadcaster->sendChangeMessage();
}

void PatternControlEditorBase::setVariantOrigin (PatternGenreDefinition* newGenre, PatternStyleDefinition* newStyle,
                                                 PatternPartDefinition* newPart, PatternVariantDefinition* variant)
{
    genre = newGenre;
    style = newStyle;
    part = newPart;
    source = variant;
    // Found by address, not by value; it stays -1 when there is no part or the variant is not
    // among its variants. addAsNewVariant uses it to find the source again after the variants may
    // have moved.
    sourceIndex = -1;
    if (part != nullptr && variant != nullptr)
        for (size_t i = 0; i < part->variants.size(); ++i)
            if (&part->variants[i] == variant)
                sourceIndex = (int) i;
    {
        CopyLock lock (player());
        // With no variant the editor works on an empty definition.
        copy = variant != nullptr ? *variant : PatternVariantDefinition {};
        if (auto* p = player())
            p->editedCopy = &copy;
    }
    // Resetting the history makes lastRecorded the new copy, so the first step starts from the
    // variant just bound.
    clearHistory();
    update();
}

// Takes the copy out of the player's hands before it goes away: learning, recording and a test
// play of the copy stop.
void PatternControlEditorBase::releasePlayer()
{
    auto* p = player();
    if (p == nullptr)
        return;
    PatternPlayData::ScopedTreeEdit edit (*p);
    // Another editor may have taken over learning; only this copy's claim is dropped.
    if (p->learnVariant.load() == &copy)
    {
        p->learnVariant = nullptr;
        p->learnState = 0;
    }
    // Same reset as stopping a test in toggleTest, done under the tree-edit lock here.
    if (testing)
    {
        p->playState = 0;
        p->muted = false;
        p->genre = nullptr;
        p->style = nullptr;
        p->part = nullptr;
        p->variant = nullptr;
    }
    if (p->editedCopy.load() == &copy)
        p->editedCopy = nullptr;
}

//==============================================================================
void PatternControlEditorBase::update()
{
    updateBaseControls();
    updateEditorControls();
    repaint();
}

void PatternControlEditorBase::updateBaseControls()
{
    // Notifications are off so that showing the value does not come back through
    // sliderValueChanged as an edit.
    weightSlider->setValue (copy.prob, juce::dontSendNotification);
    for (size_t i = 0; i < stepsPerBarButtons.size(); ++i)
        stepsPerBarButtons[i]->setToggleState (stepsPerBarChoices[i] == copy.beats, juce::dontSendNotification);
    auto* p = player();
    const int learnState = p != nullptr ? p->learnState.load() : 0;
    // Learn states 1 and 2 are an armed or running recording, so the record toggle shows both.
    recordButton->setToggleState (learnState == 1 || learnState == 2, juce::dontSendNotification);
    editButton->setToggleState (editing, juce::dontSendNotification);
    testButton->setToggleState (testing, juce::dontSendNotification);

    // Everything is enabled only while editing; the next two lines narrow Add and widen Test.
    for (juce::Component* c : { (juce::Component*) recordButton, (juce::Component*) clearButton, (juce::Component*) discardButton,
                                (juce::Component*) fixButton, (juce::Component*) addButton, (juce::Component*) testButton,
                                (juce::Component*) weightSlider })
        c->setEnabled (editing);
    for (auto* toggle : stepsPerBarButtons)
        toggle->setEnabled (editing);
    addButton->setEnabled (editing && part != nullptr);
    // A test play that outlives editing can still be stopped.
    testButton->setEnabled (editing || testing);
}

void PatternControlEditorBase::enableEditing()
{
    auto* p = player();
    if (p == nullptr)
        return;
    editing = true;
    {
        // Both pointers are set under the lock, so the player sees them change together.
        PatternPlayData::ScopedTreeEdit edit (*p);
        p->editedCopy = &copy;
        p->learnVariant = &copy;
    }
    update();
    signal (editingStartedBroadcast);
}

void PatternControlEditorBase::disableEditing()
{
    if (player() == nullptr)
        return;
    editing = false;
    stopLearning();
    // stopLearning cleared learn flags without a history step; marking this state as recorded
    // keeps those cleared flags from showing up later as a "Learn" step.
    lastRecorded = copy;
    update();
    signal (editingEndedBroadcast);
}

// Leaving editing ends learning and recording into the copy: the learn flags go, and the player
// no longer writes the copy.
void PatternControlEditorBase::stopLearning()
{
    auto* p = player();
    // The flags are cleared on every step of every track, and the player is held off while that
    // happens.
    CopyLock lock (p);
    for (auto& track : copy.tracks)
        for (auto& step : track.beatList)
            step.learn = false;
    if (p != nullptr && p->learnVariant.load() == &copy)
    {
        p->learnVariant = nullptr;
        p->learnState = 0;
    }
}

void PatternControlEditorBase::refreshLearning()
{
    auto* p = player();
    // Nothing to refresh unless the player is learning into this copy.
    if (p == nullptr || p->learnVariant.load() != &copy)
        return;
    const int state = p->learnState.load();
    if (state == 1 || state == 2)
        return;  // a recording is armed or running: step learning is not in play
    CopyLock lock (p);
    p->updateLearningStatus();
}

void PatternControlEditorBase::clearTesting()
{
    // Only the local flag and toggle change here; the player's playback fields are left alone.
    testing = false;
    testButton->setToggleState (false, juce::dontSendNotification);
}

//==============================================================================
PatternVariantDefinition PatternControlEditorBase::snapshot()
{
    // Taken under the lock because the player may be writing the copy while learning.
    CopyLock lock (player());
    return copy;
}

void PatternControlEditorBase::restoreCopy (const PatternVariantDefinition& state)
{
    {
        CopyLock lock (player());
        copy = state;
    }
    // Marking the restored state as recorded keeps the next recordOutsideChange from treating the
    // undo or redo itself as an outside change.
    lastRecorded = state;
    refreshLearning();
    update();
}

void PatternControlEditorBase::clearHistory()
{
    undoManager.clearUndoHistory();
    // Drops any gesture still open, so a later endEditGesture is ignored.
    gestureDepth = 0;
    lastRecorded = snapshot();
}

// Nests inside a gesture. During a slider drag the depth goes 1 at drag start, then to 2 and back
// to 1 for each value change, which records nothing. The drag end brings it to 0 and records one
// step from the drag start to the last value.
void PatternControlEditorBase::performEdit (const juce::String& name, std::function<void (PatternVariantDefinition&)> change)
{
    beginEditGesture();
    {
        CopyLock lock (player());
        change (copy);
    }
    endEditGesture (name);
}

void PatternControlEditorBase::beginEditGesture()
{
    if (gestureDepth++ > 0)
        return;
    // Only the outermost begin runs this. Learning since the last step becomes its own step first,
    // so gestureStart equals the current copy.
    recordOutsideChange ("Learn");
    gestureStart = lastRecorded;
}

void PatternControlEditorBase::endEditGesture (const juce::String& name)
{
    // An end without a matching begin is ignored.
    if (gestureDepth == 0 || --gestureDepth > 0)
        return;
    auto now = snapshot();
    // A gesture that changed nothing leaves no step.
    if (now == gestureStart)
        return;
    lastRecorded = now;
    undoManager.beginNewTransaction (name);
    undoManager.perform (new CopySwap (*this, std::move (gestureStart), std::move (now)), name);
}

// Compares the copy with the last state the history knows about. Any difference came from the
// player and is added as a separate step.
void PatternControlEditorBase::recordOutsideChange (const juce::String& name)
{
    auto now = snapshot();
    if (now == lastRecorded)
        return;
    auto before = std::exchange (lastRecorded, now);
    undoManager.beginNewTransaction (name);
    undoManager.perform (new CopySwap (*this, std::move (before), std::move (now)), name);
}

void PatternControlEditorBase::undo()
{
    // Refused while a gesture is open, since its start state would no longer match.
    if (! editing || gestureDepth > 0)
        return;
    // Learned changes become a step first, so this undo takes them back before any earlier edit.
    recordOutsideChange ("Learn");
    undoManager.undo();
}

void PatternControlEditorBase::redo()
{
    if (! editing || gestureDepth > 0)
        return;
    // A change from outside since the last step would be lost by a redo: it ends the redo chain.
    recordOutsideChange ("Learn");
    undoManager.redo();
}

bool PatternControlEditorBase::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (! mods.isCommandDown())
        return false;
    const int code = key.getKeyCode();
    // isCommandDown is Ctrl on Windows and Linux and Cmd on macOS. Command+Z undoes;
    // Command+Shift+Z, or Command+Y with or without Shift, redoes. Any other key returns false and
    // passes on.
    if ((code == 'Z' || code == 'z') && ! mods.isShiftDown())
        undo();
    else if (code == 'Z' || code == 'z' || code == 'Y' || code == 'y')
        redo();
    else
        return false;
    return true;
}

//==============================================================================
void PatternControlEditorBase::buttonClicked (juce::Button* button)
{
    // Edit and Test are checked before the editing test, so a test started while editing can still
    // be stopped after editing ends.
    if (player() == nullptr)
        return;
    if (button == editButton)
        editing ? disableEditing() : enableEditing();
    else if (button == testButton && (editing || testing))
        toggleTest();
    else if (! editing)
        return;
    else if (button == clearButton)
        clearCopy();
    else if (button == discardButton)
        discardChanges();
    else if (button == fixButton)
        fixChanges();
    else if (button == addButton)
        addAsNewVariant();
    else if (button == recordButton)
        toggleRecording();
    else
        for (size_t i = 0; i < stepsPerBarButtons.size(); ++i)
            if (button == stepsPerBarButtons[i])
                setStepsPerBar (stepsPerBarChoices[i]);
}

void PatternControlEditorBase::clearCopy()
{
    // Removes both the step tracks and the events.
    performEdit ("Clear", [] (PatternVariantDefinition& v) {
        v.tracks.clear();
        v.events.clear();
        v.modified = true;
    });
    refreshLearning();
    update();
}

void PatternControlEditorBase::discardChanges()
{
    {
        CopyLock lock (player());
        // The copy goes back to the tree's variant, or to an empty one when none is bound.
        copy = source != nullptr ? *source : PatternVariantDefinition {};
    }
    clearHistory();
    disableEditing();
    signal (editingStartedBroadcast);
}

void PatternControlEditorBase::fixChanges()
{
    // The tree never carries learn flags; with them gone the tree's variant equals the copy.
    stopLearning();
    if (source != nullptr)
    {
        // Written under the lock because the player may be reading the tree variant.
        CopyLock lock (player());
        *source = copy;
    }
    clearHistory();
    disableEditing();
    signal (editingStartedBroadcast);
}

void PatternControlEditorBase::addAsNewVariant()
{
    if (part == nullptr)
        return;
    stopLearning();
    {
        CopyLock lock (player());
        // The new variant is fitted to the part's bar count before it joins the part.
        if (copy.bars != part->bars)
            copy.fitTracksToBars (part->bars);
        part->variants.push_back (copy);
        part->modified = true;
        // The part's variants may have moved in memory.
        if (sourceIndex >= 0 && sourceIndex < (int) part->variants.size())
            source = &part->variants[(size_t) sourceIndex];
    }
    signal (variantAppendedBroadcast);
    disableEditing();
    signal (editingStartedBroadcast);
}

void PatternControlEditorBase::setStepsPerBar (int stepsPerBar)
{
    performEdit ("Steps per bar", [stepsPerBar] (PatternVariantDefinition& v) { v.changeStepsPerBar (stepsPerBar); });
    update();
}

// Stopping resets the player's play state, mute and node pointers to zero and null.
void PatternControlEditorBase::toggleTest()
{
    auto* p = player();
    if (testing)
    {
        testing = false;
        p->playState = 0;
        p->muted = false;
        p->genre = nullptr;
        p->style = nullptr;
        p->part = nullptr;
        p->variant = nullptr;
        update();
        signal (testStoppedBroadcast);
        return;
    }

    // With no genre, style or part bound, only the play state is set.
    if (genre == nullptr && style == nullptr && part == nullptr)
    {
        p->playState = 1;
    }
    else if (p->playState.load() == 0)
    {
        p->testMode = 3;
        p->genre = genre;
        p->style = style;
        p->part = part;
        p->variant = &copy;
        p->playState = 2;
    }
    testing = true;
    update();
    signal (testStartedBroadcast);
}

void PatternControlEditorBase::toggleRecording()
{
    auto* p = player();
    // Flips between 0 and 1 based on what the toggle now shows; update then sets the toggle again
    // from learnState.
    p->learnState = recordButton->getToggleState() ? 0 : 1;
    update();
}

//==============================================================================
void PatternControlEditorBase::sliderValueChanged (juce::Slider* slider)
{
    if (slider != weightSlider || ! editing)
        return;
    const double weight = slider->getValue();
    performEdit ("Weight", [weight] (PatternVariantDefinition& v) {
        // Once set, modified stays true, even if the weight is moved back.
        v.modified = v.modified || v.prob != weight;
        v.prob = weight;
    });
}

void PatternControlEditorBase::sliderDragStarted (juce::Slider*) { beginEditGesture(); }

// Closes the gesture opened at drag start, naming the history step after the slider.
void PatternControlEditorBase::sliderDragEnded (juce::Slider* slider) { endEditGesture (slider->getName()); }

void PatternControlEditorBase::changeListenerCallback (juce::ChangeBroadcaster* broadcaster)
{
    // Broadcasters not known to the handler are ignored.
    auto* message = broadcasters.find (broadcaster);
    if (message == nullptr)
        return;
    const int type = message->messageType;
    if (type == Broadcast::transportStarted || type == Broadcast::transportStopped)
    {
        transportRunning = type == Broadcast::transportStarted;
        // The whole editor is disabled while the transport runs.
        setEnabled (! transportRunning);
        return;
    }
    if (type == Broadcast::patternPlaybackChanged)
    {
        // The player stopped by itself (the variant ended, a stop key): the test button follows.
        auto* p = player();
        if (testing && p != nullptr && p->playState.load() == 0)
        {
            testing = false;
            update();
            signal (testStoppedBroadcast);
        }
        return;
    }
    // Every other broadcast type goes to handleBroadcast.
    handleBroadcast (type);
}

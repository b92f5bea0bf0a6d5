/*
 * Builds and drives the step-variant editor: a learn row of buttons, the step grid bound to the
 * base editor's working copy, add and delete track buttons beside the grid, and note, velocity and
 * length controls for the selected step. Every change to the copy goes through performEdit under
 * an undo name, either from the grid's onEdit callback or from the button and slider handlers
 * here, and is followed by update() or updateBeatControls() so the controls catch up. Adding and
 * deleting tracks and the clear, all and one learn buttons need a non-factory genre, while step
 * edits and the every-n buttons need only editing to be on. Player broadcasts and the grid's step
 * selection feed back into the same refresh path.
 */
#include "editor/patterns/PatternGridEditor.h"

#include "editor/UIControlsFactory.h"
#include "editor/patterns/PatternButtonImages.h"
#include "editor/patterns/PatternNoteName.h"
#include "processor/ActionBroadcasterHandler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace
{
// Vertical layout: learn row at 20, grid at 40, and the step controls 45 pixels below the grid's
// bottom edge.
constexpr int gridY = 40;
constexpr int learnRowY = 20;
constexpr int stepRowY = PatternGridComponent::gridHeight + 45;
// The every-n buttons form a strip starting at x 130, 25 pixels apart: button 1 at 130, button 16
// at 130 + 15 * 25 = 505.
constexpr int everyX = 130;
constexpr int everyWidth = 25;

// Only n of 1, 2 and 3 take their own suffix; any other n takes "th", so the every buttons read
// "1st", "2nd", "3rd", "4th" up to "16th".
juce::String ordinal (int n)
{
    const char* suffixes[] = { "th", "st", "nd", "rd" };
    return juce::String (n) + (n >= 1 && n <= 3 ? suffixes[n] : suffixes[0]);
}
}  // namespace

PatternGridEditor::PatternGridEditor (DataContainer& d, ActionBroadcasterHandler& b) : PatternControlEditorBase (d, b)
{
    // Components are created before the listeners and the first update(), so grid and the sliders
    // exist before anything reads them.
    createGridComponents();
    // Recording from the host belongs to the MIDI editor.
    recordButton->setVisible (false);
    listenTo (Broadcast::stepLearnProgress);
    listenTo (Broadcast::recordingConverted);
    listenTo (stepSelectionBroadcast);
    update();
}

// Every component made in createGridComponents is registered under an id starting with "DYN_", the
// prefix removed here.
PatternGridEditor::~PatternGridEditor() { removeDynComponents ("DYN_"); }

void PatternGridEditor::createGridComponents()
{
    using F = UIControlsFactory;
    keep (F::createLabel (*this, 0, learnRowY, 50, 20, "DYN_LearnLb", "Learn:"), "DYN_LearnLb");
    // Makes a 20 by 20 text button on the learn row at x and registers it under its own id.
    auto small = [this] (int x, const juce::String& id, const juce::String& text, const juce::String& tooltip) {
        return keep (F::createTextButton (*this, this, x, learnRowY, 20, 20, id, text, tooltip), id);
    };
    clearLearnButton = small (60, "DYN_ClearLearn", "C", "Clear all learning beats");
    toggleAllButton = small (80, "DYN_ToggleAll", "*", "Select all");
    toggleSelectedButton = small (100, "DYN_ToggleSelected", ".", "Select one");
    for (int n = 1; n <= numEveryButtons; ++n)
    {
        const auto id = "DYN_Every" + juce::String (n);
        auto* button = keep (F::createTextButton (*this, this, everyX + (n - 1) * everyWidth, learnRowY, everyWidth, 20, id,
                                                  juce::String (n), "Learn every " + ordinal (n)),
                             id);
        // Joined edges on both sides draw the every buttons as one continuous strip.
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        // Button n sits at index n - 1; buttonClicked finds the pressed button's n by this
        // position.
        everyButtons.push_back (button);
    }

    grid = keep (new PatternGridComponent (&broadcasters), "DYN_PatGridComponent");
    grid->setTopLeftPosition (0, gridY);
    // The grid shows and edits the editor's working copy, not the stored variant.
    grid->setVariant (&getWorkingCopy());
    // Grid edits take the same named, undoable path as this editor's own edits, then refresh every
    // control.
    grid->onEdit = [this] (const juce::String& name, std::function<void (PatternVariantDefinition&)> change) {
        performEdit (name, std::move (change));
        update();
    };
    grid->onLearnFlagsChanged = [this] { refreshLearning(); };
    grid->findPlayer = [this] { return player(); };

    // Both track buttons stand just right of the grid, Add at the grid's top and Delete one button
    // height below.
    const int trackButtonsX = PatternGridComponent::gridWidth;
    addTrackButton = keep (F::createImageButton (*this, this, trackButtonsX, gridY, 20, 20, "DYN_AddTrack", "Add Track", nullptr, 0),
                           "DYN_AddTrack");
    deleteTrackButton = keep (F::createImageButton (*this, this, trackButtonsX, gridY + 20, 20, 20, "DYN_DelTrack", "Delete Track",
                                                    nullptr, 0),
                              "DYN_DelTrack");
    PatternButtonImages::apply (*dynamic_cast<juce::ImageButton*> (addTrackButton), PatternButtonImages::Symbol::addTrack);
    PatternButtonImages::apply (*dynamic_cast<juce::ImageButton*> (deleteTrackButton), PatternButtonImages::Symbol::deleteTrack);

    keep (F::createLabel (*this, 0, stepRowY, 40, 20, "DYN_BeatNoteLb", "Key:"), "DYN_BeatNoteLb");
    noteSlider = keep (F::createSlider (*this, this, 40, stepRowY, 100, 20, "DYN_BeatNoteSl", juce::Slider::IncDecButtons,
                                        juce::Slider::TextBoxLeft, 127, 1),
                       "DYN_BeatNoteSl");
    noteNameLabel = keep (F::createLabel (*this, 142, stepRowY, 40, 20, "DYN_BeatNoteNameLb", {}), "DYN_BeatNoteNameLb");
    keep (F::createLabel (*this, 180, stepRowY, 40, 20, "DYN_BeatVeloLb", "Velo:"), "DYN_BeatVeloLb");
    velocitySlider = keep (F::createSlider (*this, this, 230, stepRowY, 100, 20, "DYN_BeatVeloSl", juce::Slider::IncDecButtons,
                                            juce::Slider::TextBoxLeft, 127, 1),
                           "DYN_BeatVeloSl");
    // Kept so its font and scaling can be set after creation.
    auto* lengthLabel = keep (F::createLabel (*this, 340, stepRowY, 70, 20, "DYN_BeatLengthLb", "Length beats:"), "DYN_BeatLengthLb");
    // The whole caption, a little smaller and narrower, rather than "Length be...".
    lengthLabel->setFont (juce::Font (13.0f));
    lengthLabel->setMinimumHorizontalScale (0.5f);
    lengthSlider = keep (F::createSlider (*this, this, 440, stepRowY, 125, 20, "DYN_BeatLengthSl", juce::Slider::LinearHorizontal,
                                          juce::Slider::TextBoxLeft, 64, 0.01),
                         "DYN_BeatLengthSl");
}

//==============================================================================
void PatternGridEditor::setVariantOrigin (PatternGenreDefinition* newGenre, PatternStyleDefinition* newStyle,
                                          PatternPartDefinition* newPart, PatternVariantDefinition* variant)
{
    // The base takes the new variant first; the grid is then pointed at getWorkingCopy() again and
    // everything is refreshed.
    PatternControlEditorBase::setVariantOrigin (newGenre, newStyle, newPart, variant);
    grid->setVariant (&getWorkingCopy());
    update();
}

void PatternGridEditor::enableEditing()
{
    // The grid follows isEditing() as the base left it rather than a fixed true, so both paths
    // agree with the base's state.
    PatternControlEditorBase::enableEditing();
    grid->setEditable (isEditing());
}

void PatternGridEditor::disableEditing()
{
    PatternControlEditorBase::disableEditing();
    grid->setEditable (isEditing());
}

void PatternGridEditor::handleBroadcast (int type)
{
    // Learned steps are written into the copy by the player, outside performEdit, so they are
    // recorded as their own "Learn" step before refreshing.
    if (type == Broadcast::stepLearnProgress || type == Broadcast::recordingConverted)
    {
        // The player wrote learned steps into the copy: they become an undo step of their own.
        recordOutsideChange ("Learn");
        update();
    }
    else if (type == stepSelectionBroadcast)
    {
        // A change of selected step alters only the step controls, so the full update is skipped.
        updateBeatControls();
    }
}

void PatternGridEditor::updateEditorControls()
{
    grid->repaint();
    updateBeatControls();
}

void PatternGridEditor::updateBeatControls()
{
    // Held for the whole method while the selected beat is read from the working copy.
    PatternPlayData::ScopedLearnRead learning (player(), &getWorkingCopy());
    const auto* beat = grid->getSelectedBeat();
    // With no selected step, every step control shows 0 and the note name is empty.
    const int note = beat != nullptr ? beat->note : 0;
    noteSlider->setValue (note, juce::dontSendNotification);
    noteNameLabel->setText (beat != nullptr ? patternNoteName (note) : juce::String(), juce::dontSendNotification);
    // Velocity is stored from 0 to 1 and shown from 0 to 127: 0.5 becomes round (63.5) = 64.
    velocitySlider->setValue (beat != nullptr ? std::round (beat->velocity * 127.0f) : 0.0, juce::dontSendNotification);
    lengthSlider->setValue (beat != nullptr ? beat->length : 0.0, juce::dontSendNotification);

    const bool editing = isEditing();
    // Tracks and learn flags of factory genres stay as they came.
    const bool structural = editing && ! isFactoryGenre();
    const bool stepSelected = editing && beat != nullptr;
    addTrackButton->setEnabled (structural);
    deleteTrackButton->setEnabled (structural && beat != nullptr);
    for (auto* c : { clearLearnButton, toggleAllButton, toggleSelectedButton })
        c->setEnabled (structural && beat != nullptr);
    // The every-n buttons and sliders are not blocked for factory genres; they need only editing
    // and a selected step.
    for (auto* c : everyButtons)
        c->setEnabled (stepSelected);
    for (auto* c : { noteSlider, velocitySlider, lengthSlider })
        c->setEnabled (stepSelected);
}

//==============================================================================
void PatternGridEditor::buttonClicked (juce::Button* button)
{
    // Clicks are checked again here, so a button that was enabled when drawn cannot act after
    // editing was turned off.
    const bool structural = isEditing() && ! isFactoryGenre();
    if (button == addTrackButton)
    {
        if (structural)
            addTrack();
    }
    else if (button == deleteTrackButton)
    {
        if (structural)
            deleteTrack();
    }
    else if (button == clearLearnButton || button == toggleAllButton)
    {
        // "*" sets every step's learn flag of the selected track, "C" clears them all.
        const bool learn = button == toggleAllButton;
        if (structural)
            setTrackLearn (learn ? "Learn all" : "Clear learning", [learn] (std::vector<PatternBeatDefinition>& steps) {
                for (auto& step : steps)
                    step.learn = learn;
            });
    }
    else if (button == toggleSelectedButton)
    {
        // The selected step is captured at click time and checked against the track's beat list
        // inside the edit, so an out-of-range index changes nothing.
        const int selected = grid->getSelectedStep();
        if (structural)
            setTrackLearn ("Learn step", [selected] (std::vector<PatternBeatDefinition>& steps) {
                if (selected >= 0 && selected < (int) steps.size())
                    steps[(size_t) selected].learn = ! steps[(size_t) selected].learn;
            });
    }
    else
    {
        // Finds which every button was pressed; the return keeps the base handler from also seeing
        // it.
        for (int n = 1; n <= numEveryButtons; ++n)
            if (button == everyButtons[(size_t) n - 1])
            {
                if (isEditing())
                    learnEvery (n);
                return;
            }
        PatternControlEditorBase::buttonClicked (button);
    }
}

void PatternGridEditor::addTrack()
{
    // At maxTracks the click does nothing.
    if (getWorkingCopy().tracks.size() >= (size_t) PatternGridComponent::maxTracks)
        return;
    performEdit ("Add track", [] (PatternVariantDefinition& v) {
        PatternTrackDefinition track;
        track.beats = v.beats;
        track.bars = v.bars;
        // The new track's id is the number of tracks before it, so ids keep matching positions 0,
        // 1, 2 and so on.
        track.id = (int) v.tracks.size();
        track.reset();
        v.tracks.push_back (std::move (track));
        v.modified = true;
    });
    // The selection is cleared after the edit, and update() then redraws with the new track count.
    grid->clearSelection();
    update();
}

void PatternGridEditor::deleteTrack()
{
    const int selected = grid->getSelectedTrack();
    if (selected < 0 || selected >= (int) getWorkingCopy().tracks.size())
        return;
    // The track is removed and every later track's id drops by one so ids stay equal to positions:
    // ids 0, 1, 2, 3 with 1 deleted leave 0, 1, 2.
    performEdit ("Delete track", [selected] (PatternVariantDefinition& v) {
        v.tracks.erase (v.tracks.begin() + selected);
        for (size_t t = (size_t) selected; t < v.tracks.size(); ++t)
        {
            --v.tracks[t].id;
            v.tracks[t].modified = true;
        }
        v.modified = true;
    });
    // Selection indices may now point at a different or missing track, so the selection is cleared
    // before the learn state is refreshed.
    grid->clearSelection();
    refreshLearning();
    update();
}

// Runs change on the selected track's beat list as one named edit; with no valid track selected
// nothing happens.
void PatternGridEditor::setTrackLearn (const juce::String& name, std::function<void (std::vector<PatternBeatDefinition>&)> change)
{
    const int track = grid->getSelectedTrack();
    if (track < 0 || track >= (int) getWorkingCopy().tracks.size())
        return;
    performEdit (name, [track, change] (PatternVariantDefinition& v) { change (v.tracks[(size_t) track].beatList); });
    refreshLearning();
    update();
}

// Maps steps per bar to the group size the every buttons count in: 16 steps gives groups of 4, 12
// gives 6, and any value not listed, such as 5, gives 0.
int PatternGridEditor::learnGroupSize (int stepsPerBar)
{
    switch (stepsPerBar)
    {
        case 1: return 1;
        case 2:
        case 4: return 2;
        case 3:
        case 6: return 3;
        case 8:
        case 16: return 4;
        case 12:
        case 24: return 6;
        case 32: return 8;
        case 48: return 12;
        case 64: return 16;
        default: return 0;
    }
}

void PatternGridEditor::learnEvery (int n)
{
    // The working copy's beats field is its steps per bar; a button beyond the group size does
    // nothing, so with 16 steps only buttons 1 to 4 act.
    const int group = learnGroupSize (getWorkingCopy().beats);
    if (group > 0 && n > group)
        return;
    // Flags are toggled, not set, so pressing the same button twice restores them. With group 4
    // and n 2, steps 1, 5, 9, 13 and so on across all bars flip; with group 0 only step n - 1
    // flips.
    setTrackLearn ("Learn every " + ordinal (n), [group, n] (std::vector<PatternBeatDefinition>& steps) {
        for (size_t i = 0; i < steps.size(); ++i)
            if (group > 0 ? (int) i % group == n - 1 : (int) i == n - 1)
                steps[i].learn = ! steps[i].learn;
    });
}

//==============================================================================
void PatternGridEditor::editSelectedBeat (const juce::String& name, std::function<void (PatternBeatDefinition&)> change)
{
    // Track and step are read from the grid before the edit so the lambda writes into the beat
    // that was selected at this moment.
    const int track = grid->getSelectedTrack();
    const int step = grid->getSelectedStep();
    if (! isEditing() || grid->getSelectedBeat() == nullptr)
        return;
    // After the edit the step controls are reread, the grid redrawn and keyboard focus handed back
    // to the grid.
    performEdit (name, [track, step, change] (PatternVariantDefinition& v) { change (v.tracks[(size_t) track].beatList[(size_t) step]); });
    updateBeatControls();
    grid->repaint();
    grid->grabKeyboardFocus();
}

void PatternGridEditor::sliderValueChanged (juce::Slider* slider)
{
    // Each slider's value is captured once; velocity is divided by 127, so 100 is stored as about
    // 0.787. Any other slider goes to the base editor.
    const double value = slider->getValue();
    if (slider == noteSlider)
        editSelectedBeat ("Step note", [value] (PatternBeatDefinition& beat) { beat.setNote ((int) value); });
    else if (slider == velocitySlider)
        editSelectedBeat ("Step velocity", [value] (PatternBeatDefinition& beat) { beat.setVelocity ((float) (value / 127.0)); });
    else if (slider == lengthSlider)
        editSelectedBeat ("Step length", [value] (PatternBeatDefinition& beat) { beat.setLength (value); });
    else
        PatternControlEditorBase::sliderValueChanged (slider);
}

/*
 * Builds the MIDI variant editor's controls on top of the shared frame and connects the piano roll
 * to it. The constructor points the roll at the frame's working copy and routes its gesture and
 * edit hooks into the frame's edit recording. setVariantOrigin and update let the frame act first,
 * then bring the roll and the read-out labels up to date. handleBroadcast turns the roll's
 * broadcasts into label text, or turns a converted recording into one history step followed by a
 * refresh and recentring.
 */
#include "editor/patterns/PatternMidiEditor.h"

#include "editor/UIControlsFactory.h"
#include "editor/patterns/PatternButtonImages.h"
#include "editor/patterns/PatternNoteName.h"
#include "processor/ActionBroadcasterHandler.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
constexpr int readoutY = 20;
}  // namespace

PatternMidiEditor::PatternMidiEditor (DataContainer& d, ActionBroadcasterHandler& b) : PatternControlEditorBase (d, b)
{
    createControls();
    auto& view = getNoteView();
    // The roll shows and edits the frame's working copy, and each gesture and change it makes
    // passes through these hooks to the frame.
    view.setVariant (&getWorkingCopy());
    view.onGestureStart = [this] { beginEditGesture(); };
    view.onGestureEnd = [this] (const juce::String& name) { endEditGesture (name); };
    view.onEdit = [this] (const juce::String& name, PatternMidiComponent::Change change) { performEdit (name, std::move (change)); };
    // These are exactly the three indices that handleBroadcast reacts to; any other index is
    // ignored there.
    for (int index : { (int) Broadcast::recordingConverted, PatternMidiComponent::mouseReadoutBroadcast, PatternMidiComponent::selectedNoteBroadcast })
        listenTo (index);
}

// Every id given in createControls starts with "DYN_", so this removes all the controls this
// editor added.
PatternMidiEditor::~PatternMidiEditor() { removeDynComponents ("DYN_"); }

void PatternMidiEditor::createControls()
{
    using F = UIControlsFactory;
    using Symbol = PatternButtonImages::Symbol;
    // Each control is kept under its id; the horizontal zoom pair sits on the read-out row and the
    // vertical pair in the column right of the roll.
    auto zoomButton = [this] (int x, int y, const juce::String& id, const juce::String& tooltip, Symbol symbol) {
        auto* button = keep (F::createImageButton (*this, this, x, y, 20, 20, id, tooltip, nullptr, 0), id);
        PatternButtonImages::apply (*button, symbol);
        return button;
    };
    zoomInX = zoomButton (viewX + viewWidth - 19, readoutY, "DYN_ZoomInX", "Zoom in horizontally", Symbol::zoomInHorizontally);
    zoomOutX = zoomButton (viewX + viewWidth - 39, readoutY, "DYN_ZoomOutX", "Zoom out horizontally", Symbol::zoomOutHorizontally);
    // With viewY 42, the vertical buttons land at y 40 and 60, just right of the roll's edge.
    zoomInY = zoomButton (viewX + viewWidth + 2, viewY - 2, "DYN_ZoomInY", "Zoom in vertically", Symbol::zoomInVertically);
    zoomOutY = zoomButton (viewX + viewWidth + 2, viewY + 18, "DYN_ZoomOutY", "Zoom out vertically", Symbol::zoomOutVertically);

    auto label = [this] (int x, int width, const juce::String& id, const juce::String& text) {
        return keep (F::createLabel (*this, x, readoutY, width, 20, id, text), id);
    };
    // Each caption label is followed by a value label that starts empty and is filled by
    // showMousePosition or showSelectedNote.
    label (0, 50, "DYN_MouseLb", "Mouse");
    label (50, 30, "DYN_MouseXLb", "QN:");
    mouseQuarter = label (80, 60, "DYN_MouseXValLb", {});
    label (140, 35, "DYN_MouseYLb", "Key:");
    mouseNote = label (175, 60, "DYN_MouseYValLb", {});
    label (240, 50, "DYN_NoteLb", "Note");
    label (290, 30, "DYN_NoteQnLb", "QN:");
    noteStart = label (320, 60, "DYN_NoteQnValLb", {});
    label (380, 35, "DYN_NoteKeyLb", "Key:");
    noteKey = label (415, 60, "DYN_NoteKeyValLb", {});
    label (475, 50, "DYN_NoteVeloLb", "Velo:");
    noteVelocity = label (525, 40, "DYN_NoteVeloValLb", {});
    label (565, 60, "DYN_NoteLengthQnLb", "LengthQN");
    noteLength = label (625, 60, "DYN_NoteLengthValQnLb", {});

    // The viewport gets the broadcasters so that the roll inside it can send its read-out and note
    // broadcasts.
    viewport = keep (new PatternMidiViewport (&broadcasters), "DYN_MidiView");
    viewport->setBounds (viewX, viewY, viewWidth, viewHeight);
}

//==============================================================================
void PatternMidiEditor::setVariantOrigin (PatternGenreDefinition* newGenre, PatternStyleDefinition* newStyle,
                                          PatternPartDefinition* newPart, PatternVariantDefinition* variant)
{
    // The frame runs first so that getWorkingCopy already returns the new variant's copy.
    // setVariant clears the roll's selection, so showSelectedNote then blanks the note read-outs.
    PatternControlEditorBase::setVariantOrigin (newGenre, newStyle, newPart, variant);
    getNoteView().setVariant (&getWorkingCopy());
    viewport->centreOnNotes();
    showSelectedNote();
}

void PatternMidiEditor::update()
{
    PatternControlEditorBase::update();
    auto& view = getNoteView();
    // The roll follows the frame's editing state. Its size is recomputed because the copy's length
    // or steps per bar may have changed.
    view.setEditable (isEditing());
    view.recalculateDimensions();
    view.repaint();
    showSelectedNote();
}

void PatternMidiEditor::buttonClicked (juce::Button* button)
{
    // The zoom calls take true for in, so one call serves both buttons of a pair.
    if (button == zoomInX || button == zoomOutX)
        viewport->zoomHorizontally (button == zoomInX);
    else if (button == zoomInY || button == zoomOutY)
        viewport->zoomVertically (button == zoomInY);
    else
        PatternControlEditorBase::buttonClicked (button);
}

void PatternMidiEditor::handleBroadcast (int index)
{
    auto* message = broadcasters.getBroadcaster (index);
    if (message == nullptr)
        return;
    switch (index)
    {
        // The roll sends the note in firstInt and the quarter position in floatValue.
        case PatternMidiComponent::mouseReadoutBroadcast: showMousePosition (message->firstInt, message->floatValue); break;
        case PatternMidiComponent::selectedNoteBroadcast: showSelectedNote(); break;
        case Broadcast::recordingConverted:
            // The player wrote the recording into the copy; it becomes one step of the history.
            recordOutsideChange ("Record from DAW");
            // The old selection index may not match the converted events, so it is cleared before
            // update refreshes the roll and read-outs.
            getNoteView().clearSelection();
            update();
            viewport->centreOnNotes();
            break;
        default: break;
    }
}

//==============================================================================
juce::String PatternMidiEditor::noteText (int note)
{
    // For example, 60 gives "C3 60", and 128 gives an empty string.
    if (note < 0 || note > 127)
        return {};
    return patternNoteName (note) + " " + juce::String (note);
}

void PatternMidiEditor::showMousePosition (int note, float quarter)
{
    // A negative note or quarter blanks both labels. Otherwise the quarter shows two decimals, so
    // 1.5 becomes "1.50".
    const bool inside = note >= 0 && quarter >= 0.0f;
    mouseQuarter->setText (inside ? juce::String (quarter, 2) : juce::String(), juce::dontSendNotification);
    mouseNote->setText (inside ? noteText (note) : juce::String(), juce::dontSendNotification);
}

void PatternMidiEditor::showSelectedNote()
{
    const auto* event = getNoteView().getSelectedEvent();
    noteStart->setText (event != nullptr ? juce::String (event->ppq, 3) : juce::String(), juce::dontSendNotification);
    noteKey->setText (event != nullptr ? noteText (event->note) : juce::String(), juce::dontSendNotification);
    // Velocity is shown scaled by 127 and rounded; 0.75 gives 95.25, which is shown as 95.
    noteVelocity->setText (event != nullptr ? juce::String (juce::roundToInt (event->velocity * 127.0f)) : juce::String(),
                           juce::dontSendNotification);
    noteLength->setText (event != nullptr ? juce::String (event->length, 3) : juce::String(), juce::dontSendNotification);
}

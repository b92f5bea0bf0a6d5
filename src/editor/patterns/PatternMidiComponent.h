#pragma once

#include "patterns/PatternDefinition.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ActionBroadcasterHandler;

// The piano roll of a MIDI variant: 128 note rows (note 127 at the top) against time in quarter
// notes, with the variant's beats, steps and bars as vertical lines and its events as rectangles.
// While editable, notes are created (Ctrl-click), deleted (Ctrl+Shift-click), moved, resized,
// duplicated (Alt-drag), changed in velocity (Shift-drag) and quantised ("q"). Every change is
// bracketed by onGestureStart / onGestureEnd so that the owner can record it as one undo step, and
// every write of the variant goes through onEdit, which the owner runs holding the player's tree
// lock (the player may be test-playing or recording into the variant).
// The component sits in a PatternMidiViewport; its size follows the zoom factors. Message thread only.
class PatternMidiComponent : public juce::Component
{
public:
    enum class DragMode
    {
        none = 0,
        move = 1,
        resize = 2,
        velocity = 3,
        duplicate = 4
    };

    static constexpr int mouseReadoutBroadcast = 10;
    static constexpr int selectedNoteBroadcast = 11;
    static constexpr int playNoteBroadcast = 17;
    static constexpr int stopNoteBroadcast = 18;
    static constexpr int allNotesOffBroadcast = 19;

    static constexpr double shortestNote = 1.0 / 64.0;  // quarter notes
    static constexpr float createdVelocity = 0.75f;
    static constexpr double createdLength = 1.0;
    static constexpr double initialZoomX = 1.0;
    static constexpr double initialZoomY = 8.0;
    // The zoom factors stay where pixels per quarter and the row height are at least about a pixel
    // and the component's size fits an int.
    static constexpr double minZoomX = 1.0 / 16.0;
    static constexpr double maxZoomX = 1024.0;
    static constexpr double minZoomY = 1.0;
    static constexpr double maxZoomY = 256.0;

    // broadcasters may be null (nothing is sent).
    explicit PatternMidiComponent (ActionBroadcasterHandler* broadcasters);

    // The variant shown and edited (not owned; null shows nothing). Clears the selection.
    void setVariant (PatternVariantDefinition* variantToShow);
    PatternVariantDefinition* getVariant() const { return variant; }
    void setEditable (bool shouldBeEditable) { editable = shouldBeEditable; }
    bool isEditable() const { return editable; }

    // The visible area the geometry is measured against (the viewport's size).
    void setViewSize (int width, int height);
    // Row height, pixels per quarter note and the component's size from the zoom factors, the view
    // size and the variant; called after every change of any of them.
    void recalculateDimensions();

    // Sets both zoom factors, limited to their ranges, and recalculates the dimensions.
    void setZoom (double horizontal, double vertical);
    double getZoomX() const { return zoomX; }
    double getZoomY() const { return zoomY; }
    double getRowHeight() const { return rowHeight; }
    double getPixelsPerQuarter() const { return pixelsPerQuarter; }
    // The variant's bars in quarter notes of its own metre.
    double getVariantLength() const;
    // The variant's length, or the end of its latest-ending event when that is later.
    double getShownLength() const;
    // The quantise grid: quarter notes per bar / the variant's steps per bar.
    double getStepSize() const;

    // The note row and time under a point of the component.
    int noteAt (float y) const;
    double quarterAt (float x) const;
    // The top of the row of a note.
    float rowTop (int note) const;

    // Index of the last event under the point, or -1.
    int eventAt (juce::Point<float> position) const;
    int getSelectedIndex() const;
    const PatternNoteEvent* getSelectedEvent() const;
    void clearSelection();
    DragMode getDragMode() const { return dragMode; }

    // Moves the selected note's start to the nearest step (half a step rounds down); true when
    // something was quantised.
    bool quantiseSelected();

    // Edit hooks the owning editor connects to its undo recording. Every write of the variant is a
    // change handed to onEdit (applied directly when it is not set).
    using Change = std::function<void (PatternVariantDefinition&)>;
    std::function<void()> onGestureStart;
    std::function<void (const juce::String& name)> onGestureEnd;
    std::function<void (const juce::String& name, Change change)> onEdit;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // Colours of the drawing.
    static constexpr juce::uint32 blackKeyRowColour = 0xFF000000;
    static constexpr juce::uint32 whiteKeyRowColour = 0xFF808080;
    static constexpr juce::uint32 beatLineColour = 0xFF555555;
    static constexpr juce::uint32 stepLineColour = 0xFFFFFFFF;
    static constexpr juce::uint32 barLineColour = 0xFFFFFF00;
    static constexpr juce::uint32 selectedNoteColour = 0xFFFF0000;
    static constexpr juce::uint32 noteOutlineColour = 0xFF008000;
    // The fill of a note: black to green by velocity, partly transparent.
    static juce::Colour noteColour (float velocity);

private:
    juce::Rectangle<float> eventBounds (const PatternNoteEvent& event) const;
    void write (const juce::String& name, Change change);
    void startGesture();
    void endGesture (const juce::String& name);
    void selectHit (int index, juce::Point<float> position);
    void createNoteAt (juce::Point<float> position);
    void deleteEvent (int index);
    void duplicateSelected();
    void dragSelected (juce::Point<float> position);
    void followWithView (juce::Point<float> position);
    void sortKeepingSelection (PatternVariantDefinition& target);
    void showCursorFor (DragMode mode);
    DragMode hoverMode (juce::Point<float> position) const;

    void paintRows (juce::Graphics& g, juce::Rectangle<int> clip) const;
    void paintLines (juce::Graphics& g, juce::Rectangle<int> clip) const;
    void paintNotes (juce::Graphics& g, juce::Rectangle<int> clip) const;

    void sendMouseReadout (int note, double quarter);
    void sendSelectedNote();
    void playNote (int note, float velocity);
    void stopPlayingNote();
    void broadcast (int index, int firstInt, float value);

    ActionBroadcasterHandler* const broadcasters;
    PatternVariantDefinition* variant = nullptr;
    bool editable = false;
    int selected = -1;
    DragMode dragMode = DragMode::none;
    bool gestureOpen = false;
    bool scrolledDuringDrag = false;
    juce::Point<float> lastMouse;
    double runningNote = 0.0;
    int playingNote = -1;

    int viewWidth = 720;
    int viewHeight = 158;
    double zoomX = initialZoomX;
    double zoomY = initialZoomY;
    double rowHeight = 1.0;
    double pixelsPerQuarter = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternMidiComponent)
};

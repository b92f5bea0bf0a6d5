#pragma once

#include "patterns/PatternDefinition.h"
#include "patterns/PatternPlayData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ActionBroadcasterHandler;

// The step grid of a step variant: one row of cells per track, one cell per step, under a header
// that marks bars, half bars, quarters and eighths. A click selects a cell; while editable, a double
// click flips learn flags and a Ctrl click empties steps. Arrow keys move the selection. The grid
// shows the editor's working copy and changes it only through onEdit, so that the editor can make
// every change undoable and hold the player off while it writes. Message thread only.
class PatternGridComponent : public juce::Component
{
public:
    static constexpr int gridWidth = 720;
    static constexpr int gridHeight = 111;
    static constexpr int maxTracks = 4;

    // The palette (ARGB).
    static constexpr juce::uint32 overlayColour = 0x3F0000FF;
    static constexpr juce::uint32 whiteColour = 0xFFFFFFFF;
    static constexpr juce::uint32 greenColour = 0xFF008000;
    static constexpr juce::uint32 lightGreyColour = 0xFFD3D3D3;
    static constexpr juce::uint32 redColour = 0xFFFF0000;
    static constexpr juce::uint32 darkGreyColour = 0xFF555555;
    static constexpr juce::uint32 darkRedColour = 0xFF8B0000;
    static constexpr juce::uint32 outlineColour = 0xFF808080;

    // broadcasters may be null; the step selection broadcast (8) goes out through it.
    explicit PatternGridComponent (ActionBroadcasterHandler* broadcasters);

    // Shows a variant (may be null); the selection is cleared and the cells measured anew.
    void setVariant (PatternVariantDefinition* variant);
    PatternVariantDefinition* getVariant() const { return variant; }

    void setEditable (bool canEdit) { editable = canEdit; }
    bool isEditable() const { return editable; }

    int getSelectedTrack() const { return selectedTrack; }
    int getSelectedStep() const { return selectedStep; }
    // The selected step of the selected track, or null when none is selected or the track is short.
    PatternBeatDefinition* getSelectedBeat() const;
    void clearSelection();

    // Steps the variant plays: steps per bar x bars (0 without a variant).
    int numSteps() const;
    int getCellWidth() const { return cellWidth; }
    int getCellHeight() const { return cellHeight; }
    // The outline of the cell of a step in a track.
    juce::Rectangle<int> cellBounds (int track, int step) const;

    // Applies one change of the shown variant (name for the undo history); wired by the editor.
    std::function<void (const juce::String& name, std::function<void (PatternVariantDefinition&)> change)> onEdit;
    // Learn flags changed: the player learns while one is set.
    std::function<void()> onLearnFlagsChanged;
    // The pattern player that may learn into the shown variant (null without patterns): painting
    // holds it out while it learns. Wired by the editor.
    std::function<PatternPlayData*()> findPlayer;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void measureCells();
    bool canHandleInput() const { return isEnabled() && variant != nullptr; }
    // The step and track under a point; false when it lies outside the variant's cells.
    bool hitTest (juce::Point<int> position, int& track, int& step) const;
    void selectionChanged();
    void edit (const juce::String& name, std::function<void (PatternVariantDefinition&)> change);
    void paintHeader (juce::Graphics& g, int stepsPerBar) const;
    void paintCells (juce::Graphics& g) const;

    ActionBroadcasterHandler* broadcasters = nullptr;
    PatternVariantDefinition* variant = nullptr;
    bool editable = false;
    int selectedTrack = -1;
    int selectedStep = -1;
    int cellWidth = 0;
    int cellHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternGridComponent)
};

#pragma once

#include "patterns/MidiSequenceFactories.h"
#include "processor/ActionBroadcasterHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The common part of the four pattern lists: rows drawn from one node's children, a selection
// broadcast when the user picks a row and a rename broadcast on double click (first integer: the row).
// Message thread only.
class PatternListboxModel : public juce::ListBoxModel
{
public:
    PatternListboxModel (ActionBroadcasterHandler* broadcasters, int selectionBroadcast, int renameBroadcast);

    virtual juce::String getRowText (int row) const = 0;

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    // Part and variant rows are draggable labels; genre and style rows are painted.
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

    // The clip a row drags out, built from the tree as it is now; null when the row drags nothing.
    virtual std::unique_ptr<MidiSequenceFactoryBase> createFactory (int) const { return nullptr; }

    // The list showing this model; the drag rows select their row in it.
    juce::ListBox* list = nullptr;

    // While set, selection changes made by code are not broadcast.
    bool quiet = false;

    // Factory-made genres (and everything below them) show with a leading "*" and cannot be extended.
    bool fromMan = false;

protected:
    // Part and variant rows: orange when selected, black otherwise.
    bool drawsDragRows = false;

private:
    void send (int index, int row);

    ActionBroadcasterHandler* const broadcasters;
    const int selectionBroadcast;
    const int renameBroadcast;
};

#pragma once

#include "patterns/MidiSequenceFactories.h"
#include "processor/ActionBroadcasterHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A label that can be dragged out of the plug-in as a MIDI file: a row of the part or variant list,
// or the mute or stop key label. Mouse down selects its row in its list, a double click asks for a
// rename, and dragging writes the clip to the drag file and hands that file to the platform's
// external file drag. Message thread only.
class DraggeableMidiSequenceLabel : public juce::Label, public juce::DragAndDropContainer
{
public:
    // Builds the clip's factory when a drag starts, from the tree as it is then; null: nothing to drag.
    using FactoryMaker = std::function<std::unique_ptr<MidiSequenceFactoryBase>()>;

    // list may be null (the key labels); doubleClickBroadcast -1 sends nothing.
    DraggeableMidiSequenceLabel (ActionBroadcasterHandler* broadcasters, juce::ListBox* list, int doubleClickBroadcast,
                                 FactoryMaker factoryMaker);

    int row = 0;
    FactoryMaker factoryMaker;

    // Writes the clip to file; false when there is no clip or it could not be written.
    bool writeDragFile (const juce::File& file) const;

    // Writes the drag file and starts the external drag of it; when the file cannot be written
    // nothing starts and false is returned.
    bool startDrag (const juce::File& file);
    bool isDragging() const { return dragging; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    ActionBroadcasterHandler* const broadcasters;
    juce::ListBox* const list;
    const int doubleClickBroadcast;
    bool dragging = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DraggeableMidiSequenceLabel)
};

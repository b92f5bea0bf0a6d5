/*
 * Makes a label a drag source for a MIDI clip. The factory maker builds a sequence factory on
 * demand, writeDragFile writes its sequence to a file through MidiClipFileWriter, and startDrag
 * hands that file to the platform drag. The dragging flag allows one drag at a time, and both the
 * drag's end callback and mouseUp clear it. Mouse down and double click act on the public row
 * field.
 */
#include "editor/patterns/DraggeableMidiSequenceLabel.h"

#include "patterns/MidiClipFileWriter.h"

DraggeableMidiSequenceLabel::DraggeableMidiSequenceLabel (ActionBroadcasterHandler* handler, juce::ListBox* listBox,
                                                          int doubleClick, FactoryMaker maker)
    : factoryMaker (std::move (maker)), broadcasters (handler), list (listBox), doubleClickBroadcast (doubleClick)
{
    // The label takes mouse clicks itself; its children get none.
    setInterceptsMouseClicks (true, false);
}

bool DraggeableMidiSequenceLabel::writeDragFile (const juce::File& file) const
{
    // An empty maker and a maker that returns null both mean there is nothing to drag.
    auto factory = factoryMaker != nullptr ? factoryMaker() : nullptr;
    if (factory == nullptr)
        return false;
    // The factory is built fresh for each drag, and a failed write returns false.
    return MidiClipFileWriter::write (factory->createMidiSequence (MidiClipFileWriter::ticksPerQuarterNote), file);
}

bool DraggeableMidiSequenceLabel::startDrag (const juce::File& file)
{
    // A drag already in progress, or a failed write, starts nothing.
    if (dragging || ! writeDragFile (file))
        return false;
    dragging = true;
    // The end callback may run after this label is gone, so it holds a weak reference and clears
    // the flag only if the label still exists.
    juce::WeakReference<DraggeableMidiSequenceLabel> self (this);
    // false lets the receiver copy the file but not move it; no source component is given.
    performExternalDragDropOfFiles ({ file.getFullPathName() }, false, nullptr,
                                    [self] {
                                        if (self != nullptr)
                                            self->dragging = false;
                                    });
    return true;
}

void DraggeableMidiSequenceLabel::mouseDown (const juce::MouseEvent&)
{
    // Labels without a list, such as the key labels, select nothing.
    if (list != nullptr)
        list->selectRow (row);
}

void DraggeableMidiSequenceLabel::mouseDoubleClick (const juce::MouseEvent&)
{
    if (broadcasters == nullptr)
        return;
    // If no broadcaster exists for the index, nothing is sent.
    if (auto* broadcaster = broadcasters->getBroadcaster (doubleClickBroadcast))
    {
        // The row travels in firstInt to whoever listens to that broadcaster.
        broadcaster->firstInt = row;
        broadcaster->sendChangeMessage();
    }
}

void DraggeableMidiSequenceLabel::mouseDrag (const juce::MouseEvent& event)
{
    // Any movement at all starts a drag; the flag keeps it to one drag per press.
    if (! dragging && event.getDistanceFromDragStart() > 0)
        startDrag (MidiClipFileWriter::dragFile());
}

void DraggeableMidiSequenceLabel::mouseUp (const juce::MouseEvent&)
{
    // Clears the flag even when the drag's end callback has not run.
    dragging = false;
}

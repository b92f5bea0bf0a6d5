/*
 * Gives the pattern lists their shared row behaviour: genre and style rows are painted directly,
 * while part and variant rows, chosen by drawsDragRows, become reusable draggable labels. Picking
 * or double-clicking a row sends the list's selection or rename broadcast with the row in
 * firstInt, unless quiet suppresses the selection.
 */
#include "editor/patterns/PatternListboxModel.h"

#include "editor/patterns/DraggeableMidiSequenceLabel.h"

namespace
{
// A selected genre or style row is the highlight colour brought most of the way towards white.
juce::Colour lightened (juce::Colour colour)
{
    // Each channel's distance from 255 is scaled by the factor and truncated, alpha kept: a
    // channel of 0 becomes 255 - 182.14, truncated to 72.
    auto towardsWhite = [] (juce::uint8 c) { return (juce::uint8) (255 - (255 - c) * 0.71428573f); };
    return juce::Colour (towardsWhite (colour.getRed()), towardsWhite (colour.getGreen()), towardsWhite (colour.getBlue()),
                         colour.getAlpha());
}
}  // namespace

PatternListboxModel::PatternListboxModel (ActionBroadcasterHandler* handler, int selection, int rename)
    : broadcasters (handler), selectionBroadcast (selection), renameBroadcast (rename)
{
}

void PatternListboxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // Rows outside the current row count draw nothing.
    if (row < 0 || row >= getNumRows())
        return;
    auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();
    // Drag rows get a flat orange or black ground; other rows are filled only when selected.
    if (drawsDragRows)
        g.fillAll (selected ? juce::Colours::orange : juce::Colours::black);
    else if (selected)
        g.fillAll (lightened (lf.findColour (juce::TextEditor::highlightColourId)));

    g.setColour (drawsDragRows ? juce::Colours::white : lf.findColour (juce::ListBox::textColourId));
    // Text height is 70% of the row height: a 20-pixel row gives 14, inset 4 pixels from the left.
    g.setFont ((float) height * 0.7f);
    g.drawText (getRowText (row), 4, 0, width - 6, height, juce::Justification::centredLeft, true);
}

void PatternListboxModel::selectedRowsChanged (int lastRowSelected)
{
    // Code-driven selection changes set quiet so they do not loop back as user picks.
    if (! quiet)
        send (selectionBroadcast, lastRowSelected);
}

void PatternListboxModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    send (renameBroadcast, row);
}

juce::Component* PatternListboxModel::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    // A painted list or a row beyond the end needs no component: any existing one is deleted and
    // null returned so the row is painted instead.
    auto* label = dynamic_cast<DraggeableMidiSequenceLabel*> (existing);
    if (! drawsDragRows || row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }
    // An existing label is reused; any other component is deleted and replaced.
    if (label == nullptr)
    {
        delete existing;
        label = new DraggeableMidiSequenceLabel (broadcasters, list, renameBroadcast, {});
    }
    label->row = row;
    // The factory is built when the drag starts, from the tree as it is then, not when the row was
    // refreshed.
    label->factoryMaker = [this, row] { return createFactory (row); };
    label->setText (getRowText (row), juce::dontSendNotification);
    label->setColour (juce::Label::backgroundColourId, selected ? juce::Colours::orange : juce::Colours::black);
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    return label;
}

void PatternListboxModel::send (int index, int row)
{
    // With no handler, or no broadcaster at that index, nothing is sent; otherwise the row is
    // stored in firstInt before the message goes out.
    if (broadcasters == nullptr)
        return;
    if (auto* broadcaster = broadcasters->getBroadcaster (index))
    {
        broadcaster->firstInt = row;
        broadcaster->sendChangeMessage();
    }
}

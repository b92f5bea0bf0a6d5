#pragma once

#include "editor/DynComponentHandler.h"
#include "processor/ActionBroadcasterHandler.h"
#include "processor/DataContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The "Library" page: one button per instrument of the library (one for an instrument found both
// packed and as a folder, see InstrumentLibrary::entriesToShow), with its icon and name and the
// maker above, five to a row, in a scrolling view. A click asks the processor to load that
// instrument. Message thread only.
class LibraryPanel : public juce::ImageComponent, public DynComponentHandler, public juce::Button::Listener
{
public:
    static constexpr int width = 640;
    static constexpr int height = 380;
    static constexpr int columns = 5;

    LibraryPanel (DataContainer* data, ActionBroadcasterHandler* broadcasters);
    ~LibraryPanel() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    int getLastChosenInstrument() const { return lastChosen; }
    juce::Component& getContent() { return content; }

private:
    // The label and button of library entry `index`, in grid cell `cell` (five to a row).
    void addEntry (int cell, int index, const Instrument& instrument);

    DataContainer* data;
    ActionBroadcasterHandler* broadcasters;
    juce::Viewport viewport;
    juce::Component content;
    int lastChosen = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryPanel)
};

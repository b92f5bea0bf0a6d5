/*
 * Builds a scrolling grid of library entries, each a maker label above an icon button, and turns a
 * button click into a select-instrument request. Both parts of an entry carry the entry's library
 * index in their names, and buttonClicked reads that index back to find the instrument whose name
 * it broadcasts.
 */
#include "LibraryPanel.h"

namespace
{
constexpr int cellWidth = 120;
constexpr int cellHeight = 100;

// Overlay 0 leaves the icon as it is; only the hover and pressed images get a tinted overlay.
std::unique_ptr<juce::Drawable> iconWithOverlay (const juce::Image& icon, juce::uint32 overlay)
{
    auto drawable = std::make_unique<juce::DrawableImage> (icon);
    if (overlay != 0)
        drawable->setOverlayColour (juce::Colour (overlay));
    return drawable;
}
}  // namespace

LibraryPanel::LibraryPanel (DataContainer* dataContainer, ActionBroadcasterHandler* handler)
    : data (dataContainer), broadcasters (handler)
{
    // The names keep the entry's position in the library, which a click sends; the grid has no gaps.
    const auto shown = data->instrumentLibrary.entriesToShow();
    for (size_t cell = 0; cell < shown.size(); ++cell)
        addEntry ((int) cell, (int) shown[cell], data->instrumentLibrary.getInstruments()[shown[cell]]);

    // Rounds up: 12 entries at five columns give (12 + 4) / 5 = 3 rows, so the content is 320
    // high.
    const int rows = ((int) shown.size() + columns - 1) / columns;
    content.setSize (columns * cellWidth, rows * cellHeight + 20);
    // The viewport does not own the content, which is a member of this panel.
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);
    setSize (width, height);
}

LibraryPanel::~LibraryPanel()
{
    removeDynComponents ({});
}

void LibraryPanel::addEntry (int cell, int index, const Instrument& instrument)
{
    // Cell 7 lands in column 2, row 1, at x = 250, y = 100; the label and button fill the lower 80
    // pixels of the cell.
    const int x = (cell % columns) * cellWidth + 10;
    const int y = (cell / columns) * cellHeight;

    auto label = std::make_unique<juce::Label> ("INS_ManLabel" + juce::String (index), instrument.manufacturer);
    label->setJustificationType (juce::Justification::centred);
    label->setBounds (x, y + 20, 100, 20);
    label->setVisible (true);
    registerDynComponent (content, std::move (label), "INS_ManLabel" + juce::String (index));

    auto button = std::make_unique<juce::DrawableButton> ("INS_Button" + juce::String (index), juce::DrawableButton::ImageAboveTextLabel);
    button->setButtonText (instrument.name);
    auto normal = iconWithOverlay (instrument.icon, 0);
    auto over = iconWithOverlay (instrument.icon, 0x33ffffff);
    auto down = iconWithOverlay (instrument.icon, 0x66ffffff);
    button->setImages (normal.get(), over.get(), down.get());
    button->setBounds (x, y + 40, 100, 60);
    button->addListener (this);
    button->setVisible (true);
    registerDynComponent (content, std::move (button), "INS_Button" + juce::String (index));
}

void LibraryPanel::resized()
{
    viewport.setBounds (getLocalBounds());
}

void LibraryPanel::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();
    if (! name.startsWith ("INS_Button"))
        return;
    // The prefix is ten characters, so "INS_Button7" gives 7; lastChosen keeps the value even when
    // the check below rejects it.
    lastChosen = name.substring (10).getIntValue();
    auto& instruments = data->instrumentLibrary.getInstruments();
    if (lastChosen < 0 || lastChosen >= (int) instruments.size())
        return;
    auto* request = broadcasters->getBroadcaster (Broadcast::selectInstrument);
    request->text = instruments[(size_t) lastChosen].name;
    request->sendChangeMessage();
}

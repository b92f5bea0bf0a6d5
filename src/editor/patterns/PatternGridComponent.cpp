/*
 * Draws the step grid of one variant and turns mouse and key input into selection changes and
 * edits. setVariant stores the shown variant, and measureCells derives the cell size from the step
 * count and the number of rows. paint measures again each time, then draws the header marks and
 * the cells while holding the player's learn read. Selection changes send broadcast 8. Every edit
 * goes through edit(), which hands the change to onEdit when it is wired.
 */
#include "editor/patterns/PatternGridComponent.h"

#include "processor/ActionBroadcasterHandler.h"

namespace
{
// Same value as the editor base's stepSelectionBroadcast.
constexpr int stepSelectionBroadcast = 8;
constexpr int firstCellX = 3;  // the outline of the first cell; its inside starts one pixel further
constexpr int firstCellY = 23;
constexpr int headerY = 2;
// 720 - 135 = 585 pixels; with 16 steps each cell is 585 / 16 = 36 wide.
constexpr int cellAreaWidth = PatternGridComponent::gridWidth - 135;
// 111 - 31 = 80 pixels; four rows give cells 20 high.
constexpr int cellAreaHeight = PatternGridComponent::gridHeight - 31;

// The fill of a step's cell: whether it sounds and whether it waits to learn.
juce::Colour stepColour (const PatternBeatDefinition& step)
{
    using G = PatternGridComponent;
    // Red marks a step waiting to learn; a sounding step is brighter than a silent one.
    if (step.isSounding())
        return juce::Colour (step.learn ? G::redColour : G::lightGreyColour);
    return juce::Colour (step.learn ? G::darkRedColour : G::darkGreyColour);
}

// Empties a step and also clears its learn flag.
void emptyStep (PatternBeatDefinition& step)
{
    step.setNote (0);
    step.setVelocity (0.0f);
    step.setLength (0.0);
    step.learn = false;
}
}  // namespace

PatternGridComponent::PatternGridComponent (ActionBroadcasterHandler* b) : broadcasters (b)
{
    setSize (gridWidth, gridHeight);
    setWantsKeyboardFocus (true);
}

void PatternGridComponent::setVariant (PatternVariantDefinition* newVariant)
{
    variant = newVariant;
    clearSelection();
    measureCells();
    repaint();
}

void PatternGridComponent::clearSelection()
{
    selectedTrack = -1;
    selectedStep = -1;
}

int PatternGridComponent::numSteps() const
{
    // A zero or negative beats or bars count yields no steps rather than a negative count; 4 beats
    // x 2 bars gives 8.
    if (variant == nullptr || variant->beats <= 0 || variant->bars <= 0)
        return 0;
    return variant->beats * variant->bars;
}

void PatternGridComponent::measureCells()
{
    const int steps = numSteps();
    // Integer division leaves spare pixels on the right; 0 steps gives cellWidth 0, which hitTest
    // reads as no cells.
    cellWidth = steps > 0 ? cellAreaWidth / steps : 0;
    // Rows for four tracks; a file may hold more, and then every track still gets a row.
    const int rows = std::max (maxTracks, variant != nullptr ? (int) variant->tracks.size() : 0);
    // rows is at least maxTracks, so this never divides by zero; six tracks give 80 / 6 = 13.
    cellHeight = cellAreaHeight / rows;
}

juce::Rectangle<int> PatternGridComponent::cellBounds (int track, int step) const
{
    // Cells sit one pixel further apart than their size. With cellWidth 36 and cellHeight 20,
    // track 1 step 2 starts at x = 3 + 2 * 37 = 77, y = 23 + 21 = 44.
    return { firstCellX + step * (cellWidth + 1), firstCellY + track * (cellHeight + 1), cellWidth, cellHeight };
}

PatternBeatDefinition* PatternGridComponent::getSelectedBeat() const
{
    // The selection is indices only, so it is checked against the variant, which may have fewer
    // tracks or a shorter beatList.
    if (variant == nullptr || selectedTrack < 0 || selectedStep < 0 || selectedTrack >= (int) variant->tracks.size())
        return nullptr;
    auto& steps = variant->tracks[(size_t) selectedTrack].beatList;
    return selectedStep < (int) steps.size() ? &steps[(size_t) selectedStep] : nullptr;
}

//==============================================================================
bool PatternGridComponent::hitTest (juce::Point<int> position, int& track, int& step) const
{
    // The insides of the first cell start at (4, 24); the outline and the header above it hit nothing.
    const int x = position.x - (firstCellX + 1);
    const int y = position.y - (firstCellY + 1);
    if (x < 0 || y < 0 || cellWidth <= 0)
        return false;
    // Example: point (80, 50) with cells 36 x 20 gives x = 76, y = 26, so step 76 / 37 = 2 and
    // track 26 / 21 = 1.
    step = x / (cellWidth + 1);
    track = y / (cellHeight + 1);
    // A step below numSteps may still lie past a short track's beatList; callers check that.
    return step < numSteps() && track < (int) variant->tracks.size();
}

void PatternGridComponent::selectionChanged()
{
    if (broadcasters != nullptr)
        if (auto* broadcaster = broadcasters->getBroadcaster (stepSelectionBroadcast))
            broadcaster->sendChangeMessage();
    repaint();
}

void PatternGridComponent::edit (const juce::String& name, std::function<void (PatternVariantDefinition&)> change)
{
    // onEdit lets the editor make the change undoable and hold the tree while it writes; otherwise
    // the change goes straight into the shown variant.
    if (onEdit)
        onEdit (name, std::move (change));
    else
        change (*variant);
}

void PatternGridComponent::mouseDown (const juce::MouseEvent& event)
{
    if (! canHandleInput())
        return;
    // Focus is taken so that later arrow keys reach keyPressed.
    grabKeyboardFocus();
    int track = 0, step = 0;
    if (! hitTest (event.getPosition(), track, step))
        return;
    selectedTrack = track;
    selectedStep = step;

    const auto mods = event.mods;
    // Only the first click counts, so the second press of a Ctrl double click empties nothing
    // again.
    if (editable && mods.isCtrlDown() && event.getNumberOfClicks() == 1)
    {
        if (mods.isShiftDown())
            edit ("Empty track", [track] (PatternVariantDefinition& v) {
                for (auto& s : v.tracks[(size_t) track].beatList)
                    emptyStep (s);
            });
        else
            edit ("Empty step", [track, step] (PatternVariantDefinition& v) {
                auto& steps = v.tracks[(size_t) track].beatList;
                // The lambda checks the step itself, because the track may be shorter than the
                // grid.
                if (step < (int) steps.size())
                    emptyStep (steps[(size_t) step]);
            });
        // Emptying clears learn flags, so whether the player learns must be decided again.
        if (onLearnFlagsChanged)
            onLearnFlagsChanged();
    }
    selectionChanged();
}

void PatternGridComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    int track = 0, step = 0;
    if (! canHandleInput() || ! editable || ! hitTest (event.getPosition(), track, step))
        return;
    const auto& steps = variant->tracks[(size_t) track].beatList;
    if (step >= (int) steps.size())
        return;

    // The new flag is the opposite of the clicked step's; with Shift the whole track gets that
    // value, so a mixed track ends up uniform.
    const bool learn = ! steps[(size_t) step].learn;
    if (event.mods.isShiftDown())
        edit ("Learn track", [track, learn] (PatternVariantDefinition& v) {
            for (auto& s : v.tracks[(size_t) track].beatList)
                s.learn = learn;
        });
    else
        edit ("Learn step", [track, step, learn] (PatternVariantDefinition& v) { v.tracks[(size_t) track].beatList[(size_t) step].learn = learn; });
    if (onLearnFlagsChanged)
        onLearnFlagsChanged();
    repaint();
}

bool PatternGridComponent::keyPressed (const juce::KeyPress& key)
{
    if (! canHandleInput())
        return false;
    const int lastTrack = (int) variant->tracks.size() - 1;
    const int lastStep = numSteps() - 1;
    // From no selection (-1) either direction lands on 0; otherwise the result is clamped to [0,
    // last], so with last 15, step 15 plus 1 stays 15.
    auto move = [] (int current, int delta, int last) { return juce::jlimit (0, std::max (0, last), current < 0 ? 0 : current + delta); };

    if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
    {
        // The key is still consumed when there is nothing to move to.
        if (lastTrack < 0)
            return true;
        selectedTrack = move (selectedTrack, key == juce::KeyPress::upKey ? -1 : 1, lastTrack);
        // Moving vertically from no selection also selects step 0.
        selectedStep = std::max (0, selectedStep);
    }
    else if (key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey)
    {
        if (lastStep < 0 || lastTrack < 0)
            return true;
        selectedStep = move (selectedStep, key == juce::KeyPress::leftKey ? -1 : 1, lastStep);
        selectedTrack = std::max (0, selectedTrack);
    }
    else
    {
        return false;
    }
    selectionChanged();
    return true;
}

//==============================================================================
void PatternGridComponent::paint (juce::Graphics& g)
{
    // Measured on each paint, so a change of steps per bar or track count in the variant shows
    // without setVariant.
    measureCells();
    g.setColour (juce::Colour (outlineColour));
    g.drawRect (getLocalBounds(), 1);
    g.setColour (findColour (juce::ListBox::backgroundColourId));
    g.fillRect (getLocalBounds().reduced (1));
    if (variant == nullptr)
        return;
    // Held for the rest of paint so the cells are read while the player is held out; a null player
    // is passed when findPlayer is not wired.
    PatternPlayData::ScopedLearnRead learning (findPlayer ? findPlayer() : nullptr, variant);
    if (numSteps() == 0)
        return;
    paintHeader (g, variant->beats);
    paintCells (g);
}

void PatternGridComponent::paintHeader (juce::Graphics& g, int stepsPerBar) const
{
    // For b = 16: step 0 gets the bar mark (4 wide), 8 the half mark (2), 4 and 12 quarter marks
    // (1 x 12), other even steps unlabelled eighth marks. An odd b only gets bar marks.
    const int b = stepsPerBar;
    const bool even = b % 2 == 0;
    g.setColour (juce::Colour (whiteColour));
    g.setFont (10.0f);
    for (int i = 0; i < numSteps(); ++i)
    {
        const int x = firstCellX + i * (cellWidth + 1);
        int markWidth = 0, markHeight = 0;
        bool labelled = true;
        if (i % b == 0)
            markWidth = 4, markHeight = 16;
        else if (even && (2 * i) % b == 0)
            markWidth = 2, markHeight = 16;
        else if (even && (4 * i) % b == 0)
            markWidth = 1, markHeight = 12;
        else if (b % 4 == 0 && (8 * i) % b == 0)
            markWidth = 1, markHeight = 8, labelled = false;
        else
            continue;
        g.fillRect (x, headerY, markWidth, markHeight);
        if (labelled)
        {
            // The quarter of the bar the step lies in, 1 to 4.
            const int quarter = ((4 * i) / b) % 4 + 1;
            g.drawText (juce::String (quarter), x + 5, headerY, 20, 8, juce::Justification::topLeft, false);
        }
    }
}

void PatternGridComponent::paintCells (juce::Graphics& g) const
{
    const int steps = numSteps();
    const auto overlay = juce::Colour (overlayColour);
    for (int t = 0; t < (int) variant->tracks.size(); ++t)
    {
        const auto& track = variant->tracks[(size_t) t];
        // A track holding more steps than the variant plays is tinted blue.
        const bool tinted = (int) track.beatList.size() > steps;
        auto tint = [&] (juce::Colour c) { return tinted ? c.overlaidWith (overlay) : c; };
        for (int s = 0; s < steps; ++s)
        {
            const auto cell = cellBounds (t, s);
            const bool selected = t == selectedTrack && s == selectedStep;
            g.setColour (tint (juce::Colour (selected ? greenColour : whiteColour)));
            g.drawRect (cell, 1);
            // A short track leaves its later cells unfilled, showing the background.
            if (s < (int) track.beatList.size())
            {
                g.setColour (tint (stepColour (track.beatList[(size_t) s])));
                g.fillRect (cell.reduced (1));
            }
        }
    }
}

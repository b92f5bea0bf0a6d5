/*
 * Shows one variant's note events as a piano roll of 128 rows and lets the mouse select, create,
 * delete, move, resize, duplicate and change velocity of notes. Sizes come from
 * recalculateDimensions, which turns the view size and zoom into rowHeight and pixelsPerQuarter;
 * every drawing and hit test goes through eventBounds and the inverse noteAt and quarterAt. Edits
 * pass through write, to the owner's onEdit or directly into the variant, and are bracketed by
 * startGesture and endGesture so the owner sees one gesture per press. Events are kept sorted by
 * start with the selection following its note. Mouse readouts, the selected index and audition
 * notes go out as broadcasts.
 */
#include "editor/patterns/PatternMidiComponent.h"

#include "processor/ActionBroadcasterHandler.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
constexpr int numNotes = 128;
constexpr float dashLength = 4.0f;

// Pitch classes 1, 3, 6, 8 and 10 counted from 0 are black: note 61 gives 1 and is black, 60 gives
// 0 and is white.
bool isBlackKey (int note)
{
    switch (note % 12)
    {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10: return true;
        default: return false;
    }
}

// The undo name for a drag mode; none gives an empty name.
juce::String gestureName (PatternMidiComponent::DragMode mode)
{
    using Mode = PatternMidiComponent::DragMode;
    switch (mode)
    {
        case Mode::move: return "Move note";
        case Mode::resize: return "Resize note";
        case Mode::velocity: return "Change velocity";
        case Mode::duplicate: return "Duplicate note";
        case Mode::none: break;
    }
    return {};
}
}  // namespace

PatternMidiComponent::PatternMidiComponent (ActionBroadcasterHandler* handler) : broadcasters (handler)
{
    // Focus is needed for the quantise key; the component is opaque because paint fills its whole
    // area.
    setWantsKeyboardFocus (true);
    setOpaque (true);
    recalculateDimensions();
}

void PatternMidiComponent::setVariant (PatternVariantDefinition* variantToShow)
{
    // Selection and drag state are reset so no index from the previous variant is applied to the
    // new one.
    variant = variantToShow;
    selected = -1;
    dragMode = DragMode::none;
    recalculateDimensions();
    repaint();
}

//==============================================================================
void PatternMidiComponent::setViewSize (int width, int height)
{
    // Negative sizes count as zero.
    viewWidth = std::max (0, width);
    viewHeight = std::max (0, height);
    recalculateDimensions();
}

void PatternMidiComponent::setZoom (double horizontal, double vertical)
{
    zoomX = juce::jlimit (minZoomX, maxZoomX, horizontal);
    zoomY = juce::jlimit (minZoomY, maxZoomY, vertical);
    recalculateDimensions();
}

void PatternMidiComponent::recalculateDimensions()
{
    // The content is at least 128 pixels tall, one per note; a view 400 high at zoom 2 gives 800
    // pixels and rows of 6.25.
    const int contentHeight = std::max (numNotes, (int) (viewHeight * zoomY));
    rowHeight = contentHeight / (double) numNotes;
    // The zoomed view width is spread over the variant's length: width 600 at zoom 1 over 16
    // quarters gives 37.5 pixels per quarter. The width then covers the shown length, which may
    // run past the variant's end.
    pixelsPerQuarter = std::max (1, (int) (zoomX * viewWidth)) / getVariantLength();
    setSize (std::max (1, (int) std::ceil (pixelsPerQuarter * getShownLength())), contentHeight);
}

double PatternMidiComponent::getVariantLength() const
{
    // A missing variant or a non-positive signature counts as one bar of four quarters; bars count
    // as at least one.
    if (variant == nullptr || variant->sigNum <= 0 || variant->sigDenum <= 0)
        return 4.0;
    // Length in quarter notes: 2 bars of 3/4 give 2 * 3 * 4 / 4 = 6, one bar of 6/8 gives 3.
    return std::max (1, variant->bars) * variant->sigNum * 4.0 / variant->sigDenum;
}

double PatternMidiComponent::getShownLength() const
{
    // Notes that end past the variant's end widen the view to show them.
    double shown = getVariantLength();
    if (variant != nullptr)
        for (auto& event : variant->events)
            shown = std::max (shown, event.ppq + event.length);
    return shown;
}

double PatternMidiComponent::getStepSize() const
{
    const double quartersPerBar = getVariantLength() / (variant != nullptr ? std::max (1, variant->bars) : 1);
    // Steps per bar come from beats, or 4 when unset: a 4/4 bar with 16 steps gives 0.25 quarter
    // per step.
    const int steps = variant != nullptr && variant->beats > 0 ? variant->beats : 4;
    return quartersPerBar / steps;
}

// Counted from the bottom edge as the rows are drawn, so the note under the mouse is the row it sees.
int PatternMidiComponent::noteAt (float y) const
{
    // Clamped to 0..127: with height 800 and rows of 6.25, y 0 gives floor (799 / 6.25) = 127.
    return juce::jlimit (0, numNotes - 1, (int) std::floor ((getHeight() - 1 - y) / rowHeight));
}

// Not clamped; callers that need a non-negative start clamp it themselves.
double PatternMidiComponent::quarterAt (float x) const { return x / pixelsPerQuarter; }

float PatternMidiComponent::rowTop (int note) const { return (float) (getHeight() - 1 - (note + 1) * rowHeight); }

juce::Rectangle<float> PatternMidiComponent::eventBounds (const PatternNoteEvent& event) const
{
    // The rectangle used both to draw a note and to hit-test it, so what is seen is what is hit.
    return { (float) (event.ppq * pixelsPerQuarter), rowTop (event.note), (float) (event.length * pixelsPerQuarter), (float) rowHeight };
}

//==============================================================================
int PatternMidiComponent::eventAt (juce::Point<float> position) const
{
    if (variant == nullptr)
        return -1;
    // The scan keeps the last match, the note drawn last and so on top where notes overlap.
    int hit = -1;
    for (size_t i = 0; i < variant->events.size(); ++i)
    {
        const auto bounds = eventBounds (variant->events[i]);
        if (position.x >= bounds.getX() && position.x <= bounds.getRight() && position.y >= bounds.getY()
            && position.y <= bounds.getBottom())
            hit = (int) i;
    }
    return hit;
}

int PatternMidiComponent::getSelectedIndex() const
{
    // The stored index is checked each time, since the events can change under it.
    return variant != nullptr && selected >= 0 && selected < (int) variant->events.size() ? selected : -1;
}

const PatternNoteEvent* PatternMidiComponent::getSelectedEvent() const
{
    const int index = getSelectedIndex();
    return index >= 0 ? &variant->events[(size_t) index] : nullptr;
}

void PatternMidiComponent::clearSelection()
{
    // Clears without sending the selected-note broadcast.
    selected = -1;
    repaint();
}

//==============================================================================
void PatternMidiComponent::write (const juce::String& name, Change change)
{
    // With an owner, it applies the change (for example as an undo step); without one, the change
    // runs straight on the variant.
    if (onEdit)
        onEdit (name, std::move (change));
    else
        change (*variant);
}

void PatternMidiComponent::startGesture()
{
    // Repeated starts open one gesture only, and endGesture acts only on an open one, so the
    // owner's callbacks always come in pairs.
    if (gestureOpen)
        return;
    gestureOpen = true;
    if (onGestureStart)
        onGestureStart();
}

void PatternMidiComponent::endGesture (const juce::String& name)
{
    if (! gestureOpen)
        return;
    gestureOpen = false;
    if (onGestureEnd)
        onGestureEnd (name);
}

void PatternMidiComponent::mouseDown (const juce::MouseEvent& e)
{
    // Only left presses on a shown variant start anything; each press first drops the previous
    // selection and drag.
    if (variant == nullptr || ! e.mods.isLeftButtonDown())
        return;
    grabKeyboardFocus();
    lastMouse = e.position;
    scrolledDuringDrag = false;
    dragMode = DragMode::none;
    selected = -1;

    const bool ctrl = e.mods.isCtrlDown(), shift = e.mods.isShiftDown(), alt = e.mods.isAltDown();
    const int hit = eventAt (e.position);
    // Any hit is selected and auditioned even when not editable, and gets move or resize as its
    // default mode.
    if (hit >= 0)
        selectHit (hit, e.position);

    if (editable)
    {
        // Ctrl+Shift on a note deletes it, Ctrl alone on empty space creates one, Shift on a note
        // changes velocity, Alt on a note duplicates; a plain press keeps move or resize.
        if (hit >= 0 && ctrl && shift)
            deleteEvent (hit);
        else if (hit < 0 && ctrl && ! shift && ! alt)
            createNoteAt (e.position);
        else if (hit >= 0 && shift && ! ctrl && ! alt)
            dragMode = DragMode::velocity;
        else if (hit >= 0 && alt && ! ctrl && ! shift)
            dragMode = DragMode::duplicate;

        // A gesture is opened only for a drag mode; create and delete open and close their own.
        if (dragMode != DragMode::none)
            startGesture();
        // The copy is appended and selected, so the drag that follows moves the copy and leaves
        // the original in place.
        if (dragMode == DragMode::duplicate)
            duplicateSelected();
    }

    showCursorFor (dragMode);
    sendSelectedNote();
    repaint();
}

void PatternMidiComponent::selectHit (int index, juce::Point<float> position)
{
    const auto& event = variant->events[(size_t) index];
    const auto bounds = eventBounds (event);
    selected = index;
    // The left three quarters of a note move it and the rest resizes it: in a 40-pixel note a
    // press at 29 moves and one at 30 resizes.
    dragMode = position.x - bounds.getX() < bounds.getWidth() * 0.75f ? DragMode::move : DragMode::resize;
    // runningNote keeps the fractional pitch across drag events.
    runningNote = event.note;
    playNote (event.note, event.velocity);
}

void PatternMidiComponent::createNoteAt (juce::Point<float> position)
{
    // The start is where the mouse is, clamped to zero and not snapped to a step.
    const PatternNoteEvent created { std::max (0.0, quarterAt (position.x)), noteAt (position.y), createdVelocity, createdLength };
    startGesture();
    write ("Create note", [this, created] (PatternVariantDefinition& v) {
        v.events.push_back (created);
        // The new note is selected and stays selected after sorting moves it to its place; the
        // size is then recalculated since it may lengthen the view.
        selected = (int) v.events.size() - 1;
        sortKeepingSelection (v);
    });
    endGesture ("Create note");
    recalculateDimensions();
    playNote (created.note, created.velocity);
}

void PatternMidiComponent::deleteEvent (int index)
{
    startGesture();
    // Create and delete are one-shot gestures, opened and closed around their single edit.
    write ("Delete note", [index] (PatternVariantDefinition& v) { v.events.erase (v.events.begin() + index); });
    endGesture ("Delete note");
    selected = -1;
    dragMode = DragMode::none;
    recalculateDimensions();
}

void PatternMidiComponent::duplicateSelected()
{
    // No gesture of its own: it runs inside the one mouseDown opened, and the copy stays unsorted
    // until mouseUp sorts.
    write ("Duplicate note", [this] (PatternVariantDefinition& v) {
        const auto copy = v.events[(size_t) selected];
        v.events.push_back (copy);
        selected = (int) v.events.size() - 1;
    });
}

// Keeps the events in time order (the player relies on it) and the selection on the same note.
void PatternMidiComponent::sortKeepingSelection (PatternVariantDefinition& target)
{
    auto& events = target.events;
    std::vector<size_t> order (events.size());
    std::iota (order.begin(), order.end(), size_t { 0 });
    // A stable sort of indices by start keeps notes with equal starts in their order; starts 2, 0,
    // 1 with index 0 selected give order 1, 2, 0 and the selection moves to 2.
    std::stable_sort (order.begin(), order.end(), [&events] (size_t a, size_t b) { return events[a].ppq < events[b].ppq; });
    std::vector<PatternNoteEvent> sorted;
    sorted.reserve (events.size());
    int newSelected = -1;
    for (size_t i = 0; i < order.size(); ++i)
    {
        sorted.push_back (events[order[i]]);
        if ((int) order[i] == selected)
            newSelected = (int) i;
    }
    events = std::move (sorted);
    selected = newSelected;
}

//==============================================================================
void PatternMidiComponent::mouseDrag (const juce::MouseEvent& e)
{
    // The readout follows the mouse even when no note is dragged.
    sendMouseReadout (noteAt (e.position.y), quarterAt (e.position.x));
    if (! editable || dragMode == DragMode::none || getSelectedIndex() < 0)
        return;
    dragSelected (e.position);
    followWithView (e.position);
    sendSelectedNote();
    repaint();
}

void PatternMidiComponent::dragSelected (juce::Point<float> position)
{
    const auto& event = variant->events[(size_t) selected];
    // Deltas are taken from the last drag event, so each call applies only the movement since
    // then; dx is converted to quarters.
    const double dx = (position.x - lastMouse.x) / pixelsPerQuarter;
    const double dy = position.y - lastMouse.y;
    lastMouse = position;

    // A moved note can start no later than one pixel before the variant's end.
    const double latestStart = std::max (0.0, getVariantLength() - 1.0 / pixelsPerQuarter);
    const double candidateStart = juce::jlimit (0.0, latestStart, event.ppq + dx);
    // Up on screen is a higher note, hence the minus: with rows of 6.25, moving 3 pixels up adds
    // 0.48 and the note changes only after rounding.
    runningNote = juce::jlimit (0.0, (double) (numNotes - 1), runningNote - dy / rowHeight);
    const int previousNote = event.note;
    const int index = selected;
    const auto mode = dragMode;
    const int note = juce::roundToInt (runningNote);
    write (gestureName (mode), [=] (PatternVariantDefinition& v) {
        auto& e = v.events[(size_t) index];
        switch (mode)
        {
            case DragMode::resize: e.length = std::max (shortestNote, e.length + dx); break;
            // Velocity moves by raw pixels over 127: 10 pixels up adds about 0.079, clamped to
            // 0..1.
            case DragMode::velocity: e.velocity = juce::jlimit (0.0f, 1.0f, (float) (e.velocity - dy / 127.0)); break;
            case DragMode::move:
            case DragMode::duplicate:
                e.ppq = candidateStart;
                e.note = note;
                break;
            case DragMode::none: break;
        }
    });
    // A resize may change the shown length and so the width.
    if (dragMode == DragMode::resize)
        recalculateDimensions();
    // The new pitch is auditioned only when the drag actually changed the note.
    if (event.note != previousNote)
        playNote (event.note, event.velocity);
}

// Scrolls the view by as much as the mouse went past its visible area.
void PatternMidiComponent::followWithView (juce::Point<float> position)
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    // A velocity drag moves vertically without moving the note, so the view does not follow it.
    if (viewport == nullptr || dragMode == DragMode::velocity)
        return;
    const auto visible = viewport->getViewArea();
    // How far past the visible range a coordinate is: with x visible from 100 to 500, x 512.3
    // gives ceil 513 - 500 = 13.
    auto excess = [] (float value, int low, int high) {
        if (value < (float) low)
            return (int) std::floor (value) - low;
        if (value > (float) high)
            return (int) std::ceil (value) - high;
        return 0;
    };
    const int dx = excess (position.x, visible.getX(), visible.getRight());
    const int dy = excess (position.y, visible.getY(), visible.getBottom());
    if (dx == 0 && dy == 0)
        return;
    viewport->setViewPosition (visible.getX() + dx, visible.getY() + dy);
    // Set only when the view really moved, since the viewport may already be at its edge.
    scrolledDuringDrag = scrolledDuringDrag || viewport->getViewArea() != visible;
}

void PatternMidiComponent::mouseUp (const juce::MouseEvent&)
{
    // Audition stops and the drag mode is cleared before anything else so later moves are not
    // treated as drags.
    stopPlayingNote();
    const auto mode = dragMode;
    dragMode = DragMode::none;
    // Moves and duplicates were left unsorted during the drag; they are sorted now, within the
    // same gesture.
    if (editable && getSelectedIndex() >= 0 && (mode == DragMode::move || mode == DragMode::duplicate))
    {
        write (gestureName (mode), [this] (PatternVariantDefinition& v) { sortKeepingSelection (v); });
        // After scrolling, the pointer is put on the moved note's centre, since the view moved
        // under it.
        if (scrolledDuringDrag && isShowing())
            juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (
                localPointToGlobal (eventBounds (variant->events[(size_t) selected]).getCentre()));
    }
    // Closes the gesture the press opened; without one this does nothing.
    endGesture (gestureName (mode));
    scrolledDuringDrag = false;
    showCursorFor (DragMode::none);
    sendSelectedNote();
    repaint();
}

void PatternMidiComponent::mouseMove (const juce::MouseEvent& e)
{
    sendMouseReadout (noteAt (e.position.y), quarterAt (e.position.x));
    // The cursor previews what a press would do, only when editable.
    showCursorFor (editable && variant != nullptr ? hoverMode (e.position) : DragMode::none);
}

void PatternMidiComponent::mouseEnter (const juce::MouseEvent& e) { mouseMove (e); }

void PatternMidiComponent::mouseExit (const juce::MouseEvent&)
{
    // -1 signals that the mouse left the view.
    sendMouseReadout (-1, -1.0);
    // All notes are stopped on leaving, except during a drag, which may pass outside while a note
    // sounds.
    if (dragMode == DragMode::none)
        broadcast (allNotesOffBroadcast, 0, 0.0f);
}

// What a press at this point would do, as the cursor shows it before the press.
PatternMidiComponent::DragMode PatternMidiComponent::hoverMode (juce::Point<float> position) const
{
    const int hit = eventAt (position);
    if (hit < 0)
        return DragMode::none;
    // No mouse event carries modifiers here, so the current ones are read; the Ctrl combinations
    // show no cursor of their own.
    const auto mods = juce::ModifierKeys::currentModifiers;
    if (mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
        return DragMode::velocity;
    if (mods.isAltDown() && ! mods.isCtrlDown() && ! mods.isShiftDown())
        return DragMode::duplicate;
    const auto bounds = eventBounds (variant->events[(size_t) hit]);
    return position.x - bounds.getX() < bounds.getWidth() * 0.75f ? DragMode::move : DragMode::resize;
}

void PatternMidiComponent::showCursorFor (DragMode mode)
{
    switch (mode)
    {
        case DragMode::move: setMouseCursor (juce::MouseCursor::DraggingHandCursor); break;
        case DragMode::resize: setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); break;
        case DragMode::velocity: setMouseCursor (juce::MouseCursor::UpDownResizeCursor); break;
        case DragMode::duplicate: setMouseCursor (juce::MouseCursor::CopyingCursor); break;
        case DragMode::none: setMouseCursor (juce::MouseCursor::NormalCursor); break;
    }
}

//==============================================================================
bool PatternMidiComponent::keyPressed (const juce::KeyPress& key)
{
    const auto character = key.getTextCharacter();
    // Q without Ctrl or Alt is consumed even when no note could be quantised.
    if ((character == 'q' || character == 'Q') && ! key.getModifiers().isCtrlDown() && ! key.getModifiers().isAltDown())
    {
        quantiseSelected();
        return true;
    }
    return false;
}

bool PatternMidiComponent::quantiseSelected()
{
    if (! editable || getSelectedIndex() < 0)
        return false;
    const double step = getStepSize();
    const double start = variant->events[(size_t) selected].ppq;
    // Rounds the start to the nearest step: with steps of 0.25, 0.6 goes to 0.5, 0.625 goes to
    // 0.5, and 0.65 goes to 0.75.
    const double below = std::floor (start / step) * step;
    // A start exactly half way between two steps goes to the earlier one.
    const double quantised = start - below > step / 2.0 ? below + step : below;

    // Quantising is its own one-edit gesture and re-sorts the events, the selection following the
    // note.
    startGesture();
    write ("Quantise note", [this, quantised] (PatternVariantDefinition& v) {
        v.events[(size_t) selected].ppq = quantised;
        sortKeepingSelection (v);
    });
    endGesture ("Quantise note");
    sendSelectedNote();
    repaint();
    return true;
}

//==============================================================================
juce::Colour PatternMidiComponent::noteColour (float velocity)
{
    // Louder notes are greener: velocity 1.0 gives 255 and 0.5 gives 127, with alpha 0xCC.
    const auto green = (juce::uint8) (juce::jlimit (0.0f, 1.0f, velocity) * 255.996f);
    return juce::Colour ((juce::uint8) 0, green, (juce::uint8) 0, (juce::uint8) 0xCC);
}

void PatternMidiComponent::paint (juce::Graphics& g)
{
    // Only what the clip shows is drawn: a long variant zoomed in is far wider than its view.
    const auto clip = g.getClipBounds();
    // The black-key colour fills the whole ground first; rows, grid lines and notes are drawn over
    // it in that order.
    g.fillAll (juce::Colour (blackKeyRowColour));
    paintRows (g, clip);
    paintLines (g, clip);
    paintNotes (g, clip);
}

void PatternMidiComponent::paintRows (juce::Graphics& g, juce::Rectangle<int> clip) const
{
    // The ground is already black, so only the rows of the white keys are filled.
    g.setColour (juce::Colour (whiteKeyRowColour));
    // The clip's top gives the higher note and its bottom the lower; the loop adds one row at each
    // side for partly visible rows.
    const int top = noteAt ((float) clip.getY());
    const int bottom = noteAt ((float) clip.getBottom());
    for (int note = std::max (0, bottom - 1); note <= std::min (numNotes - 1, top + 1); ++note)
        if (! isBlackKey (note))
            g.fillRect (juce::Rectangle<float> (0.0f, rowTop (note), (float) getWidth(), (float) rowHeight));
}

void PatternMidiComponent::paintLines (juce::Graphics& g, juce::Rectangle<int> clip) const
{
    if (variant == nullptr)
        return;
    const float top = (float) clip.getY();
    const float bottom = (float) clip.getBottom();
    // Lines every spacing quarter notes, the first at the end of the first interval, those in the clip only.
    auto forEachLine = [&] (double spacing, int count, auto&& draw) {
        // A non-positive or NaN spacing draws nothing.
        const double pixels = spacing * pixelsPerQuarter;
        if (! (pixels > 0.0))
            return;
        const int first = std::max (1, (int) std::floor (clip.getX() / pixels));
        const int last = std::min (count, (int) std::ceil (clip.getRight() / pixels));
        for (int i = first; i <= last; ++i)
            draw ((float) juce::roundToInt (i * pixels));
    };

    const int bars = std::max (1, variant->bars);
    const double quartersPerBar = getVariantLength() / bars;
    g.setColour (juce::Colour (beatLineColour));
    // Beat lines every 4 / sigDenum quarters: half a quarter in 6/8, a quarter in 4/4.
    forEachLine (4.0 / std::max (1, variant->sigDenum), bars * std::max (1, variant->sigNum),
                 [&] (float x) { g.drawVerticalLine ((int) x, top, bottom); });

    // Dashes start on multiples of the dash period, so they stay put while the view scrolls.
    const float dashes[] = { dashLength, dashLength };
    // Dashes of 4 on and 4 off start on a multiple of 8, so a clip top of 13 starts them at 8.
    const float dashTop = std::floor (top / (2 * dashLength)) * 2 * dashLength;
    g.setColour (juce::Colour (stepLineColour));
    forEachLine (getStepSize(), bars * std::max (1, variant->beats), [&] (float x) {
        // Offset half a pixel to land on the pixel column.
        g.drawDashedLine (juce::Line<float> (x + 0.5f, dashTop, x + 0.5f, bottom), dashes, 2, 1.0f);
    });

    g.setColour (juce::Colour (barLineColour));
    // Bar lines come last so they lie over beat and step lines.
    forEachLine (quartersPerBar, bars, [&] (float x) { g.drawVerticalLine ((int) x, top, bottom); });
}

void PatternMidiComponent::paintNotes (juce::Graphics& g, juce::Rectangle<int> clip) const
{
    if (variant == nullptr)
        return;
    const auto area = clip.toFloat();
    for (size_t i = 0; i < variant->events.size(); ++i)
    {
        const auto bounds = eventBounds (variant->events[i]);
        // Notes are skipped only when not even their one-pixel grown bounds touch the clip, so
        // outlines at the edge are still drawn.
        if (! bounds.expanded (1.0f).intersects (area))
            continue;
        // The selected note's colour replaces its velocity colour.
        g.setColour ((int) i == selected ? juce::Colour (selectedNoteColour) : noteColour (variant->events[i].velocity));
        g.fillRect (bounds);
        g.setColour (juce::Colour (noteOutlineColour));
        g.drawRect (bounds, 1.0f);
    }
}

//==============================================================================
void PatternMidiComponent::broadcast (int index, int firstInt, float value)
{
    // With no handler or no broadcaster at that index, nothing is sent; otherwise both values are
    // set before the message goes out.
    if (broadcasters == nullptr)
        return;
    if (auto* broadcaster = broadcasters->getBroadcaster (index))
    {
        broadcaster->firstInt = firstInt;
        broadcaster->floatValue = value;
        broadcaster->sendChangeMessage();
    }
}

// Note goes in firstInt and the quarter position in floatValue.
void PatternMidiComponent::sendMouseReadout (int note, double quarter) { broadcast (mouseReadoutBroadcast, note, (float) quarter); }

// Sends the checked index, -1 when nothing is selected.
void PatternMidiComponent::sendSelectedNote() { broadcast (selectedNoteBroadcast, getSelectedIndex(), 0.0f); }

void PatternMidiComponent::playNote (int note, float velocity)
{
    // Any sounding audition note is stopped first, so at most one plays.
    stopPlayingNote();
    broadcast (playNoteBroadcast, note, velocity);
    playingNote = note;
}

void PatternMidiComponent::stopPlayingNote()
{
    // Stops only a note this component started, and forgets it.
    if (playingNote < 0)
        return;
    broadcast (stopNoteBroadcast, playingNote, 0.0f);
    playingNote = -1;
}

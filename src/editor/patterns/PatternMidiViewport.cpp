/*
 * Keeps the piano roll's geometry tied to the viewport's size and moves the scroll position when
 * zooming or centring. Zooms go through the roll's setZoom, which limits the factor, so the ratio
 * actually reached scales the scroll offset.
 */
#include "editor/patterns/PatternMidiViewport.h"

namespace
{
constexpr int barThickness = 8;
constexpr int middleNote = 64;
}  // namespace

PatternMidiViewport::PatternMidiViewport (ActionBroadcasterHandler* broadcasters) : noteView (broadcasters)
{
    setScrollBarThickness (barThickness);
    // false: the roll is a member, so the viewport must not delete it.
    setViewedComponent (&noteView, false);
}

void PatternMidiViewport::resized()
{
    // The roll measures against the view size, so that size is updated before the base class lays
    // out the content.
    noteView.setViewSize (getWidth(), getHeight());
    juce::Viewport::resized();
}

void PatternMidiViewport::zoomHorizontally (bool in)
{
    const double before = noteView.getZoomX();
    noteView.setZoom (in ? before * 2.0 : before / 2.0, noteView.getZoomY());
    // At a zoom limit the factor does not change, scale is 1 and the scroll position stays where
    // it is.
    const double scale = noteView.getZoomX() / before;
    setViewPosition (juce::roundToInt (getViewPositionX() * scale), getViewPositionY());
}

void PatternMidiViewport::zoomVertically (bool in)
{
    const double before = noteView.getZoomY();
    noteView.setZoom (noteView.getZoomX(), in ? before * 2.0 : before / 2.0);
    const double scale = noteView.getZoomY() / before;
    setViewPosition (getViewPositionX(), juce::roundToInt (getViewPositionY() * scale));
}

void PatternMidiViewport::centreOnNotes()
{
    double average = middleNote;
    if (auto* variant = noteView.getVariant(); variant != nullptr && ! variant->events.empty())
    {
        double sum = 0.0;
        for (auto& event : variant->events)
            sum += event.note;
        average = sum / (double) variant->events.size();
    }
    // A note's row starts at rowHeight × (127 − note), and subtracting half the view height
    // centres it. With rowHeight 4, average 64 and height 158, this gives 252 − 79 = 173.
    const double y = noteView.getRowHeight() * (127.0 - average) - getHeight() / 2.0;
    setViewPosition (getViewPositionX(), juce::jlimit (0, noteView.getHeight(), juce::roundToInt (y)));
}

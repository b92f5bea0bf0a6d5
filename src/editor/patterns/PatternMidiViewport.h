#pragma once

#include "editor/patterns/PatternMidiComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The scrolling window onto the piano roll. It owns the PatternMidiComponent, measures its geometry
// against its own size, and zooms and centres it: a zoom scales the scroll position with the
// content, so the part of the roll at the view's edge stays there. Message thread only.
class PatternMidiViewport : public juce::Viewport
{
public:
    explicit PatternMidiViewport (ActionBroadcasterHandler* broadcasters);

    PatternMidiComponent& getNoteView() { return noteView; }
    const PatternMidiComponent& getNoteView() const { return noteView; }

    // Doubles (in) or halves (out) one zoom factor and the scroll position along it.
    void zoomHorizontally (bool in);
    void zoomVertically (bool in);

    // Scrolls vertically so that the average note of the events (64 without events) is in the
    // middle of the view.
    void centreOnNotes();

    void resized() override;

private:
    PatternMidiComponent noteView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternMidiViewport)
};

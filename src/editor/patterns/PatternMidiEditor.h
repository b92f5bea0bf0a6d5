#pragma once

#include "editor/patterns/PatternControlEditorBase.h"
#include "editor/patterns/PatternMidiViewport.h"

// The editor of a MIDI variant in the pattern page's editor slot: the shared frame (working copy,
// Edit, Record from DAW, Clear, Disc., Fix, Add, test play, steps per bar, weight) around a piano
// roll of the copy, with zoom buttons and read-outs of the note under the mouse and of the selected
// note. Edits in the roll become undo steps of the frame; so does a recording converted into the
// copy when the host stops. Message thread only.
class PatternMidiEditor : public PatternControlEditorBase
{
public:
    // The roll fills the panel below the read-outs, less the zoom buttons' column at its right.
    static constexpr int viewX = 0;
    static constexpr int viewY = 42;
    static constexpr int viewWidth = panelWidth - 70;
    static constexpr int viewHeight = panelHeight - viewY;

    PatternMidiEditor (DataContainer& data, ActionBroadcasterHandler& broadcasters);
    ~PatternMidiEditor() override;

    // The frame's, then the roll shows the new copy, centred on its notes.
    void setVariantOrigin (PatternGenreDefinition* genre, PatternStyleDefinition* style, PatternPartDefinition* part,
                           PatternVariantDefinition* variant) override;
    // The frame's, then the roll follows the copy and the editing state, and the read-outs refresh.
    void update() override;

    PatternMidiViewport& getViewport() { return *viewport; }
    PatternMidiComponent& getNoteView() { return viewport->getNoteView(); }

    // A note as the read-outs show it: name with sharps, octave note / 12 - 2, then the number
    // ("C3 60"); empty outside 0..127.
    static juce::String noteText (int note);

    void buttonClicked (juce::Button* button) override;

protected:
    void handleBroadcast (int index) override;

private:
    void createControls();
    void showMousePosition (int note, float quarter);
    void showSelectedNote();

    PatternMidiViewport* viewport = nullptr;
    juce::Button* zoomInX = nullptr;
    juce::Button* zoomOutX = nullptr;
    juce::Button* zoomInY = nullptr;
    juce::Button* zoomOutY = nullptr;
    juce::Label* mouseQuarter = nullptr;
    juce::Label* mouseNote = nullptr;
    juce::Label* noteStart = nullptr;
    juce::Label* noteKey = nullptr;
    juce::Label* noteVelocity = nullptr;
    juce::Label* noteLength = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternMidiEditor)
};

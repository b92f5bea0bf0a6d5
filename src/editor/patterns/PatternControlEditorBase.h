#pragma once

#include "editor/DynComponentHandler.h"
#include "editor/patterns/ResponsiveComponent.h"
#include "patterns/PatternDefinition.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

class ActionBroadcasterHandler;
class DataContainer;
class PatternPlayData;

// The frame both pattern editors share, placed in the pattern page's editor slot: it holds a working
// copy of the selected variant and the controls around it (Edit, record, Clear, Disc., Fix, Add, test
// play, steps per bar, weight). The views of the subclasses show and change only the copy; the tree
// changes when Fix writes the copy back or Add appends it to the part.
//
// Every change of the copy goes through performEdit or an edit gesture so that it can be undone
// (Ctrl+Z; Ctrl+Shift+Z or Ctrl+Y redo). While editing, the copy is the pattern player's learn
// target, written by the audio thread with the tree lock held, so every message-thread write of the
// copy holds PatternPlayData::ScopedTreeEdit. Message thread only.
class PatternControlEditorBase : public ResponsiveComponent, public DynComponentHandler
{
public:
    static constexpr int panelWidth = 790;
    static constexpr int panelHeight = 181;

    // Broadcasters the editors send on.
    static constexpr int stepSelectionBroadcast = 8;
    static constexpr int editingEndedBroadcast = 12;
    static constexpr int editingStartedBroadcast = 13;
    static constexpr int variantAppendedBroadcast = 14;
    static constexpr int testStartedBroadcast = 15;
    static constexpr int testStoppedBroadcast = 16;

    // The steps per bar a button can set, left to right.
    static constexpr int stepsPerBarChoices[] = { 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64 };

    PatternControlEditorBase (DataContainer& data, ActionBroadcasterHandler& broadcasters);
    ~PatternControlEditorBase() override;

    // Records where the variant lives in the tree and replaces the working copy by a fresh copy of it;
    // the undo history is cleared. genre, style and part may be null (a variant shown on its own).
    virtual void setVariantOrigin (PatternGenreDefinition* genre, PatternStyleDefinition* style, PatternPartDefinition* part,
                                   PatternVariantDefinition* variant);
    // Refreshes every control from the copy.
    virtual void update();
    virtual void enableEditing();
    virtual void disableEditing();
    bool isEditing() const { return editing; }
    bool isTesting() const { return testing; }
    // The page stopped the player itself: the test button goes off without touching the player.
    void clearTesting();

    PatternVariantDefinition& getWorkingCopy() { return copy; }
    const PatternVariantDefinition* getSourceVariant() const { return source; }

    // One undoable edit of the working copy: snapshot before, apply (holding the tree), snapshot
    // after; one undo step when the copy changed. Inside an open gesture it only applies the change,
    // and the gesture's end records it.
    void performEdit (const juce::String& name, std::function<void (PatternVariantDefinition&)> change);
    // Gestures that change the copy over many events (drags): the snapshot is taken at begin, and one
    // undo step is recorded at end when the copy differs from the snapshot. Gestures nest.
    void beginEditGesture();
    void endEditGesture (const juce::String& name);
    // While editing: steps back or forward through the history, then update().
    void undo();
    void redo();
    juce::UndoManager& getUndoManager() { return undoManager; }

    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

protected:
    // A broadcast the subclass asked for with listenTo (the frame itself handles 4, 5 and 6).
    virtual void handleBroadcast (int) {}
    // Enables the subclass's own controls; called by update() after the frame's.
    virtual void updateEditorControls() {}

    void listenTo (int broadcastIndex);
    void signal (int broadcastIndex);
    // The player of the loaded instrument, or null when it has no patterns.
    PatternPlayData* player() const;
    // The copy changed outside performEdit (the audio thread learned a step or converted a
    // recording): that change becomes an undo step of its own.
    void recordOutsideChange (const juce::String& name);
    // After the copy's learn flags changed: the player learns while a flag is set (unless a
    // recording is armed), else its flags are cleared and learning stops.
    void refreshLearning();
    bool isFactoryGenre() const { return genre != nullptr && genre->fromMan; }

    template <typename T>
    T* keep (T* component, const juce::String& id)
    {
        registerDynComponent (*this, std::unique_ptr<T> (component), id)->setVisible (true);
        return component;
    }

    DataContainer& data;
    ActionBroadcasterHandler& broadcasters;
    PatternGenreDefinition* genre = nullptr;
    PatternStyleDefinition* style = nullptr;
    PatternPartDefinition* part = nullptr;

    juce::Button* editButton = nullptr;
    juce::Button* recordButton = nullptr;
    juce::Button* testButton = nullptr;

private:
    class CopySwap;

    void createBaseComponents();
    void updateBaseControls();
    PatternVariantDefinition snapshot();
    void restoreCopy (const PatternVariantDefinition& state);
    void clearHistory();
    void releasePlayer();
    void stopLearning();

    void clearCopy();
    void discardChanges();
    void fixChanges();
    void addAsNewVariant();
    void setStepsPerBar (int stepsPerBar);
    void toggleTest();
    void toggleRecording();

    PatternVariantDefinition* source = nullptr;
    int sourceIndex = -1;  // the source's index in the part, to find it again after the part grew
    PatternVariantDefinition copy;
    bool editing = false;
    bool testing = false;
    bool transportRunning = false;

    juce::UndoManager undoManager;
    int gestureDepth = 0;
    PatternVariantDefinition gestureStart;
    PatternVariantDefinition lastRecorded;  // the copy as the history last saw it

    juce::Button* clearButton = nullptr;
    juce::Button* discardButton = nullptr;
    juce::Button* fixButton = nullptr;
    juce::Button* addButton = nullptr;
    juce::Slider* weightSlider = nullptr;
    std::vector<juce::Button*> stepsPerBarButtons;
    std::vector<int> listenedBroadcasts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternControlEditorBase)
};

#pragma once

#include "editor/patterns/PatternControlEditorBase.h"
#include "editor/patterns/PatternGridComponent.h"

#include <vector>

// The editor of a step variant: the frame's controls around a step grid of the working copy, with
// tracks added and deleted, the selected step's note, velocity and length, and the learn flags that
// let the player fill steps from played notes. Message thread only.
class PatternGridEditor : public PatternControlEditorBase
{
public:
    static constexpr int numEveryButtons = 16;

    PatternGridEditor (DataContainer& data, ActionBroadcasterHandler& broadcasters);
    ~PatternGridEditor() override;

    void setVariantOrigin (PatternGenreDefinition* genre, PatternStyleDefinition* style, PatternPartDefinition* part,
                           PatternVariantDefinition* variant) override;
    void enableEditing() override;
    void disableEditing() override;

    PatternGridComponent& getGrid() { return *grid; }

    // The size of the groups "Learn every n" counts in, for a number of steps per bar; 0 when the
    // steps per bar form no groups (then only step n - 1 of the track counts).
    static int learnGroupSize (int stepsPerBar);

    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

protected:
    void handleBroadcast (int type) override;
    void updateEditorControls() override;

private:
    void createGridComponents();
    // The step sliders and their enabling follow the grid's selection.
    void updateBeatControls();
    void addTrack();
    void deleteTrack();
    void setTrackLearn (const juce::String& name, std::function<void (std::vector<PatternBeatDefinition>&)> change);
    void learnEvery (int n);
    void editSelectedBeat (const juce::String& name, std::function<void (PatternBeatDefinition&)> change);

    PatternGridComponent* grid = nullptr;
    juce::Button* addTrackButton = nullptr;
    juce::Button* deleteTrackButton = nullptr;
    juce::Button* clearLearnButton = nullptr;
    juce::Button* toggleAllButton = nullptr;
    juce::Button* toggleSelectedButton = nullptr;
    std::vector<juce::Button*> everyButtons;
    juce::Slider* noteSlider = nullptr;
    juce::Label* noteNameLabel = nullptr;
    juce::Slider* velocitySlider = nullptr;
    juce::Slider* lengthSlider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternGridEditor)
};

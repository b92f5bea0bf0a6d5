#pragma once

#include "editor/DrawableImageComponent.h"
#include "editor/DynComponentHandler.h"
#include "editor/ParameterSlider.h"
#include "editor/UIUpdateTimer.h"
#include "processor/ActionBroadcasterHandler.h"
#include "processor/DataContainer.h"
#include "ui/InstrumentLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class UIConfiguration;

// The "Instrument" page. Rebuilt from the current patch's layout after every instrument or patch
// change: a patch selector and, for instruments with patterns, a pattern line across the top, and
// below them the layout's background with the controls the layout names, on the background or on the
// layout's instrument tabs. Everything it builds has an id starting with "DYN_". Message thread only.
class InstrumentPanel : public juce::Component,
                        public juce::Button::Listener,
                        public juce::ComboBox::Listener,
                        public juce::ChangeListener,
                        public DynComponentHandler
{
public:
    InstrumentPanel (DataContainer* data, ActionBroadcasterHandler* broadcasters);
    ~InstrumentPanel() override;

    // Builds the page for the current patch, after the editor removed the "DYN_" children.
    void createDynamicUIElements();

    // Sizes the panel and the background from the current patch's layout.
    void resizeToOriginal();

    // The current patch's layout, or null.
    UIConfiguration* currentLayout() const;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void changeListenerCallback (juce::ChangeBroadcaster* broadcaster) override;

    // Rebuilds the shared key map in place and shows it on the keyboard.
    void rebuildKeyMap();

    // The playing pattern's genre, style, part and variant names joined by " / ".
    void showPlayingPattern();

    DrawableImageComponent& getBackground() { return background; }
    UIUpdateTimer& getUpdateTimer() { return updateTimer; }
    int getSelectedPatch() const { return selectedPatch; }

    // Height of the strip above the layout: patch selector, and the pattern line with patterns.
    int topStripHeight() const;

private:
    juce::Component& findInstrumentTab (const UIConfiguration& layout, const juce::String& tabName);
    void addAndConfigureSlider (std::unique_ptr<ParameterSlider> slider, int x, const juce::String& name, juce::Component& parent);
    void addAndConfSliderInsTab (const UIConfiguration& layout, std::unique_ptr<ParameterSlider> slider, const juce::String& name);
    void addAndConfButtonInsTab (const UIConfiguration& layout, std::unique_ptr<juce::Button> button, const juce::String& name);
    void addAndConfComboBoxInsTab (const UIConfiguration& layout, std::unique_ptr<juce::ComboBox> comboBox, const juce::String& name);
    juce::Component& placeOnLayout (const UIConfiguration& layout, std::unique_ptr<juce::Component> control, const juce::String& name);

    void createPatchSelector();
    void createPatternLine (const UIConfiguration& layout);
    void createInstrumentTabs (const UIConfiguration& layout);
    void createKeyboard (const UIConfiguration& layout);
    void createCatalogueControls (const UIConfiguration& layout);
    void createLayerControls (const UIConfiguration& layout);
    void createSoundGroupCombos (const UIConfiguration& layout);
    void createKeyGroupControls (const UIConfiguration& layout);
    void applyOutputBusChoice (juce::ComboBox& comboBox);

    DataContainer* data;
    ActionBroadcasterHandler* broadcasters;
    UIUpdateTimer updateTimer;
    DrawableImageComponent background;
    InstrumentLookAndFeel defaultLookAndFeel;
    int selectedPatch = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentPanel)
};

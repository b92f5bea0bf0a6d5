#pragma once

#include "editor/AboutPanel.h"
#include "editor/InstrumentPanel.h"
#include "editor/LibraryPanel.h"
#include "editor/MessagesPanel.h"
#include "editor/patterns/PatternControlComponent.h"
#include "processor/InstrumentEditor.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's editor window: five pages on tabs (About, Library, Instrument, PatternControl,
// Messages), sized to the page on show. It holds no engine state: it reads the shared data on the
// message thread, asks the processor for work through the numbered broadcasters and rebuilds the
// instrument page when the processor tells it to. Message thread only.
class PluginEditor : public juce::AudioProcessorEditor, public juce::ChangeListener, public InstrumentEditor
{
public:
    enum Page
    {
        aboutPage = 0,
        libraryPage,
        instrumentPage,
        patternPage,
        messagesPage
    };

    static constexpr int patternPageWidth = 800;
    static constexpr int patternPageHeight = 520;

    PluginEditor (SimpleSamplerComponentAudioProcessor& processor, DataContainer* data, ActionBroadcasterHandler* broadcasters);
    ~PluginEditor() override;

    void reset() override;
    void createDynamicUI() override;

    // Sizes the page, the tabbed component and the editor for this tab.
    void resizeToTabNeeds (int tabIndex);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TabbedComponent& getTabs() { return tabs; }
    bool isPageEnabled (int tabIndex) const;
    void showPage (int tabIndex);
    InstrumentPanel& getInstrumentPanel() { return instrumentPanel; }
    LibraryPanel& getLibraryPanel() { return libraryPanel; }
    MessagesPanel& getMessagesPanel() { return messagesPanel; }

private:
    void enablePage (int tabIndex, bool enabled);
    void connectKeyboard();
    void showErrorReport (const ParameterChangeBroadcaster& report);
    void reportStartupErrors();
    void createPatternPage();

    DataContainer* data;
    ActionBroadcasterHandler* broadcasters;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    AboutPanel aboutPanel;
    LibraryPanel libraryPanel;
    InstrumentPanel instrumentPanel;
    juce::Component patternPanel;
    MessagesPanel messagesPanel;
    // The pattern page of the loaded instrument; made with the instrument page, gone with it.
    std::unique_ptr<PatternControlComponent> patternControl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};

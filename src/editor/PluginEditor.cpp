/*
 * Builds the editor's five tab pages over panels the editor owns, keeps the editor's size matched
 * to the page on show, and turns messages from the processor into page changes. The constructor
 * adds the tabs in the order of the Page enum, so a Page value serves as a tab index everywhere.
 * The instrument and pattern tabs start disabled until createDynamicUI finds a patch or patterns.
 * Change messages come from the tab bar, when the user picks a tab, and from the numbered
 * broadcasters in messageListenedTo, which are registered in the constructor and removed in the
 * destructor.
 */
#include "PluginEditor.h"

#include "editor/ParameterIntComboBox.h"
#include "editor/ParameterKeyRangeMidiKeyboardComponent.h"
#include "ui/UIConfiguration.h"

namespace
{
constexpr juce::uint32 pageTabColour = 0xff101010;
// The constructor and destructor walk this same list, so each listener added here is removed
// again.
constexpr int messageListenedTo[] = { Broadcast::selectInstrument, Broadcast::patternPlaybackChanged, Broadcast::errorReport,
                                      Broadcast::instrumentPageRebuilt };
}  // namespace

PluginEditor::PluginEditor (SimpleSamplerComponentAudioProcessor& p, DataContainer* dataContainer, ActionBroadcasterHandler* handler)
    : juce::AudioProcessorEditor (p),
      data (dataContainer),
      broadcasters (handler),
      libraryPanel (dataContainer, handler),
      instrumentPanel (dataContainer, handler)
{
    // The holder gets the same fixed size here that resizeToTabNeeds and createPatternPage use
    // later, before any pattern control exists.
    patternPanel.setSize (patternPageWidth, patternPageHeight);

    tabs.setName ("TBC_tabbedComponent");
    instrumentPanel.setName ("tabInstrument");
    const juce::Colour tabColour (pageTabColour);
    // Tabs must be added in Page enum order, because each Page value is used as a tab index. The
    // false argument means the tabbed component never deletes these panels, which are members of
    // the editor.
    tabs.addTab ("About", tabColour, &aboutPanel, false);
    tabs.addTab ("Library", tabColour, &libraryPanel, false);
    tabs.addTab ("Instrument", tabColour, &instrumentPanel, false);
    tabs.addTab ("PatternControl", tabColour, &patternPanel, false);
    tabs.addTab ("Messages", tabColour, &messagesPanel, false);
    addAndMakeVisible (tabs);

    // The tab bar broadcasts when its current tab changes, which is how a tab the user clicks
    // resizes the editor.
    tabs.getTabbedButtonBar().addChangeListener (this);
    // The tab buttons exist by now, so these pages can be disabled until createDynamicUI finds a
    // patch or patterns.
    enablePage (instrumentPage, false);
    enablePage (patternPage, false);

    for (int index : messageListenedTo)
        if (auto* broadcaster = broadcasters->getBroadcaster (index))
            broadcaster->addChangeListener (this);

    setSize (AboutPanel::width, AboutPanel::height);
    // With false no change message is sent, so the resize is done explicitly on the next line.
    tabs.setCurrentTabIndex (aboutPage, false);
    resizeToTabNeeds (aboutPage);
    // This runs after the listeners are registered, so the editor itself also receives the startup
    // report.
    reportStartupErrors();
}

PluginEditor::~PluginEditor()
{
    for (int index : messageListenedTo)
        if (auto* broadcaster = broadcasters->getBroadcaster (index))
            broadcaster->removeChangeListener (this);
    tabs.getTabbedButtonBar().removeChangeListener (this);
    // reset removes the dynamic instrument controls and destroys the pattern control before the
    // tabs are cleared.
    reset();
    tabs.clearTabs();
}

void PluginEditor::reportStartupErrors()
{
    auto& startup = data->startupErrors;
    // There is nothing to report when there is neither an error flag nor any message.
    if (! startup.error && startup.messages.isEmpty())
        return;
    auto* report = broadcasters->getBroadcaster (Broadcast::errorReport);
    report->error = startup.error;
    report->messages = startup.messages;
    // firstInt 1 marks a blocking report: showErrorReport then disables the instrument and pattern
    // pages and shows the messages page.
    report->firstInt = 1;
    // JUCE delivers change messages asynchronously, so this editor's changeListenerCallback
    // handles the report later, on the message thread.
    report->sendChangeMessage();
}

void PluginEditor::enablePage (int tabIndex, bool enabled)
{
    // An index with no tab button is ignored.
    if (auto* button = tabs.getTabbedButtonBar().getTabButton (tabIndex))
        button->setEnabled (enabled);
}

bool PluginEditor::isPageEnabled (int tabIndex) const
{
    auto* button = tabs.getTabbedButtonBar().getTabButton (tabIndex);
    // A missing tab button counts as disabled.
    return button != nullptr && button->isEnabled();
}

void PluginEditor::showPage (int tabIndex)
{
    // Without a change message the tab bar does not call back, so the size is set here.
    tabs.setCurrentTabIndex (tabIndex, false);
    resizeToTabNeeds (tabIndex);
}

void PluginEditor::resizeToTabNeeds (int tabIndex)
{
    juce::Component* page = tabs.getTabContentComponent (tabIndex);
    if (page == nullptr)
        return;

    // Fixed-size pages get 25 extra pixels; the instrument and pattern pages get none. Example:
    // the about page makes the editor AboutPanel::width wide and AboutPanel::height plus the tab
    // bar depth plus 25 high.
    int extraHeight = 25;
    switch (tabIndex)
    {
        case aboutPage:
            page->setSize (AboutPanel::width, AboutPanel::height);
            break;
        case libraryPage:
            page->setSize (LibraryPanel::width, LibraryPanel::height);
            break;
        case instrumentPage:
            // With no layout loaded, the editor keeps its current size.
            if (instrumentPanel.currentLayout() == nullptr)
                return;
            // The size used below is whatever the panel has after this call.
            instrumentPanel.resizeToOriginal();
            extraHeight = 0;
            break;
        case patternPage:
            page->setSize (patternPageWidth, patternPageHeight);
            extraHeight = 0;
            break;
        case messagesPage:
            page->setSize (MessagesPanel::width, MessagesPanel::height);
            break;
        default:
            // An unknown index causes no resize.
            return;
    }
    // The tabbed component is sized first and the editor takes its size; resized then sets the
    // tabs to the editor's bounds again.
    tabs.setSize (page->getWidth(), page->getHeight() + tabs.getTabBarDepth() + extraHeight);
    setSize (tabs.getWidth(), tabs.getHeight());
}

void PluginEditor::resized()
{
    tabs.setBounds (getLocalBounds());
}

void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void PluginEditor::reset()
{
    // The dynamic controls looked up in createDynamicUI and connectKeyboard all carry the DYN_
    // prefix passed here.
    instrumentPanel.removeDynComponents ("DYN_");
    // Destroying the pattern control also takes it off the pattern panel.
    patternControl.reset();
}

void PluginEditor::createDynamicUI()
{
    // Safe to call twice in a row: an editor opened during a load has built the page already.
    reset();
    instrumentPanel.createDynamicUIElements();
    // The instrument page is enabled only when a patch is loaded.
    const bool hasPatch = data->currentPatch != nullptr;
    enablePage (instrumentPage, hasPatch);

    if (hasPatch)
    {
        connectKeyboard();
        // If the control is missing or is of another type, this step is skipped.
        if (auto* soundSets = dynamic_cast<ParameterIntComboBox*> (instrumentPanel.findDynComponent ("DYN_CbSoundSet")))
            soundSets->setSelectionTexts (data->currentPatch->soundSetNames);
        if (auto* bank = data->patchBank.get())
        {
            // A negative index, meaning the name is not in the bank, leaves the combo unchanged.
            // dontSendNotification keeps its listeners from being told of the change.
            const int index = bank->getPatchDefinitionNdxByName (data->currentPatch->name);
            if (auto* patches = dynamic_cast<juce::ComboBox*> (instrumentPanel.findDynComponent ("DYN_PatchCombo")); patches != nullptr && index >= 0)
                patches->setSelectedItemIndex (index, juce::dontSendNotification);
        }
    }
    // The pattern page is enabled and built only when the shared data holds patterns.
    enablePage (patternPage, data->patterns != nullptr);
    if (data->patterns != nullptr)
        createPatternPage();

    // An error report wins over the instrument page, so the report is not hidden behind it.
    if (messagesPanel.lastReportHadError())
        showPage (messagesPage);
    else if (hasPatch)
        showPage (instrumentPage);
    repaint();
}

void PluginEditor::createPatternPage()
{
    // This replaces any earlier pattern control; when called from createDynamicUI, reset has
    // already destroyed it.
    patternControl = std::make_unique<PatternControlComponent> (*data, *broadcasters);
    patternControl->createUIComponents();
    patternControl->init();
    patternControl->setBounds (0, 0, patternPageWidth, patternPageHeight);
    patternPanel.addAndMakeVisible (*patternControl);
}

// The keyboard shows the shared key map, scrolled so that the lowest mapped key is in view.
void PluginEditor::connectKeyboard()
{
    auto* keyboard = dynamic_cast<ParameterKeyRangeMidiKeyboardComponent*> (instrumentPanel.findDynComponent ("DYN_CoMidiKeyboard"));
    if (keyboard == nullptr)
        return;
    keyboard->connectKeyMap (&data->keyMap);
    // Key numbers from 128 up are outside the MIDI note range and mean no key is mapped, so the
    // view is left where it is.
    if (keyboard->getLowestMappedKey() < 128)
        keyboard->setLowestVisibleKey (keyboard->getLowestMappedKey());
    keyboard->repaint();
}

void PluginEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // When a tab is picked in the tab bar, only the size follows it.
    if (source == &tabs.getTabbedButtonBar())
    {
        resizeToTabNeeds (tabs.getCurrentTabIndex());
        return;
    }

    // find returns null for a source that is not one of the numbered broadcasters.
    auto* message = broadcasters->find (source);
    if (message == nullptr)
        return;
    if (message->messageType == Broadcast::instrumentPageRebuilt)
    {
        showPage (instrumentPage);
        repaint();
    }
    else if (message->messageType == Broadcast::errorReport)
    {
        showErrorReport (*message);
    }
}

void PluginEditor::showErrorReport (const ParameterChangeBroadcaster& report)
{
    messagesPanel.appendReport (report.error, report.messages);
    // Reports not marked firstInt 1 are only appended; the pages stay as they are.
    if (report.firstInt != 1)
        return;
    enablePage (instrumentPage, false);
    enablePage (patternPage, false);
    showPage (messagesPage);
}

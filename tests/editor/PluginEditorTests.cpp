#include "EditorTestSupport.h"

#include "editor/KeyRangeMidiKeyboardComponent.h"
#include "editor/PluginEditor.h"
#include "processor/DemoLibraryFixture.h"

#include <gtest/gtest.h>

namespace
{
using quorvane::test::DemoProcessor;
using quorvane::test::TemporaryFolder;

std::unique_ptr<PluginEditor> openEditor (SimpleSamplerComponentAudioProcessor& processor)
{
    processor.setEditorFactory ([] (SimpleSamplerComponentAudioProcessor& owner) -> juce::AudioProcessorEditor* { return new PluginEditor (owner, &owner.getDataContainer(), &owner.getBroadcasterHandler()); });
    return std::unique_ptr<PluginEditor> (dynamic_cast<PluginEditor*> (processor.createEditorIfNeeded()));
}

// The host deletes its editor; the editor tells the processor it is gone.
void closeEditor (std::unique_ptr<PluginEditor>& editor)
{
    editor.reset();
}

// Delivers the queued messages of these broadcasters, in this order.
void deliver (SimpleSamplerComponentAudioProcessor& processor, std::initializer_list<int> indices)
{
    for (int index : indices)
        processor.getBroadcasterHandler().getBroadcaster (index)->deliverPending();
}

void request (SimpleSamplerComponentAudioProcessor& processor, int index, int number, const juce::String& text = {})
{
    auto* message = processor.getBroadcasterHandler().getBroadcaster (index);
    message->firstInt = number;
    message->text = text;
    message->sendChangeMessage();
}

int tabBarDepth (PluginEditor& editor) { return editor.getTabs().getTabBarDepth(); }
}  // namespace

TEST (PluginEditor, withoutAnInstrumentItOpensOnAboutWithTheInstrumentPagesDisabled)
{
    DemoProcessor demo;
    auto editor = openEditor (*demo.processor);
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getTabs().getCurrentTabIndex(), PluginEditor::aboutPage);
    EXPECT_FALSE (editor->isPageEnabled (PluginEditor::instrumentPage));
    EXPECT_FALSE (editor->isPageEnabled (PluginEditor::patternPage));
    EXPECT_TRUE (editor->isPageEnabled (PluginEditor::libraryPage));
    EXPECT_EQ (editor->getWidth(), 640);
    EXPECT_EQ (editor->getHeight(), 480 + tabBarDepth (*editor) + 25);

    // Page sizes: the pattern page is wider and has no extra strip.
    editor->showPage (PluginEditor::patternPage);
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (editor->getHeight(), 520 + tabBarDepth (*editor));
    editor->showPage (PluginEditor::libraryPage);
    EXPECT_EQ (editor->getHeight(), 380 + tabBarDepth (*editor) + 25);
    closeEditor (editor);
}

TEST (PluginEditor, theLibraryGridPutsTheSixthInstrumentInTheSecondRowAndShowsEachInstrumentOnce)
{
    TemporaryFolder library;
    ErrorInfo errors;
    ASSERT_TRUE (DemoInstruments::writeAll (library.get(), errors));  // each demo packed and as a folder
    // Four more instruments, as bin folders of their own names, make six to show.
    for (auto copy : { "Copy A", "Copy B", "Copy C", "Copy D" })
    {
        auto folder = library.child (juce::String ("BIN_") + copy);
        ASSERT_TRUE (DemoInstruments::folderOf (library.get(), DemoInstruments::keysName).copyDirectoryTo (folder));
        auto meta = folder.getChildFile ("meta.xml");
        ASSERT_TRUE (meta.replaceWithText (meta.loadFileAsString().replace ("<Instrument>Demo Keys</Instrument>", juce::String ("<Instrument>") + copy + "</Instrument>")));
    }
    SimpleSamplerComponentAudioProcessor processor (InstrumentLibrary::Locations { {}, {}, library.get() });
    auto& instruments = processor.getDataContainer().instrumentLibrary.getInstruments();
    ASSERT_EQ (instruments.size(), 8u);

    LibraryPanel panel (&processor.getDataContainer(), &processor.getBroadcasterHandler());
    juce::StringArray buttonTexts;
    for (auto* child : panel.getContent().getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            buttonTexts.add (button->getButtonText());
    buttonTexts.sort (false);
    EXPECT_EQ (buttonTexts, juce::StringArray ({ "*Copy A", "*Copy B", "*Copy C", "*Copy D", "Demo Drums", "Demo Keys" }))
        << "a demo in both forms shows once, by its packed bin";

    // Names carry the library position, which a click sends; the grid has no gaps.
    const auto sixth = juce::String (processor.getDataContainer().instrumentLibrary.entriesToShow()[5]);
    auto* label = panel.findDynComponent ("INS_ManLabel" + sixth);
    auto* button = dynamic_cast<juce::DrawableButton*> (panel.findDynComponent ("INS_Button" + sixth));
    ASSERT_NE (label, nullptr);
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (10, 120, 100, 20));
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (10, 140, 100, 60));
    EXPECT_NE (button->getOverImage(), nullptr);
    EXPECT_NE (button->getDownImage(), nullptr);
    panel.buttonClicked (button);
    EXPECT_EQ (panel.getLastChosenInstrument(), sixth.getIntValue());
}

// The whole road: a click in the library loads the instrument and the instrument page is built from
// its layout; a patch chosen on the page is activated and shown.
TEST (PluginEditor, aLibraryClickLoadsTheInstrumentAndAPatchChoiceRebuildsThePage)
{
    DemoProcessor demo;
    auto& processor = *demo.processor;
    auto editor = openEditor (processor);
    auto& library = editor->getLibraryPanel();

    auto& instruments = demo.data().instrumentLibrary.getInstruments();
    int keys = -1;
    for (int i = 0; i < (int) instruments.size(); ++i)
        if (instruments[(size_t) i].name == DemoInstruments::keysName)
            keys = i;
    ASSERT_GE (keys, 0);
    dynamic_cast<juce::Button*> (library.findDynComponent ("INS_Button" + juce::String (keys)))->triggerClick();
    quorvane::test::runPendingMessages();
    deliver (processor, { Broadcast::selectInstrument, Broadcast::errorReport, Broadcast::instrumentPageRebuilt });

    ASSERT_NE (demo.data().currentPatch, nullptr) << editor->getMessagesPanel().getLogText();
    EXPECT_EQ (editor->getTabs().getCurrentTabIndex(), PluginEditor::instrumentPage);
    EXPECT_TRUE (editor->isPageEnabled (PluginEditor::instrumentPage));
    auto& panel = editor->getInstrumentPanel();
    auto* keyboard = dynamic_cast<KeyRangeMidiKeyboardComponent*> (panel.findDynComponent ("DYN_CoMidiKeyboard"));
    ASSERT_NE (keyboard, nullptr);
    EXPECT_EQ (keyboard->getKeyMap(), &demo.data().keyMap);
    EXPECT_LT (keyboard->getLowestMappedKey(), 128);
    EXPECT_EQ (editor->getWidth(), panel.getWidth());

    const auto patches = (int) demo.data().patchBank->patches.size();
    ASSERT_GE (patches, 2);
    dynamic_cast<juce::ComboBox*> (panel.findDynComponent ("DYN_PatchCombo"))->setSelectedId (patches, juce::sendNotificationSync);
    deliver (processor, { Broadcast::selectPatch, Broadcast::errorReport, Broadcast::instrumentPageRebuilt });
    EXPECT_EQ (demo.data().currentPatch, &demo.data().patchBank->patches.back());
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (panel.findDynComponent ("DYN_PatchCombo"))->getSelectedId(), patches);
    closeEditor (editor);
}

TEST (PluginEditor, aFailingBinAppendsItsMessagesAndShowsMessagesUntilTheNextReport)
{
    TemporaryFolder library;
    ErrorInfo written;
    ASSERT_TRUE (DemoInstruments::writeAll (library.get(), written));
    SimpleSamplerComponentAudioProcessor processor (InstrumentLibrary::Locations { {}, {}, library.get() });
    // The bin folder's setup document goes bad after the library was scanned.
    auto folder = DemoInstruments::folderOf (library.get(), DemoInstruments::keysName);
    ASSERT_TRUE (folder.getChildFile ("setup.xml").replaceWithText ("<Instrument><Patches"));

    auto editor = openEditor (processor);
    request (processor, Broadcast::selectInstrument, 0, "*" + juce::String (DemoInstruments::keysName));
    deliver (processor, { Broadcast::selectInstrument, Broadcast::errorReport });

    auto& messages = editor->getMessagesPanel();
    ASSERT_TRUE (messages.lastReportHadError());
    ASSERT_FALSE (messages.getLastMessages().isEmpty());
    // Each message ends its own line (the text editor keeps "\r\n" as one line break).
    EXPECT_EQ (messages.getLogText().replace ("\r\n", "\n"), messages.getLastMessages().joinIntoString ("\n") + "\n");
    EXPECT_EQ (editor->getTabs().getCurrentTabIndex(), PluginEditor::messagesPage);
    EXPECT_EQ (editor->getHeight(), 480 + tabBarDepth (*editor) + 25);
    EXPECT_FALSE (editor->isPageEnabled (PluginEditor::instrumentPage));

    // Clear empties the log; the report's flag still sends a later rebuild to the messages.
    messages.getClearButton().triggerClick();
    quorvane::test::runPendingMessages();
    EXPECT_TRUE (messages.getLogText().isEmpty());
    ErrorInfo errors;
    ASSERT_TRUE (processor.loadInstrument (DemoInstruments::keysName, errors));
    processor.setPatch (0, errors);
    ASSERT_FALSE (errors.error);
    editor->createDynamicUI();
    EXPECT_EQ (editor->getTabs().getCurrentTabIndex(), PluginEditor::messagesPage);
    EXPECT_TRUE (editor->isPageEnabled (PluginEditor::instrumentPage));
    closeEditor (editor);
}

// The host may close the editor while its request waits or a load runs; the processor finishes the
// load on its own and a new editor shows the instrument.
TEST (PluginEditor, anEditorClosedAndReopenedAroundALoadShowsTheLoadedInstrument)
{
    DemoProcessor demo;
    auto& processor = *demo.processor;
    auto editor = openEditor (processor);
    request (processor, Broadcast::selectInstrument, 0, DemoInstruments::drumsName);
    // A second request right behind the first: both are carried out, in order.
    request (processor, Broadcast::selectPatch, 1);
    closeEditor (editor);

    deliver (processor, { Broadcast::selectInstrument, Broadcast::selectPatch, Broadcast::errorReport, Broadcast::instrumentPageRebuilt });
    ASSERT_NE (demo.data().currentPatch, nullptr);
    EXPECT_EQ (processor.currentInstrumentName, DemoInstruments::drumsName);

    editor = openEditor (processor);
    EXPECT_TRUE (editor->isPageEnabled (PluginEditor::instrumentPage));
    EXPECT_TRUE (editor->isPageEnabled (PluginEditor::patternPage)) << "the drums play patterns";
    EXPECT_EQ (editor->getTabs().getCurrentTabIndex(), PluginEditor::instrumentPage);
    EXPECT_NE (editor->getInstrumentPanel().findDynComponent ("DYN_PatternNameLabel"), nullptr);

    // Another instrument while this editor is open: the old page goes before the old layouts do.
    request (processor, Broadcast::selectInstrument, 0, DemoInstruments::keysName);
    deliver (processor, { Broadcast::selectInstrument, Broadcast::instrumentPageRebuilt });
    EXPECT_EQ (editor->getInstrumentPanel().findDynComponent ("DYN_PatternNameLabel"), nullptr);
    EXPECT_NE (editor->getInstrumentPanel().findDynComponent ("DYN_PatchCombo"), nullptr);
    closeEditor (editor);
}

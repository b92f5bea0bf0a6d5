// Opens the editor in a real window on the display named by DISPLAY, loads each demo instrument
// through the library page, shows every page and closes again. Exits non-zero on any failure; a crash
// fails the test run by itself.

#include "demo/DemoInstruments.h"
#include "editor/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool showEveryPage (PluginEditor& editor)
{
    for (int page = 0; page < editor.getTabs().getNumTabs(); ++page)
    {
        if (! editor.isPageEnabled (page))
            continue;
        editor.getTabs().setCurrentTabIndex (page, true);
        pump (100);
        if (editor.getTabs().getCurrentTabIndex() != page)
        {
            std::cerr << "page " << page << " did not open\n";
            return false;
        }
    }
    return true;
}

int run (const juce::File& library)
{
    ErrorInfo errors;
    if (! DemoInstruments::writeAll (library, errors))
    {
        std::cerr << errors.messages.joinIntoString ("\n") << "\n";
        return 1;
    }
    SimpleSamplerComponentAudioProcessor processor (InstrumentLibrary::Locations { {}, {}, library });
    processor.setEditorFactory ([] (SimpleSamplerComponentAudioProcessor& owner) -> juce::AudioProcessorEditor* { return new PluginEditor (owner, &owner.getDataContainer(), &owner.getBroadcasterHandler()); });

    for (auto name : { DemoInstruments::keysName, DemoInstruments::drumsName })
    {
        std::unique_ptr<PluginEditor> editor (dynamic_cast<PluginEditor*> (processor.createEditorIfNeeded()));
        editor->addToDesktop (0);  // no native title bar: a bare X server has no window manager to draw one
        editor->setVisible (true);
        pump (200);

        auto& instruments = processor.getDataContainer().instrumentLibrary.getInstruments();
        for (int i = 0; i < (int) instruments.size(); ++i)
            if (instruments[(size_t) i].name == name)
                if (auto* button = dynamic_cast<juce::Button*> (editor->getLibraryPanel().findDynComponent ("INS_Button" + juce::String (i))))
                    button->triggerClick();
        pump (2000);
        if (processor.currentInstrumentName != name || editor->getTabs().getCurrentTabIndex() != PluginEditor::instrumentPage)
        {
            std::cerr << "loading " << name << " from the library did not show its page\n"
                      << editor->getMessagesPanel().getLogText() << "\n";
            return 1;
        }
        if (! showEveryPage (*editor))
            return 1;
        editor.reset();
        pump (100);
    }
    std::cout << "every page opened and closed\n";
    return 0;
}
}  // namespace

// A JUCE application, as the Standalone is: only then does JUCE handle the X errors of a bare server
// without a window manager instead of leaving them to the default handler, which ends the process.
class EditorWindowSmoke : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "quorvane_editor_smoke"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        // Argument: [SCRATCH_FOLDER]
        auto arguments = juce::StringArray::fromTokens (commandLine, true);
        const auto scratch = juce::File::getCurrentWorkingDirectory().getChildFile (
            arguments.isEmpty() ? juce::String ("editor-smoke-scratch") : arguments[0].unquoted());
        scratch.deleteRecursively();
        setApplicationReturnValue (run (scratch));
        scratch.deleteRecursively();
        quit();
    }

    void shutdown() override {}
};

START_JUCE_APPLICATION (EditorWindowSmoke)

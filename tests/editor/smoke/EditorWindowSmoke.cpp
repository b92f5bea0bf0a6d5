// Opens the editor in a real window on the display named by DISPLAY, loads each demo instrument
// through the library page, shows every page and closes again. Exits non-zero on any failure; a crash
// fails the test run by itself.

#include "demo/DemoInstruments.h"
#include "editor/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <ctime>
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

// The process's CPU time over an idle spell of an open editor, as a share of one core.
void printIdleCpu (double seconds)
{
    const auto cpuStart = std::clock();
    const auto wallStart = juce::Time::getMillisecondCounterHiRes();
    pump ((int) (seconds * 1000.0));
    const double cpu = double (std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    std::cout << "idle editor: " << cpu << " s CPU over " << wall << " s, " << 100.0 * cpu / wall << " % of one core\n";
}

int run (const juce::File& library, double idleSeconds)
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
        if (idleSeconds > 0.0)
        {
            editor->showPage (PluginEditor::instrumentPage);
            printIdleCpu (idleSeconds);
        }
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
        // Arguments: [--idle SECONDS] [SCRATCH_FOLDER]
        auto arguments = juce::StringArray::fromTokens (commandLine, true);
        double idleSeconds = 0.0;
        if (arguments.size() >= 2 && arguments[0] == "--idle")
        {
            idleSeconds = arguments[1].getDoubleValue();
            arguments.removeRange (0, 2);
        }
        const auto scratch = juce::File::getCurrentWorkingDirectory().getChildFile (
            arguments.isEmpty() ? juce::String ("editor-smoke-scratch") : arguments[0].unquoted());
        scratch.deleteRecursively();
        setApplicationReturnValue (run (scratch, idleSeconds));
        scratch.deleteRecursively();
        quit();
    }

    void shutdown() override {}
};

START_JUCE_APPLICATION (EditorWindowSmoke)

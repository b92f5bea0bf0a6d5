// The CPU an open, idle editor costs: the editor in a real window on the display named by DISPLAY
// (run it on a virtual display, for example through tests/editor/smoke/run-on-virtual-display.sh),
// nothing touched, for a number of seconds. Prints the whole process's CPU time over that spell as a
// share of one core: first for a bare JUCE window of the same size without a processor (the floor
// that JUCE's own repaint clock costs on this display), then for the empty editor (no instrument
// loaded, About page) and for each demo instrument on its instrument page. The goal is under 1 %.
//
//     editor_idle_benchmark [SECONDS]        (default 10)
//
// The spell runs in JUCE's own message loop, as in a host or the Standalone: a measuring loop that
// polls for messages would itself cost more than the editor.

#include "demo/DemoInstruments.h"
#include "editor/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <ctime>
#include <functional>
#include <iostream>

namespace
{
// The spell that measures a plain window without a processor.
const juce::String bareWindow ("<bare window>");

// One idle spell: opens the editor on the chosen instrument (none: the empty editor), waits without
// touching anything and prints the CPU the process used meanwhile.
class IdleSpell : private juce::Timer
{
public:
    IdleSpell (SimpleSamplerComponentAudioProcessor* processorToUse, juce::String instrumentName, double secondsToRun,
               std::function<void (bool)> whenDone)
        : processor (processorToUse), instrument (std::move (instrumentName)), seconds (secondsToRun), done (std::move (whenDone))
    {
    }

    bool start()
    {
        if (instrument == bareWindow)
        {
            window = std::make_unique<juce::Component>();
            window->setSize (640, 480);
            window->addToDesktop (0);
            window->setVisible (true);
            startTimer (settleMilliseconds);
            return true;
        }
        if (instrument.isNotEmpty())
        {
            ErrorInfo errors;
            processor->loadInstrument (instrument, errors);
            if (! errors.error)
                processor->setPatch (0, errors);
            if (errors.error)
            {
                std::cerr << errors.messages.joinIntoString ("\n") << "\n";
                return false;
            }
        }
        editor.reset (dynamic_cast<PluginEditor*> (processor->createEditorIfNeeded()));
        editor->addToDesktop (0);  // no native title bar: a bare X server has no window manager to draw one
        editor->setVisible (true);
        if (instrument.isNotEmpty())
            editor->showPage (PluginEditor::instrumentPage);
        // The first paint and the settling of the window are not part of the idle cost.
        startTimer (settleMilliseconds);
        return true;
    }

private:
    static constexpr int settleMilliseconds = 1000;

    void timerCallback() override
    {
        if (cpuStart < 0)
        {
            cpuStart = std::clock();
            wallStart = juce::Time::getMillisecondCounterHiRes();
            startTimer ((int) (seconds * 1000.0));
            return;
        }
        stopTimer();
        const double cpu = double (std::clock() - cpuStart) / CLOCKS_PER_SEC;
        const double wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        std::cout << (instrument == bareWindow ? juce::String ("bare JUCE window")
                      : "idle editor, " + (instrument.isEmpty() ? juce::String ("no instrument") : instrument))
                  << ": " << cpu << " s CPU over " << wall << " s, " << 100.0 * cpu / wall << " % of one core" << std::endl;
        editor.reset();
        window.reset();
        done (true);
    }

    SimpleSamplerComponentAudioProcessor* const processor;  // null for the bare window
    const juce::String instrument;
    const double seconds;
    std::function<void (bool)> done;
    std::unique_ptr<PluginEditor> editor;
    std::unique_ptr<juce::Component> window;
    std::clock_t cpuStart = -1;
    double wallStart = 0.0;
};
}  // namespace

// A JUCE application, as the Standalone is: JUCE then handles the X errors of a bare server without a
// window manager, and the spells run in its message loop.
class EditorIdleBenchmark : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "editor_idle_benchmark"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        const auto arguments = juce::StringArray::fromTokens (commandLine, true);
        seconds = arguments.isEmpty() ? 10.0 : juce::jmax (1.0, arguments[0].getDoubleValue());
        ErrorInfo errors;
        if (! library.getFile().createDirectory() || ! DemoInstruments::writeAll (library.getFile(), errors))
        {
            std::cerr << "could not write the demo instruments: " << errors.messages.joinIntoString ("\n") << "\n";
            finish (false);
            return;
        }
        runSpell (0);
    }

    void shutdown() override
    {
        spell.reset();
        processor.reset();
        library.getFile().deleteRecursively();
    }

private:
    void runSpell (size_t index)
    {
        const juce::StringArray instruments { bareWindow, juce::String(), juce::String (DemoInstruments::keysName), juce::String (DemoInstruments::drumsName) };
        if ((int) index >= instruments.size())
        {
            finish (true);
            return;
        }
        // The processor (with its own timer) comes after the bare window's spell.
        if (processor == nullptr && instruments[(int) index] != bareWindow)
        {
            processor = std::make_unique<SimpleSamplerComponentAudioProcessor> (InstrumentLibrary::Locations { {}, {}, library.getFile() });
            processor->setEditorFactory ([] (SimpleSamplerComponentAudioProcessor& owner) -> juce::AudioProcessorEditor* { return new PluginEditor (owner, &owner.getDataContainer(), &owner.getBroadcasterHandler()); });
        }
        // The next spell starts from the message loop: this one is still on the stack when it reports.
        spell = std::make_unique<IdleSpell> (processor.get(), instruments[(int) index], seconds, [this, index] (bool) {
            juce::MessageManager::callAsync ([this, index] { runSpell (index + 1); });
        });
        if (! spell->start())
            finish (false);
    }

    void finish (bool succeeded)
    {
        setApplicationReturnValue (succeeded ? 0 : 1);
        quit();
    }

    double seconds = 10.0;
    juce::TemporaryFile library;
    std::unique_ptr<SimpleSamplerComponentAudioProcessor> processor;
    std::unique_ptr<IdleSpell> spell;
};

START_JUCE_APPLICATION (EditorIdleBenchmark)

// The editor window's costs with the melodic demo instrument loaded: opening the editor (construction,
// instrument page built, first paint into an image) and rebuilding the instrument page as a patch
// change does. The idle cost of an open editor on a display is printed by editor_idle_benchmark.

#include "demo/DemoInstruments.h"
#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>

namespace
{
struct LoadedProcessor
{
    LoadedProcessor()
    {
        ErrorInfo errors;
        DemoInstruments::writeAll (library.getFile(), errors);
        processor = std::make_unique<SimpleSamplerComponentAudioProcessor> (InstrumentLibrary::Locations { {}, {}, library.getFile() });
        processor->setEditorFactory ([] (SimpleSamplerComponentAudioProcessor& owner) -> juce::AudioProcessorEditor* { return new PluginEditor (owner, &owner.getDataContainer(), &owner.getBroadcasterHandler()); });
        processor->loadInstrument (DemoInstruments::keysName, errors);
        processor->setPatch (0, errors);
        if (errors.error)
            throw std::runtime_error (errors.messages.joinIntoString ("\n").toStdString());
    }

    juce::TemporaryFile library;
    std::unique_ptr<SimpleSamplerComponentAudioProcessor> processor;
};

// Made inside main, while JUCE's GUI is initialised, and destroyed before it shuts down.
std::unique_ptr<LoadedProcessor> loadedInstance;

LoadedProcessor& loaded()
{
    if (loadedInstance == nullptr)
        loadedInstance = std::make_unique<LoadedProcessor>();
    return *loadedInstance;
}

void BM_OpenEditorToFirstPaint (benchmark::State& state)
{
    auto& processor = *loaded().processor;
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        benchmark::DoNotOptimize (image);
    }
}
BENCHMARK (BM_OpenEditorToFirstPaint)->Unit (benchmark::kMillisecond);

void BM_RebuildInstrumentPage (benchmark::State& state)
{
    auto& processor = *loaded().processor;
    std::unique_ptr<PluginEditor> editor (dynamic_cast<PluginEditor*> (processor.createEditorIfNeeded()));
    for (auto _ : state)
    {
        editor->reset();
        editor->createDynamicUI();
        auto image = editor->getInstrumentPanel().createComponentSnapshot (editor->getInstrumentPanel().getLocalBounds());
        benchmark::DoNotOptimize (image);
    }
}
BENCHMARK (BM_RebuildInstrumentPage)->Unit (benchmark::kMillisecond);
}  // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    loadedInstance.reset();
    return 0;
}

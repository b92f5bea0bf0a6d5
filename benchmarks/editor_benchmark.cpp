// The editor's costs while it is open: one tick of the update timer over 300 controls whose parameters
// did not change (the idle cost, to stay under 50 microseconds) and whose parameters all changed, and
// painting the control gallery.

#include "common/PluginParameters.h"
#include "editor/DBParameterSlider.h"
#include "editor/ParameterChoiceComboBox.h"
#include "editor/ParameterFloatSlider.h"
#include "editor/ParameterIntSlider.h"
#include "editor/ParameterToggleButton.h"
#include "editor/PrcParameterSlider.h"
#include "editor/UIUpdateTimer.h"
#include "gallery/ControlGallery.h"
#include "support/ParameterHost.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int numControls = 300;

// 300 controls of every family, bound round-robin to the plug-in's parameters, as a busy instrument page.
struct ControlPage
{
    ControlPage()
    {
        createPluginParameters (host, parameters);
        for (auto* parameter : host.getParameters())
            bound.push_back (parameter);

        for (int i = 0; (int) controls.size() < numControls; ++i)
        {
            auto* parameter = bound[(size_t) i % bound.size()];
            controls.push_back (makeControl (*parameter));
        }
    }

    std::unique_ptr<juce::Component> makeControl (juce::AudioProcessorParameter& parameter)
    {
        if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (&parameter))
            return std::make_unique<ParameterToggleButton> (timer, *toggle);
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
            return std::make_unique<ParameterChoiceComboBox> (timer, *choice);
        if (auto* whole = dynamic_cast<juce::AudioParameterInt*> (&parameter))
            return std::make_unique<ParameterIntSlider> (timer, *whole, " st");
        auto& decimal = dynamic_cast<juce::AudioParameterFloat&> (parameter);
        if (controls.size() % 3 == 0)
            return std::make_unique<DBParameterSlider> (timer, decimal);
        if (controls.size() % 3 == 1)
            return std::make_unique<PrcParameterSlider> (timer, decimal, false, juce::Slider::Rotary);
        return std::make_unique<ParameterFloatSlider> (timer, decimal, " s", juce::Slider::Rotary, 1.0f);
    }

    // Moves every parameter between two values a whole step apart, as automation of all of them would.
    void moveAllParameters (bool up)
    {
        for (auto* parameter : bound)
            parameter->setValue (up ? 1.0f : 0.0f);
    }

    quorvane::test::ParameterHost host;
    PluginParameters parameters;
    UIUpdateTimer timer;
    std::vector<juce::AudioProcessorParameter*> bound;
    std::vector<std::unique_ptr<juce::Component>> controls;
};

void BM_TickUnchanged (benchmark::State& state)
{
    ControlPage page;
    page.timer.tick();  // the first tick settles the combo boxes' selections
    for (auto _ : state)
        page.timer.tick();
    state.counters["controls"] = (double) page.timer.getComponents().size();
}
BENCHMARK (BM_TickUnchanged)->Unit (benchmark::kMicrosecond);

void BM_TickAllChanged (benchmark::State& state)
{
    ControlPage page;
    bool up = false;
    for (auto _ : state)
    {
        up = ! up;
        page.moveAllParameters (up);
        page.timer.tick();
    }
    state.counters["controls"] = (double) page.timer.getComponents().size();
}
BENCHMARK (BM_TickAllChanged)->Unit (benchmark::kMicrosecond);

void BM_PaintGallery (benchmark::State& state)
{
    ControlGallery gallery;
    for (auto _ : state)
        benchmark::DoNotOptimize (gallery.render());
    state.counters["pixels"] = (double) (ControlGallery::width * ControlGallery::height);
}
BENCHMARK (BM_PaintGallery)->Unit (benchmark::kMillisecond);
}  // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The pattern page with a large generated tree (20 genres x 10 styles x 10 parts x 10 variants, each
// variant a 16-step track): selecting a row of each list and scrolling each list, each followed by
// the repaint a user would wait for (the page, or the scrolled list, painted into an image). A frame
// is 16 ms; every action should stay well under it.

#include "editor/patterns/PatternControlComponent.h"
#include "patterns/PatternPlayData.h"
#include "processor/ActionBroadcasterHandler.h"
#include "processor/DataContainer.h"

#include <benchmark/benchmark.h>

namespace
{
using Level = PatternControlComponent::Level;

constexpr int genres = 20;
constexpr int stylesPerGenre = 10;
constexpr int partsPerStyle = 10;
constexpr int variantsPerPart = 10;

PatternVariantDefinition generatedVariant (int index)
{
    PatternVariantDefinition variant;
    variant.name = "Variant " + juce::String (index + 1);
    variant.beats = 16;
    variant.prob = 1.0 / variantsPerPart;
    auto& track = variant.tracks.emplace_back();
    track.beats = 16;
    track.bars = 1;
    track.id = 1;
    track.beatList.resize (16);
    for (int step = 0; step < 16; step += 2)
    {
        track.beatList[(size_t) step].note = 36 + (step + index) % 12;
        track.beatList[(size_t) step].velocity = 0.8f;
        track.beatList[(size_t) step].length = 1.0;
    }
    return variant;
}

std::unique_ptr<PatternsDefinition> generatedTree (const juce::File& file)
{
    auto tree = std::make_unique<PatternsDefinition>();
    tree->filePath = file.getFullPathName();
    for (int g = 0; g < genres; ++g)
    {
        auto& genre = tree->genres.emplace_back();
        genre.name = "Genre " + juce::String (g + 1);
        genre.fromMan = g % 2 == 0;
        genre.key = 24 + g;
        for (int s = 0; s < stylesPerGenre; ++s)
        {
            auto& style = genre.styles.emplace_back();
            style.name = "Style " + juce::String (s + 1);
            style.key = 48 + s;
            for (int p = 0; p < partsPerStyle; ++p)
            {
                auto& part = style.parts.emplace_back();
                part.name = "Part " + juce::String (p + 1);
                part.key = 60 + p;
                for (int v = 0; v < variantsPerPart; ++v)
                    part.variants.push_back (generatedVariant (v));
            }
        }
    }
    tree->resetModified();  // nothing to save when the page closes
    return tree;
}

// The page over the generated tree, as the editor builds it.
struct Page
{
    Page()
    {
        for (int i = 0; i < ActionBroadcasterHandler::numSlots; ++i)
            broadcasters.addBroadcaster (i);
        data.patterns = generatedTree (file.getFile());
        data.patternPlayData = std::make_unique<PatternPlayData> (data.patterns.get(), nullptr, &broadcasters);
        page = std::make_unique<PatternControlComponent> (data, broadcasters);
        page->setSize (800, 520);
        page->createUIComponents();
        page->init();
    }

    ~Page() { page.reset(); }

    juce::ListBox& list (Level level)
    {
        const char* const ids[] = { "DYN_GenList", "DYN_StyleList", "DYN_PartList", "DYN_VariantList" };
        return *dynamic_cast<juce::ListBox*> (page->findChildWithID (ids[level]));
    }

    juce::TemporaryFile file { ".ptn" };
    ActionBroadcasterHandler broadcasters;
    DataContainer data;
    std::unique_ptr<PatternControlComponent> page;
};

// Selects rows of one level in turn (the levels above stay on their second row), then paints the page.
void BM_SelectRow (benchmark::State& state)
{
    Page p;
    const auto level = (Level) state.range (0);
    const int rows[] = { genres, stylesPerGenre, partsPerStyle, variantsPerPart };
    for (int above = 0; above < level; ++above)
        p.page->select ((Level) above, 1);
    int row = 0;
    for (auto _ : state)
    {
        p.page->select (level, row);
        row = (row + 1) % rows[level];
        auto image = p.page->createComponentSnapshot (p.page->getLocalBounds());
        benchmark::DoNotOptimize (image);
    }
}
BENCHMARK (BM_SelectRow)->ArgName ("level")->DenseRange (0, 3)->Unit (benchmark::kMillisecond);

// Scrolls one list from top to bottom and back, a row at a time, painting the list after each step.
void BM_ScrollList (benchmark::State& state)
{
    Page p;
    const auto level = (Level) state.range (0);
    for (int above = 0; above < level; ++above)
        p.page->select ((Level) above, 1);
    auto& list = p.list (level);
    auto* viewport = list.getViewport();
    const int range = std::max (1, viewport->getViewedComponent()->getHeight() - viewport->getViewHeight());
    int y = 0, step = list.getRowHeight();
    for (auto _ : state)
    {
        viewport->setViewPosition (0, y);
        if (y + step < 0 || y + step > range)
            step = -step;
        y += step;
        auto image = list.createComponentSnapshot (list.getLocalBounds());
        benchmark::DoNotOptimize (image);
    }
    state.counters["scrollable px"] = range;
}
BENCHMARK (BM_ScrollList)->ArgName ("level")->DenseRange (0, 3)->Unit (benchmark::kMillisecond);
}  // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

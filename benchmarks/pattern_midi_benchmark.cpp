// The piano roll's repaint with a dense MIDI variant: 2,000 notes over two bars, shown in the editor's
// 720 x 158 view zoomed in four times horizontally. Each benchmark changes the view as a user does
// (a scroll, a zoom, one step of a note drag) and then paints the visible area into an image, as the
// window would; the time per iteration is the time per repaint (goal: under 16 ms).

#include "editor/patterns/PatternMidiViewport.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int numNotes = 2000;
constexpr int viewWidth = 720;
constexpr int viewHeight = 158;

PatternVariantDefinition denseVariant()
{
    PatternVariantDefinition variant;
    variant.midi = true;
    variant.bars = 2;
    variant.beats = 16;
    juce::Random random (42);
    for (int i = 0; i < numNotes; ++i)
        variant.events.push_back ({ 8.0 * i / numNotes, 36 + random.nextInt (60), random.nextFloat(), 0.05 + random.nextDouble() * 0.5 });
    return variant;
}

struct Roll
{
    Roll()
    {
        viewport.setBounds (0, 0, viewWidth, viewHeight);
        view().setVariant (&variant);
        view().setEditable (true);
        viewport.zoomHorizontally (true);
        viewport.zoomHorizontally (true);
        viewport.centreOnNotes();
    }

    PatternMidiComponent& view() { return viewport.getNoteView(); }

    void paint()
    {
        juce::Graphics g (image);
        viewport.paintEntireComponent (g, false);
    }

    juce::MouseEvent mouse (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &view(), &view(), now, at, now, 1, false);
    }

    PatternVariantDefinition variant = denseVariant();
    PatternMidiViewport viewport { nullptr };
    juce::Image image { juce::Image::ARGB, viewWidth, viewHeight, true };
};

void BM_RepaintAfterScroll (benchmark::State& state)
{
    Roll roll;
    const int widest = roll.view().getWidth() - viewWidth;
    int x = 0;
    for (auto _ : state)
    {
        x = (x + 37) % widest;
        roll.viewport.setViewPosition (x, roll.viewport.getViewPositionY());
        roll.paint();
    }
    state.counters["notes"] = numNotes;
}
BENCHMARK (BM_RepaintAfterScroll)->Unit (benchmark::kMillisecond);

void BM_RepaintAfterZoom (benchmark::State& state)
{
    Roll roll;
    bool in = false;
    for (auto _ : state)
    {
        in = ! in;
        roll.viewport.zoomHorizontally (in);
        roll.paint();
    }
    state.counters["notes"] = numNotes;
}
BENCHMARK (BM_RepaintAfterZoom)->Unit (benchmark::kMillisecond);

void BM_RepaintAfterDragStep (benchmark::State& state)
{
    Roll roll;
    // A note in the visible area, pressed in its middle and dragged one pixel right and back.
    const auto visible = roll.viewport.getViewArea().toFloat();
    int index = 0;
    for (int i = 0; i < numNotes; ++i)
    {
        const auto& e = roll.variant.events[(size_t) i];
        const juce::Point<float> at ((float) ((e.ppq + e.length / 4) * roll.view().getPixelsPerQuarter()),
                                     roll.view().rowTop (e.note) + 2.0f);
        if (visible.contains (at) && roll.view().eventAt (at) == i)
        {
            index = i;
            break;
        }
    }
    const auto& e = roll.variant.events[(size_t) index];
    juce::Point<float> at ((float) ((e.ppq + e.length / 4) * roll.view().getPixelsPerQuarter()), roll.view().rowTop (e.note) + 2.0f);
    roll.view().mouseDown (roll.mouse (at));
    float step = 1.0f;
    for (auto _ : state)
    {
        step = -step;
        at.x += step;
        roll.view().mouseDrag (roll.mouse (at));
        roll.paint();
    }
    roll.view().mouseUp (roll.mouse (at));
    state.counters["notes"] = numNotes;
}
BENCHMARK (BM_RepaintAfterDragStep)->Unit (benchmark::kMillisecond);
}  // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Reading a pattern file with one long track: a step track of 1 MB of step references, and a MIDI
// variant with 1 MB of events. Each figure is the time to read the whole file text into a tree, which
// must stay under a second (the bound is printed with the result).

#include "patterns/PatternDefinition.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int trackBytes = 1 << 20;
constexpr double boundSeconds = 1.0;

juce::String document (const juce::String& variant)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Patterns key=\"46\"><Genre name=\"G\" key=\"36\"><Style name=\"S\" key=\"38\">"
           "<Part name=\"P\" bars=\"1\" key=\"40\">"
           + variant + "</Part></Style></Genre></Patterns>";
}

juce::String longStepTrack()
{
    juce::String steps;
    steps.preallocateBytes ((size_t) trackBytes);
    for (int i = 0; steps.length() < trackBytes; ++i)
        steps << (i % 4 == 0 ? "0361000050" : "----------");
    return document ("<Variant name=\"V\" prob=\"1.00\" beats=\"16\"><Track id=\"1\" beats=\"" + steps + "\"/></Variant>");
}

juce::String longEventList()
{
    juce::String events;
    events.preallocateBytes ((size_t) trackBytes);
    for (int i = 0; events.length() < trackBytes; ++i)
        events << juce::String (i * 0.001, 3) << ",36,0.787,0.250;";
    return document ("<Variant midi=\"true\" name=\"M\" prob=\"1.00\" sigNum=\"4\" sigDenum=\"4\"><Events>" + events
                     + "</Events></Variant>");
}

void readPattern (benchmark::State& state, const juce::String& text)
{
    for (auto _ : state)
    {
        PatternsDefinition patterns;
        ErrorInfo errors;
        patterns.readText (text, errors);
        if (errors.error || patterns.genres.empty())
        {
            state.SkipWithError ("the generated pattern file did not read");
            return;
        }
        benchmark::DoNotOptimize (patterns.genres.data());
    }
    state.SetLabel ("1 MB track; bound: under 1 s");
    state.counters["bound_s"] = boundSeconds;
    state.counters["MB/s"] = benchmark::Counter ((double) text.getNumBytesAsUTF8() / (1024.0 * 1024.0),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

void readLongStepTrack (benchmark::State& state)
{
    static const auto text = longStepTrack();
    readPattern (state, text);
}

void readLongEventList (benchmark::State& state)
{
    static const auto text = longEventList();
    readPattern (state, text);
}
}  // namespace

BENCHMARK (readLongStepTrack)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (readLongEventList)->Unit (benchmark::kMillisecond)->MinTime (2.0);

BENCHMARK_MAIN();

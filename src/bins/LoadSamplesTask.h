#pragma once

#include "StreamingSettings.h"

#include "definitions/PatchBank.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class Sampler;
class SampleBin;
class SampleBinSample;

// The work of loading a patch's samples: removes the sounds of the variations being unloaded, decodes
// the samples of the variations being loaded (each bin sample once, shared through its use count) and
// adds one playable Sound per sound definition to the sampler. Runs on the loading thread while the
// message thread waits; the audio thread keeps rendering, and sounds enter or leave the sampler only
// under its lock, complete.
class SampleLoadJob
{
public:
    // Nothing is owned. The references and the bank must stay untouched while the job runs. Long samples
    // stream when the streaming settings say so; the voices then stream with the same settings.
    SampleLoadJob (Sampler& sampler, SampleBin& bin, const StreamingSettings& streaming, PatchBank& bank,
                   const std::vector<SoundGroupRef>& refs);

    // Loading thread. shouldStop is asked before every sound; progress gets loaded / to load.
    // Memory exhaustion ends the load (outOfMemory()) instead of escaping the thread.
    void run (const std::function<bool()>& shouldStop, const std::function<void (double)>& progress);

    bool succeeded() const { return success; }
    bool wasStopped() const { return stopped; }
    bool outOfMemory() const { return memoryExhausted; }
    // Every sample name that the bin does not hold, each followed by a line feed.
    const std::string& getMissingSamples() const { return missingSamples; }

    // Any thread. Identities of playable sounds, from one process-wide counter; the first is 1.
    static juce::int64 nextSoundId();

private:
    void loadAll (const std::function<bool()>& shouldStop, const std::function<void (double)>& progress);
    void unloadVariation (const SoundGroupRef& ref);
    void loadSound (SoundDefinition& definition);
    bool loadBinSample (SampleBinSample& sample);
    bool shouldStream (const SampleBinSample& sample) const;
    SoundGroupVariation* findVariation (const juce::String& group, const juce::String& variation);

    Sampler& sampler;
    SampleBin& bin;
    const StreamingSettings streaming;
    PatchBank& bank;
    const std::vector<SoundGroupRef>& refs;

    int soundsToLoad = 0;
    int soundsLoaded = 0;
    bool success = false;
    bool stopped = false;
    bool memoryExhausted = false;
    std::string missingSamples;
};

// The job on its own thread behind a modal progress window, for an editor on a display.
class LoadSamplesTaskV2_0 : public juce::ThreadWithProgressWindow
{
public:
    explicit LoadSamplesTaskV2_0 (SampleLoadJob& jobToRun);
    void run() override;

private:
    SampleLoadJob& job;
};

// How a load ended, as the caller reports it.
enum class SampleLoadOutcome
{
    completed,
    cancelled,
    failed,
    outOfMemory
};

// Message thread. Runs the job on a loading thread and waits for it: behind the progress window when
// showWindow is true, else plainly. Memory exhaustion while loading ends the load as outOfMemory.
SampleLoadOutcome runSampleLoad (SampleLoadJob& job, bool showWindow);

/*
 * Walks every sample named in every sound's velocity layers; the seen set looks each distinct name
 * up once, so a name used twice is listed at most once.
 */
#include "MissingSamples.h"

#include <set>

juce::StringArray MissingSamples::find (const PatchBank& bank, const SampleBin& bin)
{
    juce::StringArray missing;
    std::set<std::string> seen;
    for (auto& [name, sound] : bank.sounds)
        for (auto& layer : sound.velocityLayers)
            for (auto& sample : layer.samples)
                if (seen.insert (sample.sample).second && bin.getSample (juce::String::fromUTF8 (sample.sample.c_str())) == nullptr)
                    missing.add (juce::String::fromUTF8 (sample.sample.c_str()));
    return missing;
}

#pragma once

#include "common/PluginParameters.h"
#include "definitions/PatchDefinition.h"
#include "definitions/SoundDefinition.h"
#include "processor/DataContainer.h"
#include "sampler/Sampler.h"
#include "sampler/Sound.h"
#include "sampler/Voice.h"
#include "support/JuceTestEnvironment.h"
#include "support/ParameterHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace quorvane::test
{
// Audio made by a function of the frame index; channel 1 (if any) is the negated left channel so
// that a swap of the channels shows.
inline std::unique_ptr<juce::AudioBuffer<float>> makeAudio (int frames, int channels, const std::function<float (int)>& value)
{
    auto buffer = std::make_unique<juce::AudioBuffer<float>> (channels, frames);
    for (int i = 0; i < frames; ++i)
    {
        buffer->setSample (0, i, value (i));
        if (channels > 1)
            buffer->setSample (1, i, -value (i));
    }
    return buffer;
}

// One velocity layer of a test sound: its window, gain, round robin type and its samples.
struct LayerShape
{
    float velocityFrom = 0.0f;
    float velocityTo = 1.0f;
    float xFadeVelocityTo = 1.0f;
    float gainDb = 0.0f;
    int roundRobinType = 0;
    std::vector<const juce::AudioBuffer<float>*> samples;  // null: a zone without audio
    SampleLoopDefinition loop;
};

// A sampler on a patch, with parameters, sounds built in memory and voices at 48 kHz.
struct SamplerRig
{
    static constexpr double sampleRate = 48000.0;

    explicit SamplerRig (int numVoices = 8)
    {
        createPluginParameters (host, data.parameters);
        patch.rangeFromKey = 0;
        patch.rangeToKey = 127;
        data.currentPatch = &patch;
        sampler.setCurrentPlaybackSampleRate (sampleRate);
        for (int i = 0; i < numVoices; ++i)
            sampler.addVoice (new Voice (&data));
        sampler.setKeyGroups (&patch.keyGroups);
    }

    PluginParameters& parameters() { return data.parameters; }

    void set (juce::RangedAudioParameter* parameter, float plain) { writeParameter (*parameter, plain); }

    // A sound on keys from..to centred on centre; each layer gets its zones from LayerShape.
    Sound* addSound (int from, int to, int centre, const std::vector<LayerShape>& layers,
                     const std::function<void (SoundDefinition&)>& adjust = {})
    {
        auto definition = std::make_unique<SoundDefinition>();
        definition->noteRangeFrom = from;
        definition->noteRangeTo = to;
        definition->centerNote = centre;
        for (const auto& shape : layers)
        {
            VelocityLayerDefinition layer;
            layer.velocityFrom = shape.velocityFrom;
            layer.velocityTo = shape.velocityTo;
            layer.xFadeVelocityTo = shape.xFadeVelocityTo;
            layer.gainDb = shape.gainDb;
            layer.roundRobinType = shape.roundRobinType;
            definition->addVelocityLayerDefinition (layer);
        }
        if (adjust)
            adjust (*definition);

        auto* sound = new Sound (definition.get(), (int64_t) definitions.size() + 1);
        for (const auto& shape : layers)
        {
            auto& layer = sound->addVelocityLayer (std::make_unique<VelocityLayer> (shape.roundRobinType));
            for (const auto* audio : shape.samples)
            {
                auto& zone = layer.addZone (std::make_unique<Zone> (nullptr, shape.loop));
                if (audio != nullptr)
                    zone.setAudio (audio, sampleRate, audio->getNumSamples());
            }
        }
        definitions.push_back (std::move (definition));
        sampler.addSound (sound);
        return sound;
    }

    // A one-layer sound playing the given audio on every key, centred on key 60.
    Sound* addSimpleSound (const juce::AudioBuffer<float>* audio, const std::function<void (SoundDefinition&)>& adjust = {},
                           SampleLoopDefinition loop = {})
    {
        LayerShape layer;
        layer.samples = { audio };
        layer.loop = loop;
        return addSound (0, 127, 60, { layer }, adjust);
    }

    Voice& voice (int index) { return *static_cast<Voice*> (sampler.getVoice (index)); }

    // The voices that play a key (active, any state), in voice order.
    std::vector<Voice*> voicesPlaying (int key)
    {
        std::vector<Voice*> found;
        for (int i = 0; i < sampler.getNumVoices(); ++i)
            if (voice (i).isVoiceActive() && voice (i).getCurrentlyPlayingNote() == key)
                found.push_back (&voice (i));
        return found;
    }

    int activeVoices()
    {
        int count = 0;
        for (int i = 0; i < sampler.getNumVoices(); ++i)
            count += voice (i).isVoiceActive() ? 1 : 0;
        return count;
    }

    // Renders numSamples into numBuses stereo buses (or one mono bus when channels is 1).
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> render (int numSamples, int numBuses = 1, int channels = 2,
                                                                   const juce::MidiBuffer& midi = {})
    {
        std::vector<std::unique_ptr<juce::AudioBuffer<float>>> buses;
        for (int i = 0; i < numBuses; ++i)
        {
            buses.push_back (std::make_unique<juce::AudioBuffer<float>> (channels, numSamples));
            buses.back()->clear();
        }
        sampler.processNextBlockMultiOut (buses, numBuses, midi, numSamples);
        return buses;
    }

    ParameterHost host;
    DataContainer data;
    PatchDefinition patch;
    std::vector<std::unique_ptr<SoundDefinition>> definitions;  // outlive the sampler's sounds
    Sampler sampler { &data };
};

// Envelope settings in seconds that give a flat gain of 1 from the first sample.
inline void flatEnvelope (SamplerRig& rig)
{
    auto& p = rig.parameters();
    rig.set (p.attackT, 0.0f);
    rig.set (p.holdT, 0.0f);
    rig.set (p.decayT, 0.0f);
    rig.set (p.sustainDb, 1.0f);
}
}  // namespace quorvane::test

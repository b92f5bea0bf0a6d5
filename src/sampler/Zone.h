#pragma once

#include "definitions/SampleLoopDefinition.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>

class SampleBinSample;

namespace juce
{
class AudioFormatReader;
}

// One sample of a velocity layer as the voice plays it: a view of the decoded audio and the loop.
// The sample loading work fills it from the bin; tests fill it from buffers they own. The zone
// never owns the audio: the buffer must outlive every sound that holds the zone.
class Zone
{
public:
    // Loading thread. The loop is copied, so the zone does not depend on the definition's lifetime.
    Zone (SampleBinSample* binSample, const SampleLoopDefinition& loopDefinition)
        : sample (binSample), loop (loopDefinition) {}

    // Whatever thread drops the last reference to the sound. Runs onRelease (the use count of the
    // bin sample goes down there).
    ~Zone()
    {
        if (onRelease)
            onRelease();
    }

    // Points the zone at decoded audio. totalFrames is the length of the whole sample; it exceeds
    // the buffer's frame count only for a sample whose tail is streamed from disk.
    void setAudio (const juce::AudioBuffer<float>* decodedFrames, double framesSampleRate, int totalFrames, bool isStreamed = false)
    {
        data = decodedFrames;
        sampleRate = framesSampleRate;
        length = totalFrames;
        streamed = isStreamed;
    }

    // Any thread. True when there are frames to play at a usable rate.
    bool hasAudio() const
    {
        return data != nullptr && data->getNumChannels() > 0 && data->getNumSamples() > 0 && sampleRate > 0.0 && length > 0;
    }

    // Frames that can be read from data: never more than the buffer holds.
    int framesInMemory() const { return hasAudio() ? juce::jmin (length, data->getNumSamples()) : 0; }

    SampleBinSample* sample = nullptr;                      // the bin's sample; not dereferenced by the engine
    SampleLoopDefinition loop;                              // loop mode, start and end in frames
    const juce::AudioBuffer<float>* data = nullptr;         // decoded frames, channel 0 left, channel 1 right
    double sampleRate = 0.0;                                // rate of the decoded frames
    int length = 0;                                         // frames of the whole sample
    bool streamed = false;                                  // frames from the preload length on come from disk
    std::shared_ptr<juce::AudioFormatReader> streamReader;  // a streamed sample's whole-sample reader; the
                                                            // streaming jobs share it so it outlives their reads
    std::function<void()> onRelease;                        // called once when the zone goes away

    JUCE_DECLARE_NON_COPYABLE (Zone)
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// One ring of a streamed sample: two halves of loadFrames frames each, per channel. Patch activation
// creates the pool; a voice takes a free buffer when a streamed note starts and gives it back when the
// note ends. The flags are shared between the audio thread and the streaming pool thread.
struct StreamBuffer
{
    explicit StreamBuffer (int loadFrames) : audio (2, 2 * loadFrames) { audio.clear(); }

    std::atomic<bool> free { true };
    juce::AudioBuffer<float> audio;  // channel 0 left (or only), channel 1 right
    std::atomic<bool> requested[2] { { false }, { false } };
    std::atomic<bool> loaded[2] { { false }, { false } };

    // Back to the pool: free, nothing requested or loaded.
    void release()
    {
        for (int half = 0; half < 2; ++half)
        {
            requested[half] = false;
            loaded[half] = false;
        }
        free = true;
    }
};

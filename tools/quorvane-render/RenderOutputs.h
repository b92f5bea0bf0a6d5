#pragma once

#include "RenderOutput.h"

// The files one render writes from the processor's 16 channels: a stereo mix, all channels in one file,
// or (--buses split) one stereo file per bus, of which only those of buses that sounded are kept. Each
// block is checked for samples that are not finite numbers, which fail the render.
class RenderOutputs
{
public:
    // The file of one bus (counted from 0) under --buses split: "<name>-bus<N>.<extension>", N from 1.
    static juce::File busFile (const juce::File& out, int bus);

    // Opens every file; false with a message in error when one cannot be created.
    bool open (const RenderOptions& options, int hostChannels, juce::String& error);

    // Writes one block of the processor's output; false with a message in error when a write failed
    // or a sample is not finite. Nothing is kept under the asked names after a failure.
    bool write (const RenderOptions& options, const juce::AudioBuffer<float>& block, int numSamples, juce::String& error);

    // Puts the finished files in place. written gets the names of the files kept, peak the loudest
    // sample of all of them.
    bool commit (const RenderOptions& options, juce::StringArray& written, float& peak, juce::String& error);

private:
    const juce::AudioBuffer<float>& contentOf (const RenderOptions& options, const juce::AudioBuffer<float>& block, int file,
                                               int numSamples);

    std::vector<std::unique_ptr<RenderOutput>> files;
    std::vector<float> peaks;  // per file
    juce::AudioBuffer<float> mix;
};

#pragma once

#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// One audio file that a render writes. It is written under a temporary name beside the file asked for
// (or into memory when it goes to standard output), every write is checked, and commit() puts it in
// place only when all of it was written: a full disk or a failed render leaves no partial file under
// the asked name.
class RenderOutput
{
public:
    // Opens the output; nothing and a message in error when it cannot be created. target is ignored when
    // the options write to standard output.
    static std::unique_ptr<RenderOutput> open (const RenderOptions& options, const juce::File& target, int numChannels,
                                               juce::String& error);

    ~RenderOutput();

    // Appends the first numSamples frames of every channel; false once anything failed to be written.
    bool write (const juce::AudioBuffer<float>& buffer, int numSamples);

    // Finishes the file and moves it under its name (or copies it to standard output). False with a
    // message in error when any part of it could not be written; nothing is left under the name then.
    bool commit (juce::String& error);

    // Where the output goes, for messages.
    juce::String describe() const;

private:
    class CheckedStream;

    RenderOutput() = default;

    std::unique_ptr<juce::TemporaryFile> temporary;  // none for standard output
    juce::MemoryBlock memory;                        // the whole file, for standard output
    std::shared_ptr<bool> streamFailed = std::make_shared<bool> (false);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    bool writeFailed = false;
};

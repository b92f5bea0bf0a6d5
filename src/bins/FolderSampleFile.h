#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Opens the sample files of bin folders. A file's header may claim any length; the loading task
// allocates what it claims, so a claim that the file's bytes cannot back is refused here, as the
// packed reader refuses a sample that runs past the end of its bin. Stateless; any thread, with a
// format manager that thread may use.
class FolderSampleFile
{
public:
    enum class Problem
    {
        none,
        unreadable,     // no format opens it, or it has more channels or frames than a sample may
        claimsTooMuch,  // its header claims more audio than its bytes can hold
    };

    // A compressed file (FLAC, Ogg) may claim at most this many values (frames x channels) per byte of
    // file: far beyond what real recordings compress to, and it bounds what a lying header can ask for.
    static constexpr juce::int64 maxValuesPerCompressedByte = 1024;

    // The reader of the first registered format that opens the file, or null with the reason.
    static std::unique_ptr<juce::AudioFormatReader> open (juce::AudioFormatManager& formats, const juce::File& file,
                                                          Problem& problem);
};

#pragma once

#include "ImportedInstrument.h"
#include "common/ErrorInfo.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <set>

// The audio files an import uses. Each file's header is read once (to learn its length, depth and
// loop); each stretch of a file that a sound plays becomes one bin sample with a unique name.
class SourceSampleCatalogue
{
public:
    struct FileInfo
    {
        juce::int64 numFrames = 0;
        int bitsPerSample = 16;
        bool hasLoop = false;                    // the file carries a sustain loop (WAV sampler loop or AIFF markers)
        juce::int64 loopStart = 0, loopEnd = 0;  // inclusive frames, when hasLoop
    };

    explicit SourceSampleCatalogue (ImportedInstrument& instrument);

    // Tool thread. The header of a file, or null after one message when it is missing or unreadable.
    // A file that failed once is not reported again.
    const FileInfo* inspect (const juce::File& file, ErrorInfo& errors);

    // Tool thread. The bin sample for frames [startFrame, startFrame + numFrames) of an inspected file;
    // the same stretch asked for twice gives the same sample.
    juce::String use (const juce::File& file, juce::int64 startFrame, juce::int64 numFrames);

private:
    // The sustain loop a file carries: a WAV file's sampler loop or an AIFF file's marker pair.
    static void readLoop (const juce::StringPairArray& metadata, FileInfo& info);
    // The frame position of an AIFF marker, or -1 when there is no such marker.
    static juce::int64 markerPosition (const juce::StringPairArray& metadata, const juce::String& identifier);
    juce::String uniqueName (const juce::File& file);

    ImportedInstrument& instrument;
    juce::AudioFormatManager formats;
    std::map<juce::String, FileInfo> infos;          // by full path
    std::set<juce::String> failed;                   // full paths already reported
    std::map<juce::String, juce::String> stretches;  // "path|start|count" to sample name
    std::set<juce::String> takenNames;               // lower case, so that names differ on any file system
};

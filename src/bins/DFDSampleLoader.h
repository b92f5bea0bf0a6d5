#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

struct StreamBuffer;

// Reads one chunk of a streamed sample from its stream reader into one half of a stream buffer.
// Every stream buffer owns a few of these jobs, made at patch activation, so that asking for a chunk
// on the audio thread allocates nothing: the voice fills in a job that is not in the pool and adds it
// (the pool does not own it). The pool has one thread and runs jobs in the order they were added, so
// the jobs of one buffer finish in the order the voice asked for them.
class DFDSampleLoader : public juce::ThreadPoolJob
{
public:
    // Message thread (patch activation).
    explicit DFDSampleLoader (StreamBuffer& target);

    // Audio thread, while the job is not in the pool. Chunk `chunk` of the note holding the buffer
    // under `ticket`: frames [firstFrame, firstFrame + numFrames) of the sample go to the buffer at
    // ring offset destination (0 or loadFrames). The reader is kept alive until the job has run.
    void prepare (std::shared_ptr<juce::AudioFormatReader> sampleReader, int destination, juce::int64 firstFrame,
                  int numFrames, uint32_t ticket, int chunk);

    // Pool thread. Reads the frames, clamped to the sample and to the half, then publishes the chunk.
    JobStatus runJob() override;

    int getDestination() const { return destination; }
    juce::int64 getFirstFrame() const { return firstFrame; }
    int getNumFrames() const { return numFrames; }

private:
    StreamBuffer& buffer;
    std::shared_ptr<juce::AudioFormatReader> reader;
    int destination = 0;
    juce::int64 firstFrame = 0;
    int numFrames = 0;
    uint32_t ticket = 0;
    int chunk = 0;
};

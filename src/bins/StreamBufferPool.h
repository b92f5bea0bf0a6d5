#pragma once

#include "DFD.h"
#include "StreamingSettings.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

// The stream buffers of the current patch and the streaming settings they were made for. Patch
// activation makes the pool what the patch needs: buffers of the right size are kept, missing ones are
// allocated before the audio thread's lock is taken, and the new set is published in one short step
// under that lock (a swap, no allocation). Buffers no longer needed are retired and freed on the
// message thread once no note holds them and no streaming job still writes into them.
//
// The total is bounded: a patch that asks for more than maxTotalBytes of stream buffers gets as many
// as fit (at least one), so a setup at the reader's clamps cannot take a gigabyte per activation.
class StreamBufferPool
{
public:
    static constexpr int64_t maxTotalBytes = int64_t { 128 } << 20;  // 128 MiB

    // The pool's streaming jobs run on `jobs`; the pool waits for them before freeing a buffer.
    explicit StreamBufferPool (juce::ThreadPool& jobs);

    // Message thread. Waits for the jobs of every buffer, then frees them all.
    ~StreamBufferPool();

    // Message thread. Makes the pool hold what `settings` needs and publishes it under `audioLock`,
    // which the audio thread holds while it takes buffers. Frees what it can of the buffers it retires.
    void prepare (const StreamingSettings& settings, const juce::CriticalSection& audioLock);

    // Message thread. Frees the retired buffers that no note holds any more.
    void releaseRetired();

    // Audio thread under the lock given to prepare (or message thread): the settings the current
    // patch's samples were loaded with.
    const StreamingSettings& getSettings() const { return settings; }

    // Audio thread under the lock given to prepare. A free buffer, taken for a note, or null.
    StreamBuffer* take();

    // Read-outs (message thread or under the lock).
    const std::vector<std::unique_ptr<StreamBuffer>>& getBuffers() const { return buffers; }
    size_t getNumRetired() const { return retired.size(); }

    // The number of buffers of loadFrames frames per half that the pool makes for numBuffers asked.
    static int buffersWithinBound (int numBuffers, int loadFrames);
    static int64_t bytesPerBuffer (int loadFrames);

private:
    bool jobsFinished (StreamBuffer& buffer, bool wait);

    juce::ThreadPool& threadPool;
    StreamingSettings settings;                          // written under the audio lock
    std::vector<std::unique_ptr<StreamBuffer>> buffers;  // published; changed under the audio lock
    std::vector<std::unique_ptr<StreamBuffer>> retired;  // message thread only

    JUCE_DECLARE_NON_COPYABLE (StreamBufferPool)
};

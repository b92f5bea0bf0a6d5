#pragma once

#include "DFDSampleLoader.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// One ring of a streamed sample: two halves of loadFrames frames each, per channel. The stream buffer
// pool (StreamBufferPool) makes them at patch activation; a voice takes a free buffer when a streamed
// note starts and gives it back when the note ends. The flags are shared between the audio thread and
// the streaming pool thread.
//
// Which chunk a half holds is published as a key (the note's ticket and the chunk number), written by
// the job after the frames and read by the voice before it reads them, so a voice never takes the
// frames of an older chunk, or of the note that held the buffer before, for the chunk it needs.
struct StreamBuffer
{
    // Jobs per buffer: two per half, so that a half can be asked for again while the previous job
    // for it has not left the pool yet (a note that ended with a chunk on its way).
    static constexpr int numJobs = 4;
    static constexpr int64_t noChunk = -1;

    // Message thread (patch activation). Both channels hold 2 * loadFrames frames.
    explicit StreamBuffer (int loadFrames)
        : audio (2, 2 * juce::jmax (1, loadFrames)), loadFramesPerHalf (juce::jmax (1, loadFrames))
    {
        audio.clear();
        for (auto& job : jobs)
            job = std::make_unique<DFDSampleLoader> (*this);
    }

    std::atomic<bool> free { true };
    juce::AudioBuffer<float> audio;  // channel 0 left (or only), channel 1 right
    std::atomic<bool> requested[2] { { false }, { false } };
    std::atomic<bool> loaded[2] { { false }, { false } };

    // Frames per half (the patch's loadFrames when the buffer was made).
    int getLoadFrames() const { return loadFramesPerHalf; }

    static int64_t chunkKey (uint32_t ticket, int chunk) { return (int64_t) ((uint64_t) ticket << 32 | (uint32_t) chunk); }

    // Audio thread. Takes the buffer for a note when it is free; the note gets a new ticket.
    bool take()
    {
        bool expected = true;
        if (! free.compare_exchange_strong (expected, false))
            return false;
        ++currentTicket;
        return true;
    }

    uint32_t getTicket() const { return currentTicket; }

    // Audio thread. True when half `half` holds chunk `chunk` of the current note, completely.
    bool holds (int half, int chunk) const { return loadedChunk[half].load (std::memory_order_acquire) == chunkKey (currentTicket, chunk); }

    // Audio thread. True when a job for chunk `chunk` of the current note has been queued for its half.
    bool hasAskedFor (int half, int chunk) const { return askedChunk[half] == chunkKey (currentTicket, chunk); }

    // Audio thread. Queues a job reading chunk `chunk` into half `half`; false when every job of the
    // buffer is still in the pool.
    bool request (juce::ThreadPool& pool, std::shared_ptr<juce::AudioFormatReader> reader, int half, int chunk,
                  juce::int64 firstFrame, int numFrames)
    {
        for (auto& job : jobs)
        {
            if (pool.contains (job.get()))
                continue;
            job->prepare (std::move (reader), half * loadFramesPerHalf, firstFrame, numFrames, currentTicket, chunk);
            askedChunk[half] = chunkKey (currentTicket, chunk);
            pool.addJob (job.get(), false);
            return true;
        }
        return false;
    }

    // Pool thread (the job). Marks a half as being rewritten, then as holding a chunk, and wakes a
    // voice that waits for it.
    void beginLoading (int half)
    {
        loaded[half] = false;
        loadedChunk[half].store (noChunk, std::memory_order_release);
    }
    void finishLoading (int half, int64_t key)
    {
        loadedChunk[half].store (key, std::memory_order_release);
        loaded[half] = true;
        chunkArrived.signal();
    }

    // Any thread. Waits up to timeoutMs for the next chunk to arrive in this buffer.
    void waitForChunk (int timeoutMs) { chunkArrived.wait (timeoutMs); }

    // Back to the pool: free, nothing requested or loaded. Jobs still on their way finish into the
    // buffer under the old ticket, so the next note never mistakes their frames for its own.
    void release()
    {
        for (int half = 0; half < 2; ++half)
        {
            requested[half] = false;
            loaded[half] = false;
            askedChunk[half] = noChunk;
        }
        free = true;
    }

    // Message thread. Takes the buffer's queued jobs out of the pool and waits for a running one, so
    // that nothing writes into the buffer any more (before it is freed).
    void finishJobs (juce::ThreadPool& pool)
    {
        for (auto& job : jobs)
            if (! pool.removeJob (job.get(), false, 0))
                pool.waitForJobToFinish (job.get(), -1);
    }

private:
    int loadFramesPerHalf;
    std::array<std::unique_ptr<DFDSampleLoader>, numJobs> jobs;
    std::atomic<int64_t> loadedChunk[2] { { noChunk }, { noChunk } };
    int64_t askedChunk[2] { noChunk, noChunk };  // audio thread only
    uint32_t currentTicket = 0;                  // audio thread only (jobs carry their own copy)
    juce::WaitableEvent chunkArrived;
};

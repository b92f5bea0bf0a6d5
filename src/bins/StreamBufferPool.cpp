#include "StreamBufferPool.h"

StreamBufferPool::StreamBufferPool (juce::ThreadPool& jobs) : threadPool (jobs)
{
}

StreamBufferPool::~StreamBufferPool()
{
    for (auto* list : { &buffers, &retired })
        for (auto& buffer : *list)
            if (buffer != nullptr)
                buffer->finishJobs (threadPool);
}

int64_t StreamBufferPool::bytesPerBuffer (int loadFrames)
{
    // Two channels of two halves of loadFrames 32-bit samples.
    return int64_t { 2 } * 2 * juce::jmax (1, loadFrames) * (int64_t) sizeof (float);
}

int StreamBufferPool::buffersWithinBound (int numBuffers, int loadFrames)
{
    if (numBuffers <= 0)
        return 0;
    const auto fitting = juce::jmax<int64_t> (1, maxTotalBytes / bytesPerBuffer (loadFrames));
    return (int) juce::jmin<int64_t> (numBuffers, fitting);
}

void StreamBufferPool::prepare (const StreamingSettings& wanted, const juce::CriticalSection& audioLock)
{
    const int loadFrames = juce::jmax (1, wanted.loadFrames);
    const int count = wanted.enabled ? buffersWithinBound (wanted.numBuffers, loadFrames) : 0;

    // Buffers of the right size are kept; only the missing ones are made, before the lock is taken.
    int reusable = 0;
    for (auto& buffer : buffers)
        if (buffer->getLoadFrames() == loadFrames && reusable < count)
            ++reusable;

    std::vector<std::unique_ptr<StreamBuffer>> next;
    next.reserve ((size_t) count);
    std::vector<std::unique_ptr<StreamBuffer>> made;
    made.reserve ((size_t) (count - reusable));
    for (int i = reusable; i < count; ++i)
        made.push_back (std::make_unique<StreamBuffer> (loadFrames));

    {
        // The audio thread waits here only for moving pointers: nothing is allocated or freed.
        const juce::ScopedLock lock (audioLock);
        for (auto& buffer : buffers)
            if (buffer->getLoadFrames() == loadFrames && (int) next.size() < reusable)
                next.push_back (std::move (buffer));
        for (auto& buffer : made)
            next.push_back (std::move (buffer));
        buffers.swap (next);
        settings = wanted;
    }

    // `next` now holds the buffers that left the pool (and empty places of the ones kept).
    for (auto& buffer : next)
        if (buffer != nullptr)
            retired.push_back (std::move (buffer));
    releaseRetired();
}

void StreamBufferPool::releaseRetired()
{
    // A retired buffer is out of the published list, so no note can take it again; a note that still
    // holds it gives it back on the audio thread (setting its free flag last) and never touches it after.
    for (auto it = retired.begin(); it != retired.end();)
    {
        auto& buffer = **it;
        if (! buffer.free.load())
        {
            ++it;
            continue;
        }
        buffer.finishJobs (threadPool);
        it = retired.erase (it);
    }
}

StreamBuffer* StreamBufferPool::take()
{
    for (auto& buffer : buffers)
        if (buffer->take())
            return buffer.get();
    return nullptr;
}

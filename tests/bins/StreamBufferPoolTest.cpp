// The stream buffer pool: sized to what the current patch needs, bounded, and freeing a buffer only
// once no note holds it.

#include "bins/StreamBufferPool.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
StreamingSettings streaming (int numBuffers, int loadFrames)
{
    return { true, 4096, loadFrames, numBuffers, 1024 };
}
}  // namespace

TEST (StreamBufferPool, keepsWhatTheSettingsNeedAndReusesBuffersOfTheRightSize)
{
    juce::ThreadPool jobs (1);
    juce::CriticalSection audioLock;
    StreamBufferPool pool (jobs);

    pool.prepare (streaming (3, 1024), audioLock);
    ASSERT_EQ (pool.getBuffers().size(), 3u);
    EXPECT_EQ (pool.getBuffers()[0]->audio.getNumSamples(), 2048);
    EXPECT_EQ (pool.getSettings(), streaming (3, 1024));
    const auto* kept = pool.getBuffers()[0].get();

    // Activating the same settings again, or fewer buffers of the same size, allocates nothing new.
    pool.prepare (streaming (3, 1024), audioLock);
    EXPECT_EQ (pool.getBuffers().size(), 3u);
    EXPECT_EQ (pool.getBuffers()[0].get(), kept);
    pool.prepare (streaming (2, 1024), audioLock);
    EXPECT_EQ (pool.getBuffers().size(), 2u);
    EXPECT_EQ (pool.getBuffers()[0].get(), kept);
    EXPECT_EQ (pool.getNumRetired(), 0u);

    pool.prepare (streaming (4, 2048), audioLock);
    ASSERT_EQ (pool.getBuffers().size(), 4u);
    EXPECT_EQ (pool.getBuffers()[3]->getLoadFrames(), 2048);

    pool.prepare ({}, audioLock);
    EXPECT_TRUE (pool.getBuffers().empty());
    EXPECT_EQ (pool.getNumRetired(), 0u);
    EXPECT_EQ (pool.getSettings().preloadFrames, -1);
}

TEST (StreamBufferPool, aBufferHeldByANoteIsFreedOnlyAfterItIsGivenBack)
{
    juce::ThreadPool jobs (1);
    juce::CriticalSection audioLock;
    StreamBufferPool pool (jobs);
    pool.prepare (streaming (2, 1024), audioLock);

    auto* held = pool.take();
    ASSERT_NE (held, nullptr);
    pool.prepare (streaming (1, 4096), audioLock);
    EXPECT_EQ (pool.getNumRetired(), 1u);  // the held one waits; the free one is gone
    EXPECT_NE (pool.take(), held);

    held->audio.setSample (0, 0, 1.0f);  // still the note's to use
    held->release();
    pool.releaseRetired();
    EXPECT_EQ (pool.getNumRetired(), 0u);
}

TEST (StreamBufferPool, totalStreamMemoryIsBounded)
{
    struct Case
    {
        int numBuffers;
        int loadFrames;
        int expected;
    };
    const int64_t largest = StreamBufferPool::bytesPerBuffer (1 << 17);
    for (const auto& c : { Case { 512, 1 << 17, (int) (StreamBufferPool::maxTotalBytes / largest) }, Case { 8, 22050, 8 },
                           Case { 0, 22050, 0 } })
        EXPECT_EQ (StreamBufferPool::buffersWithinBound (c.numBuffers, c.loadFrames), c.expected) << c.numBuffers;

    // The setup reader's clamps: 512 buffers of 131072 frames per half would be 1 GiB.
    juce::ThreadPool jobs (1);
    juce::CriticalSection audioLock;
    StreamBufferPool pool (jobs);
    pool.prepare (streaming (512, 1 << 17), audioLock);
    EXPECT_EQ (pool.getBuffers().size(), 64u);
    EXPECT_LE ((int64_t) pool.getBuffers().size() * largest, StreamBufferPool::maxTotalBytes);
}

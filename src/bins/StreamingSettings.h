#pragma once

#include "definitions/PatchDefinition.h"

// The streaming values of the current patch, as its samples were loaded with them: whether it streams,
// the frames kept in memory per sample, the frames per chunk (half a stream buffer), the number of
// stream buffers and how many frames before the end of the data in hand the next chunk is asked for.
// Patch activation takes them from the patch once; the sample loading, the stream buffer pool and the
// voices all read this one copy (the stream buffer pool holds it), never the host parameters, so a
// note always streams with the sizes its sample and its buffer were made with.
struct StreamingSettings
{
    bool enabled = false;
    int preloadFrames = -1;
    int loadFrames = 0;
    int numBuffers = 0;
    int loadAtFramesLeft = 0;

    static StreamingSettings of (const PatchDefinition& patch)
    {
        if (! patch.dfd)
            return {};
        return { true, patch.preloadFrames, patch.loadFrames, patch.numBuffers, patch.loadAtFramesLeft };
    }

    bool operator== (const StreamingSettings& other) const
    {
        return enabled == other.enabled && preloadFrames == other.preloadFrames && loadFrames == other.loadFrames
               && numBuffers == other.numBuffers && loadAtFramesLeft == other.loadAtFramesLeft;
    }
    bool operator!= (const StreamingSettings& other) const { return ! operator== (other); }
};

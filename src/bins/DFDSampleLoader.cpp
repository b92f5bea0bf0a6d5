#include "DFDSampleLoader.h"

#include "DFD.h"

DFDSampleLoader::DFDSampleLoader (StreamBuffer& target) : juce::ThreadPoolJob ("SampleLoader"), buffer (target)
{
}

void DFDSampleLoader::prepare (std::shared_ptr<juce::AudioFormatReader> sampleReader, int destinationOffset,
                               juce::int64 first, int frames, uint32_t noteTicket, int chunkNumber)
{
    reader = std::move (sampleReader);
    destination = destinationOffset;
    firstFrame = first;
    numFrames = frames;
    ticket = noteTicket;
    chunk = chunkNumber;
}

juce::ThreadPoolJob::JobStatus DFDSampleLoader::runJob()
{
    const int half = destination == 0 ? 0 : 1;
    buffer.beginLoading (half);

    // Never past the sample's end, never past the half: a damaged request reads less, not elsewhere.
    int frames = 0;
    if (reader != nullptr && firstFrame >= 0)
    {
        const auto left = juce::jmax<juce::int64> (0, reader->lengthInSamples - firstFrame);
        frames = (int) juce::jmin ((juce::int64) numFrames, left, (juce::int64) buffer.getLoadFrames());
    }

    if (frames > 0)
        reader->read (&buffer.audio, half * buffer.getLoadFrames(), frames, firstFrame, true, reader->numChannels > 1);

    // The chunk counts as arrived even when nothing could be read, so that a voice waiting for it in
    // an offline render goes on (with what the half holds) instead of waiting forever.
    reader.reset();
    buffer.finishLoading (half, StreamBuffer::chunkKey (ticket, chunk));
    return jobHasFinished;
}

/*
 * Writes one render's audio through a chain. The format writer (WavFileWriter for WAV, JUCE's FLAC
 * writer otherwise) writes into a CheckedStream, which forwards to a hidden temporary file beside
 * the target or into a memory block for standard output. CheckedStream and RenderOutput share one
 * bool through a shared_ptr, so failures seen inside the writer, including the final flush in its
 * destructor, still reach RenderOutput after the writer is gone. Calls go open, then write any
 * number of times, then commit.
 */
#include "RenderOutput.h"

#include "WavFileWriter.h"

#include <cstdio>

// The writer owns the stream it writes to and flushes it only when it is destroyed, without saying
// whether that worked. This stream passes everything on and notes any failure, the final flush's too,
// where the output can still see it.
class RenderOutput::CheckedStream : public juce::OutputStream
{
public:
    CheckedStream (std::unique_ptr<juce::OutputStream> s, std::shared_ptr<bool> f) : inner (std::move (s)), failed (std::move (f)) {}

    ~CheckedStream() override
    {
        // Flushes before asking for the status, so a failure of the buffered tail shows in
        // getStatus. Only a file stream has a status to ask; one that failed to open was already
        // refused by open.
        inner->flush();
        if (auto* file = dynamic_cast<juce::FileOutputStream*> (inner.get()); file != nullptr && file->failedToOpen() == false)
            note (file->getStatus().wasOk());
    }

    void flush() override { inner->flush(); }
    bool setPosition (juce::int64 position) override { return note (inner->setPosition (position)); }
    juce::int64 getPosition() override { return inner->getPosition(); }
    bool write (const void* data, size_t size) override { return note (inner->write (data, size)); }

private:
    // The flag is sticky: after one failure, later successes cannot clear it.
    bool note (bool ok)
    {
        *failed = *failed || ! ok;
        return ok;
    }

    std::unique_ptr<juce::OutputStream> inner;
    std::shared_ptr<bool> failed;
};

std::unique_ptr<RenderOutput> RenderOutput::open (const RenderOptions& options, const juce::File& target, int numChannels,
                                                  juce::String& error)
{
    std::unique_ptr<RenderOutput> output (new RenderOutput());
    std::unique_ptr<juce::OutputStream> stream;
    // Output to standard output is built whole in memory, since the WAV writer moves back to
    // rewrite its header at the start, which a pipe could not take.
    if (options.outToStandardOutput)
        stream = std::make_unique<juce::MemoryOutputStream> (output->memory, false);
    else
    {
        // The temporary file is hidden and sits beside the target, so the finished file only
        // replaces the target in commit.
        output->temporary = std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile);
        auto file = output->temporary->getFile().createOutputStream();
        if (file == nullptr || file->failedToOpen())
        {
            error = "cannot write " + target.getFullPathName();
            return nullptr;
        }
        stream = std::move (file);
    }

    auto checked = std::make_unique<CheckedStream> (std::move (stream), output->streamFailed);
    if (options.fileType == RenderOptions::FileType::wav)
    {
        // The writer takes ownership of the raw pointer. A header write that fails in its
        // constructor is recorded in the shared flag rather than refusing the output.
        output->writer = std::make_unique<WavFileWriter> (checked.release(), options.sampleRate, numChannels, options.bitsPerSample);
        return output;
    }
    juce::FlacAudioFormat flac;
    // Passes a pointer without releasing it, so if the FLAC writer cannot be created, checked
    // still owns the stream and frees it on return.
    output->writer.reset (flac.createWriterFor (checked.get(), options.sampleRate, (unsigned int) numChannels, options.bitsPerSample, {}, 0));
    if (output->writer == nullptr)
    {
        error = "cannot write " + juce::String (options.bitsPerSample) + "-bit FLAC with " + juce::String (numChannels)
                + " channels at " + juce::String (options.sampleRate) + " Hz";
        return nullptr;
    }
    checked.release();  // the writer owns it now
    return output;
}

RenderOutput::~RenderOutput()
{
    // Destroys the writer, and with it the CheckedStream, while memory and temporary still exist,
    // because that stream writes into one of them until its final flush.
    writer.reset();
}

bool RenderOutput::write (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    // Also reads the stream's flag, so a failure CheckedStream saw counts even when the writer's
    // own call reported success.
    writeFailed = writeFailed || ! writer->writeFromAudioSampleBuffer (buffer, 0, numSamples) || *streamFailed;
    return ! writeFailed;
}

bool RenderOutput::commit (juce::String& error)
{
    writer.reset();  // writes the header and flushes
    // Read only after the reset above, because the header rewrite and the final flush happen in
    // the destructors.
    if (writeFailed || *streamFailed)
    {
        error = "could not write all of " + describe() + " (is the disk full?); nothing was kept";
        return false;
    }
    if (temporary == nullptr)
    {
        // A short fwrite or a failing fflush both count as failure.
        const bool written = std::fwrite (memory.getData(), 1, memory.getSize(), stdout) == memory.getSize() && std::fflush (stdout) == 0;
        if (! written)
            error = "could not write all of the audio to standard output";
        return written;
    }
    if (! temporary->overwriteTargetFileWithTemporary())
    {
        error = "could not move the finished file to " + temporary->getTargetFile().getFullPathName();
        return false;
    }
    return true;
}

juce::String RenderOutput::describe() const
{
    return temporary != nullptr ? temporary->getTargetFile().getFullPathName() : juce::String ("standard output");
}

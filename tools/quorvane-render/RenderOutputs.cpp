/*
 * Sends each processor block to the files of one render. contentOf picks or builds each file's
 * audio, and write scans it for non-finite samples and tracks its peak before passing it to that
 * file's RenderOutput. commit then puts the files in place. open must run first: it creates the
 * files and the per-file peaks that write and commit index by file number. One mix buffer serves
 * every file in turn.
 */
#include "RenderOutputs.h"

juce::File RenderOutputs::busFile (const juce::File& out, int bus)
{
    // Example: out "song.wav" with bus 0 gives "song-bus1.wav".
    return out.getSiblingFile (out.getFileNameWithoutExtension() + "-bus" + juce::String (bus + 1) + out.getFileExtension());
}

bool RenderOutputs::open (const RenderOptions& options, int hostChannels, juce::String& error)
{
    // Example: 16 host channels give 8 files under split, and one file otherwise.
    const int numFiles = options.buses == RenderOptions::Buses::split ? hostChannels / 2 : 1;
    const int channels = options.buses == RenderOptions::Buses::all ? hostChannels : 2;
    for (int i = 0; i < numFiles; ++i)
    {
        auto target = options.buses == RenderOptions::Buses::split ? busFile (options.outFile, i) : options.outFile;
        files.push_back (RenderOutput::open (options, target, channels, error));
        if (files.back() == nullptr)
            return false;
    }
    peaks.assign ((size_t) numFiles, 0.0f);
    // Allocates the mix buffer ahead of time; contentOf later shrinks it without freeing memory.
    mix.setSize (2, options.blockSize);
    return true;
}

bool RenderOutputs::write (const RenderOptions& options, const juce::AudioBuffer<float>& block, int numSamples, juce::String& error)
{
    for (size_t file = 0; file < files.size(); ++file)
    {
        const auto& out = contentOf (options, block, (int) file, numSamples);
        for (int channel = 0; channel < out.getNumChannels(); ++channel)
            for (auto *sample = out.getReadPointer (channel), *end = sample + numSamples; sample != end; ++sample)
            {
                if (! std::isfinite (*sample))
                {
                    error = "the instrument produced samples that are not finite numbers (NaN or infinity); nothing was kept";
                    return false;
                }
                // The peak is taken from the audio actually written, so a summed mix can peak
                // higher than any single bus.
                peaks[file] = juce::jmax (peaks[file], std::abs (*sample));
            }
        if (! files[file]->write (out, numSamples))
        {
            error = "could not write all of " + files[file]->describe() + " (is the disk full?); nothing was kept";
            return false;
        }
    }
    return true;
}

const juce::AudioBuffer<float>& RenderOutputs::contentOf (const RenderOptions& options, const juce::AudioBuffer<float>& block, int file, int numSamples)
{
    if (options.buses == RenderOptions::Buses::all)
        return block;
    // The last argument keeps the allocation, so resizing for a short final block does not
    // reallocate.
    mix.setSize (2, numSamples, false, false, true);
    if (options.buses == RenderOptions::Buses::split)
    {
        mix.copyFrom (0, 0, block, 2 * file, 0, numSamples);
        mix.copyFrom (1, 0, block, 2 * file + 1, 0, numSamples);
        return mix;
    }
    mix.clear();
    // Even channels add into left and odd ones into right, without scaling: 16 channels put 0, 2,
    // … 14 on the left.
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        mix.addFrom (channel % 2, 0, block, channel, 0, numSamples);
    return mix;
}

bool RenderOutputs::commit (const RenderOptions& options, juce::StringArray& written, float& peak, juce::String& error)
{
    peak = 0.0f;
    for (size_t file = 0; file < files.size(); ++file)
    {
        peak = juce::jmax (peak, peaks[file]);
        // A peak of exactly 0 means every sample of that bus was silent; the file is skipped and
        // its temporary is never moved into place.
        if (options.buses == RenderOptions::Buses::split && peaks[file] == 0.0f)
            continue;
        if (! files[file]->commit (error))
            return false;
        written.add (files[file]->describe());
    }
    return true;
}

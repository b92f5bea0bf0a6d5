/*
 * Checks a sample file before its audio is allocated. open turns away files that are not regular,
 * files no format reads, lengths outside 0 to the int maximum and too many channels, then compares
 * the header's claim with the file's size. problem is set to unreadable first, so every early
 * return carries it.
 */
#include "FolderSampleFile.h"

#include "FileAccessHelpers.h"
#include "SampleBinSample.h"

#include <limits>

namespace
{
bool isCompressedFormat (juce::AudioFormatManager& formats, const juce::String& formatName)
{
    for (auto* format : formats)
        if (format->getFormatName() == formatName)
            return format->isCompressed();
    // A format name that no registered format reports counts as compressed, so the looser per-byte
    // bound applies to it.
    return true;
}

// True when the file's bytes can hold the audio that the reader's header claims.
bool claimFitsTheFile (juce::AudioFormatManager& formats, const juce::AudioFormatReader& reader, juce::int64 fileBytes)
{
    const auto values = reader.lengthInSamples * (juce::int64) reader.numChannels;
    if (isCompressedFormat (formats, reader.getFormatName()))
        return values <= fileBytes * FolderSampleFile::maxValuesPerCompressedByte;

    // For example, 1,000,000 stereo 16-bit frames need 4,000,000 bytes, and depths under 8 bits
    // count one byte per value.
    const auto bytesPerValue = juce::jmax<juce::int64> (1, (juce::int64) reader.bitsPerSample / 8);
    return values * bytesPerValue <= fileBytes;
}
}  // namespace

std::unique_ptr<juce::AudioFormatReader> FolderSampleFile::open (juce::AudioFormatManager& formats, const juce::File& file,
                                                                 Problem& problem)
{
    problem = Problem::unreadable;
    if (! FileAccessHelpers::isRegularFile (file))
        return nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->lengthInSamples < 0 || reader->lengthInSamples > std::numeric_limits<int>::max()
        || reader->numChannels > (unsigned int) SampleBinSample::maxChannels)
        return nullptr;

    if (! claimFitsTheFile (formats, *reader, file.getSize()))
    {
        problem = Problem::claimsTooMuch;
        return nullptr;
    }
    problem = Problem::none;
    return reader;
}

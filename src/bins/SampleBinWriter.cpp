#include "SampleBinWriter.h"

#include "FileAccessHelpers.h"
#include "SampleBin.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace
{
constexpr int framesPerBlock = 8192;
constexpr juce::int64 largestDataPosition = std::numeric_limits<juce::int32>::max();

void writeText (juce::OutputStream& out, const juce::String& text)
{
    auto utf8 = text.toRawUTF8();
    auto size = (int) text.getNumBytesAsUTF8();
    out.writeInt (size);
    out.write (utf8, (size_t) size);
}

void writeImageBlock (juce::OutputStream& out, const juce::MemoryBlock& bytes)
{
    out.writeInt ((int) bytes.getSize());
    out.write (bytes.getData(), bytes.getSize());
}

// The images of the folder by name. Files are taken in path order, so that when two files give one
// name the later path wins, the same on every run.
std::map<juce::String, juce::MemoryBlock> loadImageFiles (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> images;
    auto imagesFolder = folder.getChildFile ("images");
    if (! imagesFolder.isDirectory())
        return images;

    auto files = imagesFolder.findChildFiles (juce::File::findFiles, true, "*.png", juce::File::FollowSymlinks::no);
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) { return a.getFullPathName() < b.getFullPathName(); });
    for (auto& file : files)
    {
        if (! FileAccessHelpers::isRegularFile (file))
            continue;
        auto fileName = file.getFileName();
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        images[fileName.substring (0, fileName.indexOf (".png"))] = bytes;
    }
    return images;
}

// Stores one value at the given depth, big-endian: integers for 8, 16 and 24 bits, a float for 32.
void storeValue (char* destination, int bits, int value, bool isFloat)
{
    if (bits == 32)
    {
        auto asFloat = isFloat ? juce::readUnaligned<float> (&value) : (float) ((double) value / 2147483648.0);
        juce::uint32 pattern;
        memcpy (&pattern, &asFloat, sizeof (pattern));
        for (int byte = 0; byte < 4; ++byte)
            destination[byte] = (char) (pattern >> (24 - 8 * byte));
        return;
    }

    juce::int32 integer;
    if (isFloat)
    {
        const auto scale = (double) (1 << (bits - 1));
        auto scaled = std::round ((double) juce::readUnaligned<float> (&value) * scale);
        integer = (juce::int32) juce::jlimit (-scale, scale - 1.0, std::isnan (scaled) ? 0.0 : scaled);
    }
    else
    {
        integer = value >> (32 - bits);
    }
    for (int byte = 0; byte < bits / 8; ++byte)
        destination[byte] = (char) (integer >> (bits - 8 * (byte + 1)));
}

// The position of the first frame in a plain AIFF file of integer samples: after the "SSND" chunk's
// offset and block size fields plus the offset. -1 for anything else (AIFF-C, WAV, FLAC, ...).
juce::int64 aiffFramesStart (juce::InputStream& in)
{
    char id[4];
    if (in.read (id, 4) != 4 || memcmp (id, "FORM", 4) != 0 || in.readIntBigEndian() <= 0 || in.read (id, 4) != 4
        || memcmp (id, "AIFF", 4) != 0)
        return -1;
    while (! in.isExhausted())
    {
        if (in.read (id, 4) != 4)
            return -1;
        const auto size = (juce::uint32) in.readIntBigEndian();
        const auto chunkData = in.getPosition();
        if (memcmp (id, "SSND", 4) == 0)
            return chunkData + 8 + (juce::uint32) in.readIntBigEndian();
        if (! in.setPosition (chunkData + size + (size & 1)))
            return -1;
    }
    return -1;
}

// A plain AIFF file of integers already holds the bin's big-endian interleaved frames: its bytes are
// copied without decoding. False when the file is not such a file, before anything was written.
bool copyAiffFrames (const SampleBinSample& sample, juce::OutputStream& out, bool& copied)
{
    copied = false;
    if (sample.getBitsPerSample() == 32)
        return true;
    juce::FileInputStream in (juce::File (sample.getFilePath()));
    const auto start = in.openedOk() ? aiffFramesStart (in) : -1;
    const auto bytes = sample.getSizeInBytes();
    if (start < 0 || start + bytes > in.getTotalLength() || ! in.setPosition (start))
        return true;
    copied = true;
    return out.writeFromInputStream (in, bytes) == bytes;
}

// Writes a sample's frames at its depth: copied from a plain AIFF file, else decoded.
bool writeSampleData (SampleBin& bin, const SampleBinSample& sample, juce::OutputStream& out, ErrorInfo& errors)
{
    bool copied = false;
    if (! copyAiffFrames (sample, out, copied))
    {
        errors.addUncoded ("Could not write the data of sample " + sample.getName());
        return false;
    }
    if (copied)
        return true;

    std::unique_ptr<juce::AudioFormatReader> reader (bin.getFormatManager().createReaderFor (juce::File (sample.getFilePath())));
    if (reader == nullptr)
    {
        errors.addUncoded ("Could not decode sample " + sample.getName());
        return false;
    }

    const int channels = sample.getNumChannels();
    const int bits = sample.getBitsPerSample();
    juce::HeapBlock<int> values ((size_t) channels * framesPerBlock);
    std::vector<int*> channelPointers;
    for (int channel = 0; channel < channels; ++channel)
        channelPointers.push_back (values.get() + channel * framesPerBlock);
    juce::HeapBlock<char> encoded ((size_t) channels * framesPerBlock * (size_t) (bits / 8));

    for (juce::int64 start = 0; start < sample.getLengthInSamples(); start += framesPerBlock)
    {
        auto frames = (int) juce::jmin ((juce::int64) framesPerBlock, sample.getLengthInSamples() - start);
        reader->read (channelPointers.data(), channels, start, frames, false);
        auto* destination = encoded.get();
        for (int frame = 0; frame < frames; ++frame)
            for (int channel = 0; channel < channels; ++channel, destination += bits / 8)
                storeValue (destination, bits, channelPointers[(size_t) channel][frame], reader->usesFloatingPointData);
        if (! out.write (encoded.get(), (size_t) (destination - encoded.get())))
        {
            errors.addUncoded ("Could not write the data of sample " + sample.getName());
            return false;
        }
    }
    return true;
}

// The folder's samples in name order; false, with a message, when the folder cannot be packed.
bool collectSamples (const SampleBin& bin, std::vector<const SampleBinSample*>& samples, ErrorInfo& errors)
{
    for (auto& sample : bin.getSamples())
        samples.push_back (sample.get());
    std::stable_sort (samples.begin(), samples.end(), [] (auto* a, auto* b) { return a->getName() < b->getName(); });

    for (size_t i = 0; i < samples.size(); ++i)
    {
        auto bits = samples[i]->getBitsPerSample();
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
            errors.addUncoded ("Sample " + samples[i]->getName() + " has " + juce::String (bits)
                               + " bits per sample; a bin stores 8, 16, 24 or 32.");
        if (i > 0 && samples[i]->getName() == samples[i - 1]->getName())
            errors.addUncoded ("Two sample files are named " + samples[i]->getName() + "; a bin needs unique sample names.");
    }
    return ! errors.error;
}

bool writeBin (SampleBin& bin, const juce::File& folder, const std::vector<const SampleBinSample*>& samples,
               juce::FileOutputStream& out, ErrorInfo& errors)
{
    out.write (SampleBin::magic, 5);
    out.write (SampleBin::version_4_0_0, 5);

    writeText (out, "[META]");
    writeText (out, bin.getMetaText());
    writeText (out, "[KEY]");
    writeText (out, {});

    juce::MemoryBlock icon;
    folder.getChildFile ("icon.png").loadFileAsData (icon);
    writeText (out, "[ICON]");
    writeImageBlock (out, icon);

    auto images = loadImageFiles (folder);
    writeText (out, "[IMAGES]");
    out.writeInt ((int) images.size());
    for (auto& [name, bytes] : images)
    {
        writeText (out, name);
        writeImageBlock (out, bytes);
    }

    writeText (out, "[SETUP]");
    writeText (out, bin.getSetupText());
    writeText (out, "[UI]");
    writeText (out, bin.getUIText());

    writeText (out, "[SAMPLES]");
    out.writeInt ((int) samples.size());
    juce::int64 headersEnd = out.getPosition();
    for (auto* sample : samples)
        headersEnd += 4 + (juce::int64) sample->getName().getNumBytesAsUTF8() + 20;

    juce::int64 offset = 0;
    for (auto* sample : samples)
    {
        if (headersEnd + offset > largestDataPosition)
        {
            errors.addUncoded ("Sample " + sample->getName() + " would start beyond the 2147483647-byte limit of a bin.");
            return false;
        }
        writeText (out, sample->getName());
        out.writeInt (sample->getSampleRate());
        out.writeInt (sample->getNumChannels());
        out.writeInt (sample->getBitsPerSample());
        out.writeInt (sample->getLengthInSamples());
        out.writeInt ((int) offset);
        offset += sample->getSizeInBytes();
    }

    for (auto* sample : samples)
        if (! writeSampleData (bin, *sample, out, errors))
            return false;

    out.flush();
    if (out.getStatus().failed())
    {
        errors.addUncoded ("Could not write the bin: " + out.getStatus().getErrorMessage());
        return false;
    }
    return true;
}
}  // namespace

bool SampleBinWriter::packFolder (const juce::File& folder, const juce::File& target, ErrorInfo& errors)
{
    const auto errorsBefore = errors.messages.size();
    auto failed = [&] { return errors.messages.size() > errorsBefore; };

    SampleBin libraryView;
    Instrument instrument;
    libraryView.readLibraryMetaData (folder.getFullPathName(), instrument, true, errors);
    SampleBin bin;
    bin.read (folder.getFullPathName(), true, errors);

    std::vector<const SampleBinSample*> samples;
    if (! failed())
        collectSamples (bin, samples, errors);
    if (failed())
        return false;

    juce::TemporaryFile temporary (target);
    bool written = false;
    if (auto out = temporary.getFile().createOutputStream())
        written = writeBin (bin, folder, samples, *out, errors);
    else
        errors.addUncoded ("Could not create " + temporary.getFile().getFullPathName());

    if (written && ! temporary.overwriteTargetFileWithTemporary())
    {
        errors.addUncoded ("Could not write " + target.getFullPathName());
        written = false;
    }
    return written;
}

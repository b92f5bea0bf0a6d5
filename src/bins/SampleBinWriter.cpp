/*
 * Packs a bin folder, or a ready Content, into one binary file. The folder is read and checked,
 * then its texts, icon, images and samples, sorted by name, are gathered into a Content whose
 * samples each carry a callback that writes their frames. pack checks names and depths, then
 * writes the magic, the version, tagged sections, sample headers and finally the frames into a
 * temporary file. That file replaces the target only once its size on disk matches what was
 * written. Folder samples copy the frame bytes of plain integer AIFF files directly and otherwise
 * decode through a JUCE reader.
 */
#include "SampleBinWriter.h"

#include "FileAccessHelpers.h"
#include "SampleBin.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace
{
// Frames decoded per read in writeFrames; a stereo 24-bit block encodes to 2 × 8192 × 3 = 49152
// bytes.
constexpr int framesPerBlock = 8192;
// A sample's first byte, as an absolute file position, must fit a signed 32-bit int.
constexpr juce::int64 largestDataPosition = std::numeric_limits<juce::int32>::max();

// A 32-bit byte count from JUCE's writeInt (little-endian), then the UTF-8 bytes without a
// terminator; an empty string writes only a zero count.
void writeText (juce::OutputStream& out, const juce::String& text)
{
    auto utf8 = text.toRawUTF8();
    auto size = (int) text.getNumBytesAsUTF8();
    out.writeInt (size);
    out.write (utf8, (size_t) size);
}

// The same framing for raw bytes: the size, then the bytes; an empty block writes just a zero
// size.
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

    // The search is recursive and does not follow symlinks, so PNGs in subfolders are found too,
    // keyed only by their file name.
    auto files = imagesFolder.findChildFiles (juce::File::findFiles, true, "*.png", juce::File::FollowSymlinks::no);
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) { return a.getFullPathName() < b.getFullPathName(); });
    for (auto& file : files)
    {
        if (! FileAccessHelpers::isRegularFile (file))
            continue;
        auto fileName = file.getFileName();
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        // The key is the file name up to the first ".png": "logo.png" gives "logo".
        images[fileName.substring (0, fileName.indexOf (".png"))] = bytes;
    }
    return images;
}

// Stores one value at the given depth, big-endian: integers for 8, 16 and 24 bits, a float for 32.
void storeValue (char* destination, int bits, int value, bool isFloat)
{
    // A float source is bit-copied out of the int; an integer source maps full scale to ±1.0 by
    // dividing by 2^31, so 0x40000000 becomes 0.5. The float's bit pattern is then written most
    // significant byte first.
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
        // Scales by 2^(bits-1), rounds, clamps to the signed range and maps NaN to 0: at 16 bits,
        // 0.5 becomes 16384 and 1.0 clamps to 32767.
        const auto scale = (double) (1 << (bits - 1));
        auto scaled = std::round ((double) juce::readUnaligned<float> (&value) * scale);
        integer = (juce::int32) juce::jlimit (-scale, scale - 1.0, std::isnan (scaled) ? 0.0 : scaled);
    }
    else
    {
        // Decoded integers are left-justified in 32 bits, so shifting keeps the top bits: at 16
        // bits, 0x12345678 becomes 0x1234.
        integer = value >> (32 - bits);
    }
    // Writes the low bits/8 bytes, most significant first; at 8 bits this is one signed byte.
    for (int byte = 0; byte < bits / 8; ++byte)
        destination[byte] = (char) (integer >> (bits - 8 * (byte + 1)));
}

// Interleaves a block of decoded frames at the depth, big-endian. Integers of 16 and 24 bits, by far
// the most common, go through JUCE's block converters (the same truncation as storeValue); the rest
// value by value.
void encodeFrames (const int* const* channels, int numChannels, int frames, int bits, bool isFloat, char* destination)
{
    using Source = juce::AudioData::Format<juce::AudioData::Int32, juce::AudioData::NativeEndian>;
    // Views the per-channel int arrays as non-interleaved native 32-bit integers for JUCE's
    // converters.
    const juce::AudioData::NonInterleavedSource<Source> source { reinterpret_cast<const juce::uint32* const*> (channels), numChannels };
    if (! isFloat && bits == 16)
    {
        using Destination = juce::AudioData::Format<juce::AudioData::Int16, juce::AudioData::BigEndian>;
        juce::AudioData::interleaveSamples (source, juce::AudioData::InterleavedDest<Destination> { reinterpret_cast<juce::uint16*> (destination), numChannels }, frames);
        return;
    }
    if (! isFloat && bits == 24)
    {
        using Destination = juce::AudioData::Format<juce::AudioData::Int24, juce::AudioData::BigEndian>;
        juce::AudioData::interleaveSamples (source, juce::AudioData::InterleavedDest<Destination> { destination, numChannels }, frames);
        return;
    }
    // Path for 8 bits, 32 bits and any float source: frame by frame, channels interleaved, bits/8
    // bytes per value.
    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < numChannels; ++channel, destination += bits / 8)
            storeValue (destination, bits, channels[channel][frame], isFloat);
}

// The position of the first frame in a plain AIFF file of integer samples: after the "SSND" chunk's
// offset and block size fields plus the offset. -1 for anything else (AIFF-C, WAV, FLAC, ...).
juce::int64 aiffFramesStart (juce::InputStream& in)
{
    char id[4];
    // Needs a FORM header with a positive size and the form type AIFF; an AIFF-C file has another
    // form type and gives -1.
    if (in.read (id, 4) != 4 || memcmp (id, "FORM", 4) != 0 || in.readIntBigEndian() <= 0 || in.read (id, 4) != 4
        || memcmp (id, "AIFF", 4) != 0)
        return -1;
    while (! in.isExhausted())
    {
        if (in.read (id, 4) != 4)
            return -1;
        // The size is read as unsigned, so it adds to the position as a non-negative amount.
        const auto size = (juce::uint32) in.readIntBigEndian();
        const auto chunkData = in.getPosition();
        if (memcmp (id, "SSND", 4) == 0)
            return chunkData + 8 + (juce::uint32) in.readIntBigEndian();
        // Chunks are padded to an even length, so an odd size skips one more byte.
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
    // A 32-bit sample is stored as floats in a bin, while AIFF holds 32-bit integers, so it is
    // decoded. Returning true with copied false means "decode instead".
    if (sample.getBitsPerSample() == 32)
        return true;
    juce::FileInputStream in (juce::File (sample.getFilePath()));
    const auto start = in.openedOk() ? aiffFramesStart (in) : -1;
    const auto bytes = sample.getSizeInBytes();
    // Both bounds are checked before any byte goes out, so falling back to decoding starts from
    // the same output position.
    if (start < 0 || start + bytes > in.getTotalLength() || ! in.setPosition (start))
        return true;
    copied = true;
    // Once copying has begun, a short copy is a failure, not a fallback, because bytes are already
    // in the output.
    return out.writeFromInputStream (in, bytes) == bytes;
}

// Writes a folder sample's frames at its depth: copied from a plain AIFF file, else decoded.
bool writeFolderSampleData (juce::AudioFormatManager& formats, const SampleBinSample& sample, juce::OutputStream& out)
{
    bool copied = false;
    if (! copyAiffFrames (sample, out, copied))
        return false;
    if (copied)
        return true;
    // No reader for the file (an unknown format, an unreadable file) fails the sample.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (sample.getFilePath())));
    return reader != nullptr
           && SampleBinWriter::writeFrames (*reader, 0, sample.getLengthInSamples(), sample.getBitsPerSample(), out);
}

// The folder's samples in name order.
std::vector<const SampleBinSample*> samplesByName (const SampleBin& bin)
{
    std::vector<const SampleBinSample*> samples;
    for (auto& sample : bin.getSamples())
        samples.push_back (sample.get());
    // stable_sort keeps read order between equal names, although checkSamples then rejects such
    // duplicates.
    std::stable_sort (samples.begin(), samples.end(), [] (auto* a, auto* b) { return a->getName() < b->getName(); });
    return samples;
}

// Depths a bin stores, and names unique, so that every sample can be found by its name.
bool checkSamples (const std::vector<SampleBinWriter::Sample>& samples, ErrorInfo& errors)
{
    // Reports every problem rather than the first. The result compares message counts, so messages
    // already in errors do not count.
    const auto errorsBefore = errors.messages.size();
    std::set<juce::String> names;
    for (auto& sample : samples)
    {
        if (sample.bitsPerSample != 8 && sample.bitsPerSample != 16 && sample.bitsPerSample != 24 && sample.bitsPerSample != 32)
            errors.addUncoded ("Sample " + sample.name + " has " + juce::String (sample.bitsPerSample)
                               + " bits per sample; a bin stores 8, 16, 24 or 32.");
        if (! names.insert (sample.name).second)
            errors.addUncoded ("Two sample files are named " + sample.name + "; a bin needs unique sample names.");
    }
    return errors.messages.size() == errorsBefore;
}

juce::int64 sizeInBytes (const SampleBinWriter::Sample& sample)
{
    // 1000 frames × 2 channels × 3 bytes at 24 bits gives 6000 bytes. It is computed in 64 bits
    // because numFrames is int64.
    return sample.numFrames * sample.numChannels * (sample.bitsPerSample / 8);
}

bool writeBin (const SampleBinWriter::Content& content, juce::FileOutputStream& out, ErrorInfo& errors)
{
    out.write (SampleBin::magic, 5);
    out.write (SampleBin::version_4_0_0, 5);

    writeText (out, "[META]");
    writeText (out, content.meta);
    writeText (out, "[KEY]");
    // The KEY section is always written with empty text.
    writeText (out, {});

    writeText (out, "[ICON]");
    writeImageBlock (out, content.icon);

    writeText (out, "[IMAGES]");
    out.writeInt ((int) content.images.size());
    for (auto& [name, bytes] : content.images)
    {
        writeText (out, name);
        writeImageBlock (out, bytes);
    }

    writeText (out, "[SETUP]");
    writeText (out, content.setup);
    writeText (out, "[UI]");
    writeText (out, content.ui);

    writeText (out, "[SAMPLES]");
    out.writeInt ((int) content.samples.size());
    // Computes where the headers end before writing them, so each sample's start can be checked
    // first. Each header is a name length (4 bytes), the name, and five 4-byte ints (20 bytes): a
    // sample named "kick" adds 28.
    juce::int64 headersEnd = out.getPosition();
    for (auto& sample : content.samples)
        headersEnd += 4 + (juce::int64) sample.name.getNumBytesAsUTF8() + 20;

    juce::int64 offset = 0;
    for (auto& sample : content.samples)
    {
        // The check uses the absolute position, while the header stores the offset counted from
        // the end of the headers.
        if (headersEnd + offset > largestDataPosition)
        {
            errors.addUncoded ("Sample " + sample.name + " would start beyond the 2147483647-byte limit of a bin.");
            return false;
        }
        writeText (out, sample.name);
        out.writeInt (sample.sampleRate);
        out.writeInt (sample.numChannels);
        out.writeInt (sample.bitsPerSample);
        out.writeInt ((int) sample.numFrames);
        out.writeInt ((int) offset);
        offset += sizeInBytes (sample);
    }

    for (auto& sample : content.samples)
    {
        const auto before = out.getPosition();
        // Each callback must write exactly the size its header claims; a different count would
        // shift every later sample's data away from its stored offset.
        if (! sample.writeFrames (out) || out.getPosition() - before != sizeInBytes (sample))
        {
            errors.addUncoded ("Could not write the data of sample " + sample.name);
            return false;
        }
    }

    // The stream's status also catches write errors that the calls above did not return.
    if (out.getStatus().failed())
    {
        errors.addUncoded ("Could not write the bin: " + out.getStatus().getErrorMessage());
        return false;
    }
    return true;
}

// Writes the bin and closes the file. Closing writes the last buffered bytes without forcing them to
// disk (as writing a folder does); the file's size then shows that every byte arrived.
bool writeAndClose (const SampleBinWriter::Content& content, const juce::File& file, ErrorInfo& errors)
{
    auto out = file.createOutputStream();
    if (out == nullptr)
    {
        errors.addUncoded ("Could not create " + file.getFullPathName());
        return false;
    }
    if (! writeBin (content, *out, errors))
        return false;
    // The position counts the bytes handed to the stream. reset flushes and closes it, and a
    // smaller size on disk then shows that bytes were lost, for example on a full disk.
    const auto size = out->getPosition();
    out.reset();
    if (file.getSize() == size)
        return true;
    errors.addUncoded ("Could not write the bin: " + file.getFullPathName() + " is incomplete");
    return false;
}
}  // namespace

bool SampleBinWriter::packFolder (const juce::File& folder, const juce::File& target, ErrorInfo& errors)
{
    const auto errorsBefore = errors.messages.size();
    // Only messages added during this call count as failure.
    auto failed = [&] { return errors.messages.size() > errorsBefore; };

    SampleBin libraryView;
    Instrument instrument;
    // The folder is read twice: once for its library metadata, into an Instrument that is then
    // dropped, and once as a bin. An error from either stops packing.
    libraryView.readLibraryMetaData (folder.getFullPathName(), instrument, true, errors);
    SampleBin bin;
    bin.read (folder.getFullPathName(), true, errors);

    if (failed())
        return false;

    Content content;
    content.meta = bin.getMetaText();
    content.setup = bin.getSetupText();
    content.ui = bin.getUIText();
    folder.getChildFile ("icon.png").loadFileAsData (content.icon);
    content.images = loadImageFiles (folder);
    for (auto* sample : samplesByName (bin))
        content.samples.push_back ({ sample->getName(), sample->getSampleRate(), sample->getNumChannels(), sample->getBitsPerSample(),
                                     sample->getLengthInSamples(),
                                     [&bin, sample] (juce::OutputStream& out) { return writeFolderSampleData (bin.getFormatManager(), *sample, out); } });
    return pack (content, target, errors);
}

bool SampleBinWriter::pack (const Content& content, const juce::File& target, ErrorInfo& errors)
{
    if (! checkSamples (content.samples, errors))
        return false;
    // TemporaryFile picks a name beside the target; if the temporary never replaces the target,
    // its destructor deletes it.
    juce::TemporaryFile temporary (target);
    bool written = writeAndClose (content, temporary.getFile(), errors);

    if (written && ! temporary.overwriteTargetFileWithTemporary())
    {
        errors.addUncoded ("Could not write " + target.getFullPathName());
        written = false;
    }
    return written;
}

bool SampleBinWriter::writeFrames (juce::AudioFormatReader& reader, juce::int64 start, juce::int64 numFrames, int bits,
                                   juce::OutputStream& out)
{
    const int channels = (int) reader.numChannels;
    // One row of 8192 ints per channel, channel after channel; encoded holds the interleaved bytes
    // of one block.
    juce::HeapBlock<int> values ((size_t) channels * framesPerBlock);
    std::vector<int*> channelPointers;
    for (int channel = 0; channel < channels; ++channel)
        channelPointers.push_back (values.get() + channel * framesPerBlock);
    juce::HeapBlock<char> encoded ((size_t) channels * framesPerBlock * (size_t) (bits / 8));

    for (juce::int64 done = 0; done < numFrames; done += framesPerBlock)
    {
        auto frames = (int) juce::jmin ((juce::int64) framesPerBlock, numFrames - done);
        // For float formats the ints carry float bit patterns, which encodeFrames reinterprets
        // using usesFloatingPointData. 20000 frames read as 8192, 8192 and 3616.
        reader.read (channelPointers.data(), channels, start + done, frames, false);
        encodeFrames (channelPointers.data(), channels, frames, bits, reader.usesFloatingPointData, encoded.get());
        if (! out.write (encoded.get(), (size_t) frames * (size_t) channels * (size_t) (bits / 8)))
            return false;
    }
    return true;
}

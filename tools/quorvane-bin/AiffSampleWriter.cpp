/*
 * Wraps a sample's raw bytes in an AIFF or AIFF-C file. write first computes every chunk size from
 * the format and byte count. It then writes FORM, an FVER chunk for floats, COMM with the rate
 * from writeExtendedRate, and SSND, whose data is copied in blocks from the bin stream at the
 * sample's offset.
 */
#include "AiffSampleWriter.h"

namespace
{
constexpr int copyBlockBytes = 1 << 16;
constexpr juce::uint32 aifcVersion1 = 0xa2805140;
constexpr char floatCompressionName[] = "32-bit floating point";

void writeChunkName (juce::OutputStream& out, const char* name)
{
    out.write (name, 4);
}

// Pascal string padded to an even total length, as AIFF-C stores the compression name.
void writePascalString (juce::OutputStream& out, const char* text, int length)
{
    out.writeByte ((char) length);
    out.write (text, (size_t) length);
    // For the 21-character float name, the count byte makes 22 bytes, already even, so no pad byte
    // follows.
    if ((length + 1) % 2 != 0)
        out.writeByte (0);
}
}  // namespace

void AiffSampleWriter::writeExtendedRate (juce::OutputStream& out, int rate)
{
    // Finds the highest set bit of rate, capped at 30: for 44100 it is 15, since 44100 >> 16 is 0.
    int highestBit = 0;
    while (highestBit < 30 && (rate >> (highestBit + 1)) != 0)
        ++highestBit;
    // The exponent is biased by 16383 and the leading one is moved to bit 63, so 44100 gives
    // exponent 16398 and a mantissa of 44100 << 48.
    out.writeShortBigEndian ((short) (16383 + highestBit));
    out.writeInt64BigEndian ((juce::int64) ((juce::uint64) rate << (63 - highestBit)));
}

bool AiffSampleWriter::write (const SampleBinSample& sample, juce::InputStream& binStream, const juce::File& file,
                              juce::String& problem)
{
    const bool isFloat = sample.getBitsPerSample() == 32;
    const auto dataBytes = sample.getSizeInBytes();
    const int nameLength = (int) sizeof (floatCompressionName) - 1;
    // Compression type, count byte, name and pad come to 4 + 1 + 21 + 0 = 26 bytes, so a float
    // COMM chunk holds 44 bytes instead of 18.
    const juce::int64 compressionBytes = isFloat ? 4 + 1 + nameLength + ((nameLength + 1) % 2) : 0;
    const juce::int64 commBytes = 18 + compressionBytes;
    // Form type, FVER (12 bytes), COMM header and body, SSND header plus its offset and block-size
    // words, the data, and one pad byte for an odd size: 1001 bytes of 16-bit data give 4 + 8 + 18
    // + 16 + 1001 + 1 = 1048.
    const juce::int64 formBytes = 4 + (isFloat ? 12 : 0) + 8 + commBytes + 8 + 8 + dataBytes + (dataBytes % 2);

    auto out = file.createOutputStream();
    if (out == nullptr)
    {
        problem = "Could not create " + file.getFullPathName();
        return false;
    }

    writeChunkName (*out, "FORM");
    out->writeIntBigEndian ((int) formBytes);
    writeChunkName (*out, isFloat ? "AIFC" : "AIFF");
    if (isFloat)
    {
        writeChunkName (*out, "FVER");
        out->writeIntBigEndian (4);
        out->writeIntBigEndian ((int) aifcVersion1);
    }

    writeChunkName (*out, "COMM");
    out->writeIntBigEndian ((int) commBytes);
    out->writeShortBigEndian ((short) sample.getNumChannels());
    out->writeIntBigEndian (sample.getLengthInSamples());
    out->writeShortBigEndian ((short) sample.getBitsPerSample());
    writeExtendedRate (*out, sample.getSampleRate());
    if (isFloat)
    {
        writeChunkName (*out, "fl32");
        writePascalString (*out, floatCompressionName, nameLength);
    }

    writeChunkName (*out, "SSND");
    out->writeIntBigEndian ((int) (8 + dataBytes));
    out->writeIntBigEndian (0);  // offset
    out->writeIntBigEndian (0);  // block size

    if (! binStream.setPosition (sample.getDataOffset()))
    {
        problem = "Could not read the data of sample " + sample.getName();
        return false;
    }
    juce::HeapBlock<char> block (copyBlockBytes);
    for (auto remaining = dataBytes; remaining > 0;)
    {
        auto wanted = (int) juce::jmin ((juce::int64) copyBlockBytes, remaining);
        if (binStream.read (block.get(), wanted) != wanted || ! out->write (block.get(), (size_t) wanted))
        {
            problem = "Could not copy the data of sample " + sample.getName();
            return false;
        }
        remaining -= wanted;
    }
    if (dataBytes % 2 != 0)
        out->writeByte (0);

    // The header writes are not checked one by one; the stream status after flushing is what
    // reports any of them having failed.
    out->flush();
    if (out->getStatus().failed())
    {
        problem = "Could not write " + file.getFullPathName() + ": " + out->getStatus().getErrorMessage();
        return false;
    }
    return true;
}

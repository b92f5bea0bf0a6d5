/*
 * Test helpers that produce bins in either form. PackedBinBuilder appends fields to an in-memory
 * stream through chained calls, and the order of those calls is the byte layout of the result.
 * bytes, size and writeTo read that stream at any point. writeAiff and makeBinFolder build a
 * folder bin on disk, and runQuorvaneBin runs the built tool on such inputs and collects what it
 * printed.
 */
#pragma once

// Builders for the bins that the bins tests read: packed bins assembled byte by byte (so that tests
// can damage any field) and bin folders with small AIFF samples.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <vector>

namespace binfixtures
{
// A PNG image of the given size, filled with one colour.
inline juce::MemoryBlock makePng (int width = 2, int height = 1)
{
    // A new image is cleared to transparent first, and then every pixel is painted orange.
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// sampleHeader writes these fields in this order: name, then rate, channels, bits, frames and
// offset.
struct SampleHeader
{
    juce::String name;
    int sampleRate = 44100;
    int channels = 1;
    int bits = 16;
    int frames = 0;
    int offset = 0;
};

// Writes the little-endian structures of a packed bin.
class PackedBinBuilder
{
public:
    PackedBinBuilder& raw (const void* bytes, size_t size)
    {
        out.write (bytes, size);
        return *this;
    }
    PackedBinBuilder& raw (const juce::MemoryBlock& bytes) { return raw (bytes.getData(), bytes.getSize()); }
    PackedBinBuilder& header (const char* version = "4.0.0")
    {
        // Five marker bytes are followed directly by the version text, with no length and no
        // terminator.
        out.write ("VXBIN", 5);
        out.write (version, strlen (version));
        return *this;
    }
    PackedBinBuilder& integer (int value)
    {
        // MemoryOutputStream writes a 32-bit little-endian integer.
        out.writeInt (value);
        return *this;
    }
    PackedBinBuilder& text (const juce::String& value)
    {
        // A length prefix in bytes is followed by the UTF-8 bytes, without a terminator. For
        // example, "knob" becomes the integer 4 and then 4 bytes, 8 bytes in all.
        out.writeInt ((int) value.getNumBytesAsUTF8());
        out.write (value.toRawUTF8(), value.getNumBytesAsUTF8());
        return *this;
    }
    PackedBinBuilder& image (const juce::MemoryBlock& png)
    {
        out.writeInt ((int) png.getSize());
        return raw (png);
    }
    PackedBinBuilder& chapter (const juce::String& name, const juce::String& payload) { return text (name).text (payload); }
    PackedBinBuilder& sampleHeader (const SampleHeader& sample)
    {
        return text (sample.name).integer (sample.sampleRate).integer (sample.channels).integer (sample.bits).integer (sample.frames).integer (sample.offset);
    }

    // The chapters that come before "[SAMPLES]" in a complete bin.
    PackedBinBuilder& standardChapters()
    {
        // "[KEY]" gets an empty payload. "[ICON]" carries no text payload: its name is followed
        // directly by a size-prefixed PNG.
        chapter ("[META]", metaXml).chapter ("[KEY]", "").text ("[ICON]").image (makePng (3, 2));
        // The image chapter holds a count of 2 and then that many pairs of a name and a
        // size-prefixed PNG.
        text ("[IMAGES]").integer (2).text ("knob").image (makePng (4, 4)).text ("back").image (makePng());
        return chapter ("[SETUP]", "<Instrument/>").chapter ("[UI]", "<UI/>");
    }

    // Equals the offset at which the next written byte will land.
    juce::int64 size() const { return (juce::int64) out.getDataSize(); }
    const juce::MemoryBlock& bytes()
    {
        // Copies the stream into block, so the returned reference stays valid and unchanged until
        // the next call, even if more is written.
        block = out.getMemoryBlock();
        return block;
    }

    juce::File writeTo (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (out.getData(), out.getDataSize());
        return file;
    }

    static inline const juce::String metaXml =
        "<Meta><Manufacturer>Glimmerack</Manufacturer><Instrument>Strings</Instrument><Version>1.2</Version>"
        "<Type>Orchestral</Type><SubType>Ensemble</SubType><Properties playsPatterns=\"true\"/></Meta>";

private:
    juce::MemoryOutputStream out;
    juce::MemoryBlock block;
};

// Writes an AIFF file with the given interleaved frames (one value per channel, -1..1).
inline void writeAiff (const juce::File& file, int channels, int bits, const std::vector<float>& interleaved,
                       double rate = 44100.0)
{
    file.getParentDirectory().createDirectory();
    // A FileOutputStream on an existing file continues at its end, so without this deletion an old
    // file would be extended rather than replaced.
    file.deleteFile();
    // A trailing partial frame is dropped by the integer division.
    const int frames = (int) interleaved.size() / channels;
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel)
            buffer.setSample (channel, frame, interleaved[(size_t) (frame * channels + channel)]);

    juce::AiffAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (file.createOutputStream().release(), rate, (unsigned int) channels, bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

// A complete bin folder: documents, icon, one image and two samples.
inline juce::File makeBinFolder (const juce::File& folder, const juce::String& instrumentName = "Strings")
{
    folder.createDirectory();
    folder.getChildFile ("meta.xml").replaceWithText ("<Meta><Instrument>" + instrumentName + "</Instrument><Manufacturer>Glimmerack</Manufacturer></Meta>");
    folder.getChildFile ("setup.xml").replaceWithText ("<Instrument><Sounds/></Instrument>");
    folder.getChildFile ("ui.xml").replaceWithText ("<UI/>");
    auto png = makePng();
    folder.getChildFile ("icon.png").replaceWithData (png.getData(), png.getSize());
    folder.getChildFile ("images").createDirectory();
    folder.getChildFile ("images/knob.png").replaceWithData (png.getData(), png.getSize());
    // A stereo 24-bit sample of three frames, whose last value is the smallest 24-bit step.
    writeAiff (folder.getChildFile ("samples/cello.aif"), 2, 24, { 0.5f, -0.5f, 0.25f, -0.25f, 0.0f, 1.0f / 8388608.0f });
    // A mono 16-bit sample in a nested folder, with the other AIFF extension.
    writeAiff (folder.getChildFile ("samples/low/bass.aiff"), 1, 16, { -1.0f, 0.5f, 0.0f });
    return folder;
}

struct ToolRun
{
    // Stays -1 when the process could not be started.
    int exitCode = -1;
    juce::String output;  // standard output and standard error together
};

// Runs the quorvane-bin program that this build made.
inline ToolRun runQuorvaneBin (const juce::StringArray& arguments)
{
    juce::StringArray command ("" QUORVANE_BINARY_DIR "/tools/quorvane-bin/quorvane-bin");
    command.addArray (arguments);
    juce::ChildProcess process;
    ToolRun run;
    if (! process.start (command))
        return run;
    // Reads until the process closes its output, then waits up to 30 seconds for it to exit before
    // taking the exit code.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    run.exitCode = (int) process.getExitCode();
    return run;
}
}  // namespace binfixtures

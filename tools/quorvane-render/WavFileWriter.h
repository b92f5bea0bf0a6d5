#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Writes a WAV file whose header other audio tools read without a complaint: 16-bit mono or stereo
// as plain PCM; 24-bit and 16-bit of more than two channels as WAVE_FORMAT_EXTENSIBLE with a channel
// mask; 32-bit floats as IEEE float with an empty extension; all but plain PCM with a "fact" chunk of
// the frame count. A file whose RIFF size would pass 4 GB becomes RF64, its sizes in the "ds64" chunk
// that the header keeps room for from the start. JUCE's own WAV writer gives float files neither the
// extension's size nor a "fact" chunk, and marks files of more than two channels, and deeper ones, as
// plain PCM.
class WavFileWriter : public juce::AudioFormatWriter
{
public:
    // Takes ownership of out, which must be able to seek back to the start to finish the header.
    // bits: 16, 24, or 32 for floats.
    WavFileWriter (juce::OutputStream* out, double sampleRate, int numChannels, int bits);
    ~WavFileWriter() override;

    bool write (const int** samples, int numSamples) override;
    bool flush() override;

    // The header of a file of numFrames frames: everything before the sample data.
    static juce::MemoryBlock header (double sampleRate, int numChannels, int bits, juce::uint64 numFrames);

private:
    bool writeHeader();

    juce::uint64 framesWritten = 0;
    juce::int64 headerStart = 0;
    juce::HeapBlock<char> interleaved;
    size_t interleavedSize = 0;
    bool failed = false;
};

#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstddef>
#include <memory>

class BinStreamReader;

// One sample of a bin: where and how its audio is stored, and, once loaded, its audio. The bin reader
// creates it on the message thread; the loading task fills data and streamReader on the loading thread
// while nothing else touches the sample; afterwards it is read-only until the bin is destroyed.
class SampleBinSample
{
public:
    // Most channels that a sample may declare. Readers and loaders size per-channel buffers from the
    // header, so a larger count in a bin is treated as damage.
    static constexpr int maxChannels = 64;

    // A sample inside a packed bin; dataOffset is the absolute file position of its first byte.
    static std::unique_ptr<SampleBinSample> packed (const juce::String& name, int sampleRate, int numChannels,
                                                    int bitsPerSample, int lengthInSamples, int dataOffset);

    // A sample file of a bin folder.
    static std::unique_ptr<SampleBinSample> file (const juce::String& name, const juce::String& filePath, int sampleRate,
                                                  int numChannels, int bitsPerSample, int lengthInSamples);

    // Any thread.
    const juce::String& getName() const { return name; }
    int getSampleRate() const { return sampleRate; }
    int getNumChannels() const { return numChannels; }
    int getBitsPerSample() const { return bitsPerSample; }
    int getLengthInSamples() const { return lengthInSamples; }
    int getDataOffset() const { return dataOffset; }
    bool isFile() const { return fromFile; }
    const juce::String& getFilePath() const { return filePath; }

    // Bytes per frame and bytes of the whole sample, computed in 64 bits.
    juce::int64 getBytesPerFrame() const { return (juce::int64) numChannels * bitsPerSample / 8; }
    juce::int64 getSizeInBytes() const { return getBytesPerFrame() * lengthInSamples; }

    // The decoded audio (or the preloaded beginning of a streamed sample); null until loaded.
    // Set on the loading thread, read by the audio thread after loading has finished.
    juce::AudioBuffer<float>* getData() const { return data.get(); }
    void setData (std::unique_ptr<juce::AudioBuffer<float>> newData) { data = std::move (newData); }

    // The reader of a streamed sample; null unless streamed. Loading thread sets it.
    BinStreamReader* getStreamReader() const { return streamReader.get(); }
    // Loading thread. The reader shared with the zones that play the sample and with streaming jobs
    // still reading it, so that freeing the sample never closes the file under a read.
    std::shared_ptr<BinStreamReader> shareStreamReader() const { return streamReader; }
    void setStreamReader (std::unique_ptr<BinStreamReader> reader);
    void setStreamReader (std::nullptr_t) { streamReader.reset(); }

    // Message or loading thread.
    bool isStreamed() const { return streamed; }
    void setStreamed (bool shouldStream) { streamed = shouldStream; }
    int getUseCount() const { return useCount; }
    void setUseCount (int count) { useCount = count; }

private:
    SampleBinSample() = default;

    std::unique_ptr<juce::AudioBuffer<float>> data;
    std::shared_ptr<BinStreamReader> streamReader;
    juce::String name;
    int useCount = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int lengthInSamples = 0;
    int dataOffset = 0;
    int numChannels = 0;
    bool fromFile = false;
    juce::String filePath;
    bool streamed = false;
};

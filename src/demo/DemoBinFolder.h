#pragma once

#include "common/ErrorInfo.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <vector>

// The content of one generated bin folder, held in memory until it is written: the three documents,
// the icon, the images and the samples. Samples are written as AIFF files (16-bit unless set otherwise),
// the way bin folders carry them, so that packing the folder gives the packed form with the same samples.
// A sample may also be a stretch of an audio file elsewhere, decoded only while the folder is written,
// so that importing a large instrument never holds all of its audio in memory.
class DemoBinFolder
{
public:
    // Any thread. The depth of the AIFF files: 16 or 24.
    void setBitsPerSample (int bits) { bitsPerSample = bits; }

    // Any thread. The documents as text, written unchanged.
    void setDocuments (const juce::String& metaXml, const juce::String& setupXml, const juce::String& uiXml);
    void setIcon (const juce::Image& image) { icon = image; }
    void addImage (const juce::String& name, const juce::Image& image) { images[name] = image; }
    // Any thread. The sample's name is the one setup.xml uses; the buffer's channels are its channels.
    void addSample (const juce::String& name, juce::AudioBuffer<float> audio, int sampleRate);

    // Any thread. A sample copied from frames [startFrame, startFrame + numFrames) of an audio file that
    // the basic formats read, at its own rate and channel count; bits 0 means the folder's depth.
    void addSampleFromFile (const juce::String& name, const juce::File& source, juce::int64 startFrame,
                            juce::int64 numFrames, int bits = 0);

    // Any thread. Writes the folder, replacing a folder of that name; false after a message when a file
    // could not be written.
    bool write (const juce::File& folder, ErrorInfo& errors) const;

    // Any thread. Writes the content straight into a packed bin (the same one that writing the folder
    // and packing it gives), without the folder; false after a message when it could not be written.
    bool pack (const juce::File& target, ErrorInfo& errors) const;

    // Any thread. A metadata document naming the instrument, with the maker's name.
    static juce::String metaDocument (const juce::String& instrumentName, const juce::String& type,
                                      const juce::String& subType, bool playsPatterns,
                                      const juce::String& manufacturer = "Glimmerack");

    // Any thread. Number of samples added so far.
    int getNumSamples() const { return (int) samples.size(); }

private:
    struct Sample
    {
        juce::String name;
        juce::AudioBuffer<float> audio;
        int sampleRate = 44100;
        juce::File source;  // when set, the audio comes from this file instead of `audio`
        juce::int64 startFrame = 0, numFrames = 0;
        int bits = 0;
    };

    static bool writeText (const juce::File& file, const juce::String& text, ErrorInfo& errors);
    static bool writePng (const juce::File& file, const juce::Image& image, ErrorInfo& errors);
    bool writeAiff (const juce::File& file, const Sample& sample, ErrorInfo& errors) const;
    bool writeAiff (std::unique_ptr<juce::OutputStream> stream, const Sample& sample, juce::AudioFormatReader* source = nullptr) const;
    std::unique_ptr<juce::AudioFormatReader> openSource (const Sample& sample, ErrorInfo& errors) const;
    int depthOf (const Sample& sample) const { return sample.bits > 0 ? sample.bits : bitsPerSample; }

    juce::String meta, setup, ui;
    juce::Image icon;
    std::map<juce::String, juce::Image> images;
    std::vector<Sample> samples;
    int bitsPerSample = 16;
};

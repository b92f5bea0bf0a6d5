/*
 * Builds a complete instrument for the streaming tests from plain shapes. writeInstrument writes
 * the meta, setup and UI documents and an icon into a work folder through DemoBinFolder, renders
 * each SampleShape to a 16-bit AIFF with writeSample, and packs the folder with SampleBinWriter
 * into the library folder. setupDocument gives every sample its own Sound and a Stroke over its
 * key and the next one, and writes both patches; only the Stream patch carries the Dfd attributes
 * from PatchShape. sampleValue is the reference signal, so a test can recompute any expected frame
 * from the sample index, channel and frame alone.
 */
#pragma once

// Writes packed bins for the streaming tests and the streaming benchmark: long samples, one per key,
// with a patch "Stream" that plays them from disk and a patch "Whole" that loads them whole. The
// samples are written block by block, so a bin of gigabytes never sits in memory.

#include "bins/SampleBinWriter.h"
#include "common/ErrorInfo.h"
#include "demo/DemoBinFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <vector>

namespace quorvane::streaming
{
// One sample. Its name is used alike for the AIFF file, the Sound, the Sample reference and the
// Stroke.
struct SampleShape
{
    juce::String name;
    int channels = 1;
    int frames = 0;
    int key = 60;  // plays the sample at its own pitch; key + 1 plays it a semitone higher
};

// These values go into the Stream patch's Dfd element, and numVoices goes into the Setup of both
// patches.
struct PatchShape
{
    int preloadFrames = 44100;
    int loadFrames = 22050;
    int loadAtFramesLeft = 11025;
    int numBuffers = 8;
    int numVoices = 8;
};

// The rate of every AIFF file written.
constexpr int sampleRate = 48000;
// Patch indices follow the order in which setupDocument writes the patches, Stream then Whole.
constexpr int streamPatch = 0;  // plays from disk
constexpr int wholePatch = 1;   // the same sounds loaded whole

// Sample `index`, channel `channel`, at `frame`: a tone whose pitch and level differ per sample and
// per channel, so that a frame read from the wrong place, channel or sample shows.
inline float sampleValue (int index, int channel, juce::int64 frame)
{
    // The rate grows with index and channel: sample 1 on channel 0 advances 0.0147 radians per
    // frame, and sample 0 on channel 1 advances 0.0181. The sum peaks at 0.75, so 16-bit output
    // never clips.
    const double rate = 0.011 + 0.0037 * index + 0.0071 * channel;
    return (float) (0.45 * std::sin ((double) frame * rate) + 0.3 * std::sin ((double) frame * rate * 0.137 + channel));
}

inline bool writeSample (const juce::File& file, int index, const SampleShape& shape)
{
    // Removes any earlier file so the writer starts from an empty stream.
    file.deleteFile();
    // Held in a unique_ptr so the stream is deleted if no writer can be made for it.
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    if (stream == nullptr)
        return false;
    juce::AiffAudioFormat aiff;
    // 16 bits per sample at sampleRate, with no metadata.
    std::unique_ptr<juce::AudioFormatWriter> writer (aiff.createWriterFor (stream.get(), sampleRate, (unsigned int) shape.channels,
                                                                           16, {}, 0));
    if (writer == nullptr)
        return false;
    // Released only once the writer exists; if createWriterFor returned null, the unique_ptr still
    // deletes the stream.
    stream.release();  // the writer owns it now

    // Writing in fixed blocks of 65536 frames per channel keeps memory per sample constant,
    // whatever its length.
    constexpr int blockFrames = 65536;
    juce::AudioBuffer<float> block (shape.channels, blockFrames);
    for (juce::int64 start = 0; start < shape.frames; start += blockFrames)
    {
        // The last block is shorter: a 100000-frame sample writes 65536 frames, then 34464.
        const int frames = (int) juce::jmin<juce::int64> (blockFrames, shape.frames - start);
        for (int channel = 0; channel < shape.channels; ++channel)
            for (int i = 0; i < frames; ++i)
                block.setSample (channel, i, sampleValue (index, channel, start + i));
        // A failed write returns false, and writeInstrument then deletes the work folder.
        if (! writer->writeFromAudioSampleBuffer (block, 0, frames))
            return false;
    }
    return true;
}

inline juce::String setupDocument (const std::vector<SampleShape>& samples, const PatchShape& patchShape)
{
    // A version 2.0 setup with one sound group, All, and one variation, Only; every stroke and
    // both patches refer to these.
    juce::XmlElement instrument ("Instrument");
    instrument.setAttribute ("version", "2.0");
    auto* sounds = instrument.createNewChildElement ("Sounds");
    auto* group = instrument.createNewChildElement ("SoundGroups")->createNewChildElement ("SoundGroup");
    group->setAttribute ("name", "All");
    group->createNewChildElement ("Variations")->createNewChildElement ("Variation")->setAttribute ("name", "Only");
    auto* strokes = group->createNewChildElement ("Strokes");

    for (const auto& shape : samples)
    {
        auto* sound = sounds->createNewChildElement ("Sound");
        sound->setAttribute ("name", shape.name);
        auto* element = sound->createNewChildElement ("SoundElement");
        element->setAttribute ("velocityRangeFrom", 0);
        element->setAttribute ("velocityRangeTo", 1);
        element->setAttribute ("gainDb", 0);
        element->setAttribute ("roundRobinType", "OFF");
        element->createNewChildElement ("Sample")->setAttribute ("name", shape.name);

        auto* stroke = strokes->createNewChildElement ("Stroke");
        stroke->setAttribute ("name", shape.name);
        // Each stroke is centred on its key and covers that key and key + 1.
        stroke->setAttribute ("centerNote", shape.key);
        stroke->setAttribute ("noteRangeFrom", shape.key);
        stroke->setAttribute ("noteRangeTo", shape.key + 1);
        auto* use = stroke->createNewChildElement ("Sound");
        use->setAttribute ("name", shape.name);
        use->setAttribute ("varRef", "Only");
        use->setAttribute ("soundSet", 0);
        use->setAttribute ("oneShot", "0");
    }

    auto* patches = instrument.createNewChildElement ("Patches");
    for (const char* name : { "Stream", "Whole" })
    {
        auto* patch = patches->createNewChildElement ("Patch");
        patch->setAttribute ("name", name);
        auto* setup = patch->createNewChildElement ("Setup");
        setup->setAttribute ("numVoices", patchShape.numVoices);
        setup->setAttribute ("gainDb", 0);
        setup->setAttribute ("veloSens", 0);
        auto* envelope = patch->createNewChildElement ("AHDSREnvelope");
        for (const char* attribute : { "offsetTime", "attackTime", "holdTime", "decayTime", "sustainDb" })
            envelope->setAttribute (attribute, 0);
        // Every envelope stage is zero except a short release of 0.01.
        envelope->setAttribute ("releaseTime", 0.01);
        // Only Stream gets a Dfd element; Whole has none, so its samples load whole.
        if (juce::String (name) == "Stream")
        {
            auto* dfd = patch->createNewChildElement ("Dfd");
            dfd->setAttribute ("dfd", "1");
            dfd->setAttribute ("numBuffers", patchShape.numBuffers);
            dfd->setAttribute ("preloadFrames", patchShape.preloadFrames);
            dfd->setAttribute ("loadFrames", patchShape.loadFrames);
            dfd->setAttribute ("loadAtFramesLeft", patchShape.loadAtFramesLeft);
        }
        auto* use = patch->createNewChildElement ("SoundGroups")->createNewChildElement ("SoundGroup");
        use->setAttribute ("name", "All");
        use->setAttribute ("variation", "Only");
    }
    return instrument.toString();
}

inline juce::String uiDocument()
{
    // One layout per patch name, in the same order as the patches.
    juce::XmlElement ui ("UI");
    ui.setAttribute ("version", "1.0");
    for (const char* name : { "Stream", "Whole" })
    {
        auto* layout = ui.createNewChildElement ("Patch");
        layout->setAttribute ("name", name);
        layout->setAttribute ("w", 320);
        layout->setAttribute ("h", 200);
    }
    return ui.toString();
}

// Writes "<name>.bin" into the library folder (through a bin folder beside it, deleted afterwards).
inline bool writeInstrument (const juce::File& libraryFolder, const juce::String& name, const std::vector<SampleShape>& samples,
                             const PatchShape& patch, ErrorInfo& errors)
{
    // The library folder is created if needed, and the work folder work_<name> sits inside it.
    libraryFolder.createDirectory();
    const auto folder = libraryFolder.getChildFile ("work_" + name);
    DemoBinFolder documents;
    documents.setDocuments (DemoBinFolder::metaDocument (name, "Test", "Streaming", false), setupDocument (samples, patch), uiDocument());
    juce::Image icon (juce::Image::ARGB, 4, 4, true);
    icon.clear (icon.getBounds(), juce::Colours::teal);
    documents.setIcon (icon);
    // Stops here if the documents and icon cannot be written.
    if (! documents.write (folder, errors))
        return false;

    const auto samplesFolder = folder.getChildFile ("samples");
    samplesFolder.createDirectory();
    // The vector position i is the index passed to sampleValue, so each sample's tone follows its
    // place in the list.
    for (size_t i = 0; i < samples.size(); ++i)
        if (! writeSample (samplesFolder.getChildFile (samples[i].name + ".aif"), (int) i, samples[i]))
        {
            errors.addUncoded ("could not write sample " + samples[i].name);
            folder.deleteRecursively();
            return false;
        }

    // The packed bin goes beside the work folder as <name>.bin, and the work folder is deleted
    // whether packing succeeded or not.
    const bool packed = SampleBinWriter::packFolder (folder, libraryFolder.getChildFile (name + ".bin"), errors);
    folder.deleteRecursively();
    return packed;
}
}  // namespace quorvane::streaming

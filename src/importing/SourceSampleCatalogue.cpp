#include "SourceSampleCatalogue.h"

#include "bins/FileAccessHelpers.h"

SourceSampleCatalogue::SourceSampleCatalogue (ImportedInstrument& target) : instrument (target)
{
    formats.registerBasicFormats();
}

const SourceSampleCatalogue::FileInfo* SourceSampleCatalogue::inspect (const juce::File& file, ErrorInfo& errors)
{
    const auto path = file.getFullPathName();
    if (auto known = infos.find (path); known != infos.end())
        return &known->second;
    if (failed.count (path) != 0)
        return nullptr;

    std::unique_ptr<juce::AudioFormatReader> reader;
    if (file.existsAsFile())
        reader = FileAccessHelpers::openAudioFile (formats, file);
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels < 1 || reader->numChannels > 2)
    {
        failed.insert (path);
        errors.addUncoded ((file.existsAsFile() ? "unreadable sample: " : "missing sample: ") + path);
        return nullptr;
    }

    FileInfo info;
    info.numFrames = reader->lengthInSamples;
    info.bitsPerSample = (int) reader->bitsPerSample;
    // Sampler loops that a WAV file carries in its "smpl" chunk; the end frame is played.
    const auto& metadata = reader->metadataValues;
    if (metadata.getValue ("NumSampleLoops", "0").getIntValue() > 0)
    {
        info.hasLoop = true;
        info.loopStart = metadata.getValue ("Loop0Start", "0").getLargeIntValue();
        info.loopEnd = metadata.getValue ("Loop0End", "0").getLargeIntValue();
    }
    return &(infos[path] = info);
}

juce::String SourceSampleCatalogue::use (const juce::File& file, juce::int64 startFrame, juce::int64 numFrames)
{
    const auto key = file.getFullPathName() + "|" + juce::String (startFrame) + "|" + juce::String (numFrames);
    if (auto known = stretches.find (key); known != stretches.end())
        return known->second;

    ImportedSample sample;
    sample.name = uniqueName (file);
    sample.source = file;
    sample.startFrame = startFrame;
    sample.numFrames = numFrames;
    sample.sourceBits = infos[file.getFullPathName()].bitsPerSample;
    instrument.samples.push_back (sample);
    return stretches[key] = sample.name;
}

juce::String SourceSampleCatalogue::uniqueName (const juce::File& file)
{
    // The bin folder names a sample by its file name up to ".aif", so that text must not occur inside.
    auto base = file.getFileNameWithoutExtension().replace (".aif", "_aif", true).trim();
    if (base.isEmpty())
        base = "sample";
    auto name = base;
    for (int suffix = 2; takenNames.count (name.toLowerCase()) != 0; ++suffix)
        name = base + "_" + juce::String (suffix);
    takenNames.insert (name.toLowerCase());
    return name;
}

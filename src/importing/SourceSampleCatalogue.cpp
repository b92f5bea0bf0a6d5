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
    readLoop (reader->metadataValues, info);
    return &(infos[path] = info);
}

void SourceSampleCatalogue::readLoop (const juce::StringPairArray& metadata, FileInfo& info)
{
    if (metadata.getValue ("MetaDataSource", {}) == "AIFF")
    {
        // An AIFF file's sustain loop names two markers; a marker stands before the frame at its
        // position, so the loop's last played frame is the one before the end marker. Loop type 0
        // means the file does not loop (its instrument chunk is there for other reasons).
        if (metadata.getValue ("Loop0Type", "0").getIntValue() == 0)
            return;
        const auto start = markerPosition (metadata, metadata.getValue ("Loop0StartIdentifier", {}));
        const auto end = markerPosition (metadata, metadata.getValue ("Loop0EndIdentifier", {}));
        if (start < 0 || end <= start)
            return;
        info.hasLoop = true;
        info.loopStart = start;
        info.loopEnd = end - 1;
        return;
    }
    // Sampler loops that a WAV file carries in its "smpl" chunk; the end frame is played.
    if (metadata.getValue ("NumSampleLoops", "0").getIntValue() > 0)
    {
        info.hasLoop = true;
        info.loopStart = metadata.getValue ("Loop0Start", "0").getLargeIntValue();
        info.loopEnd = metadata.getValue ("Loop0End", "0").getLargeIntValue();
    }
}

juce::int64 SourceSampleCatalogue::markerPosition (const juce::StringPairArray& metadata, const juce::String& identifier)
{
    const int numMarkers = metadata.getValue ("NumCuePoints", "0").getIntValue();
    for (int i = 0; identifier.isNotEmpty() && i < numMarkers; ++i)
        if (metadata.getValue ("Cue" + juce::String (i) + "Identifier", {}) == identifier)
            return metadata.getValue ("Cue" + juce::String (i) + "Offset", "-1").getLargeIntValue();
    return -1;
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

#include "DemoBinFolder.h"

#include "bins/FileAccessHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

void DemoBinFolder::setDocuments (const juce::String& metaXml, const juce::String& setupXml, const juce::String& uiXml)
{
    meta = metaXml;
    setup = setupXml;
    ui = uiXml;
}

void DemoBinFolder::addSample (const juce::String& name, juce::AudioBuffer<float> audio, int sampleRate)
{
    Sample sample;
    sample.name = name;
    sample.audio = std::move (audio);
    sample.sampleRate = sampleRate;
    samples.push_back (std::move (sample));
}

void DemoBinFolder::addSampleFromFile (const juce::String& name, const juce::File& source, juce::int64 startFrame,
                                       juce::int64 numFrames, int bits)
{
    Sample sample;
    sample.name = name;
    sample.source = source;
    sample.startFrame = startFrame;
    sample.numFrames = numFrames;
    sample.bits = bits;
    samples.push_back (std::move (sample));
}

bool DemoBinFolder::write (const juce::File& folder, ErrorInfo& errors) const
{
    if (folder.exists() && ! folder.deleteRecursively())
    {
        errors.addUncoded ("Could not replace " + folder.getFullPathName());
        return false;
    }
    auto samplesFolder = folder.getChildFile ("samples");
    auto imagesFolder = folder.getChildFile ("images");
    if (samplesFolder.createDirectory().failed() || imagesFolder.createDirectory().failed())
    {
        errors.addUncoded ("Could not create " + folder.getFullPathName());
        return false;
    }

    bool written = writeText (folder.getChildFile ("meta.xml"), meta, errors)
                   && writeText (folder.getChildFile ("setup.xml"), setup, errors)
                   && writeText (folder.getChildFile ("ui.xml"), ui, errors)
                   && writePng (folder.getChildFile ("icon.png"), icon, errors);
    for (auto& [name, image] : images)
        written = written && writePng (imagesFolder.getChildFile (name + ".png"), image, errors);
    for (auto& sample : samples)
        written = written && writeAiff (samplesFolder.getChildFile (sample.name + ".aif"), sample, errors);
    return written;
}

bool DemoBinFolder::writeText (const juce::File& file, const juce::String& text, ErrorInfo& errors)
{
    if (file.replaceWithText (text, false, false, "\n"))
        return true;
    errors.addUncoded ("Could not write " + file.getFullPathName());
    return false;
}

bool DemoBinFolder::writePng (const juce::File& file, const juce::Image& image, ErrorInfo& errors)
{
    juce::MemoryOutputStream png;
    if (image.isValid() && juce::PNGImageFormat().writeImageToStream (image, png) && file.replaceWithData (png.getData(), png.getDataSize()))
        return true;
    errors.addUncoded ("Could not write " + file.getFullPathName());
    return false;
}

bool DemoBinFolder::writeAiff (const juce::File& file, const Sample& sample, ErrorInfo& errors) const
{
    std::unique_ptr<juce::AudioFormatReader> sourceReader;
    if (sample.source != juce::File())
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        sourceReader = FileAccessHelpers::openAudioFile (formats, sample.source);
        if (sourceReader == nullptr)
        {
            errors.addUncoded ("Could not read " + sample.source.getFullPathName());
            return false;
        }
    }
    const auto rate = sourceReader != nullptr ? sourceReader->sampleRate : (double) sample.sampleRate;
    const auto channels = sourceReader != nullptr ? sourceReader->numChannels : (unsigned int) sample.audio.getNumChannels();
    const int bits = sample.bits > 0 ? sample.bits : bitsPerSample;

    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (stream != nullptr)
        writer.reset (juce::AiffAudioFormat().createWriterFor (stream.get(), rate, channels, bits, {}, 0));
    if (writer != nullptr)
        stream.release();  // the writer owns it now

    const bool written = writer != nullptr
                         && (sourceReader != nullptr
                                 ? writer->writeFromAudioReader (*sourceReader, sample.startFrame, sample.numFrames)
                                 : writer->writeFromAudioSampleBuffer (sample.audio, 0, sample.audio.getNumSamples()));
    if (! written)
    {
        errors.addUncoded ("Could not write " + file.getFullPathName());
        return false;
    }
    return true;
}

juce::String DemoBinFolder::metaDocument (const juce::String& instrumentName, const juce::String& type,
                                          const juce::String& subType, bool playsPatterns,
                                          const juce::String& manufacturer)
{
    juce::XmlElement meta ("Meta");
    meta.createNewChildElement ("Manufacturer")->addTextElement (manufacturer);
    meta.createNewChildElement ("Instrument")->addTextElement (instrumentName);
    meta.createNewChildElement ("Version")->addTextElement ("1.0");
    meta.createNewChildElement ("Type")->addTextElement (type);
    meta.createNewChildElement ("SubType")->addTextElement (subType);
    meta.createNewChildElement ("Properties")->setAttribute ("playsPatterns", playsPatterns ? "true" : "false");
    return meta.toString();
}

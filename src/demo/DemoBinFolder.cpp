#include "DemoBinFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

void DemoBinFolder::setDocuments (const juce::String& metaXml, const juce::String& setupXml, const juce::String& uiXml)
{
    meta = metaXml;
    setup = setupXml;
    ui = uiXml;
}

void DemoBinFolder::addSample (const juce::String& name, juce::AudioBuffer<float> audio, int sampleRate)
{
    samples.push_back ({ name, std::move (audio), sampleRate });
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
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (stream != nullptr)
        writer.reset (juce::AiffAudioFormat().createWriterFor (stream.get(), sample.sampleRate,
                                                               (unsigned int) sample.audio.getNumChannels(),
                                                               bitsPerSample, {}, 0));
    if (writer != nullptr)
        stream.release();  // the writer owns it now

    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (sample.audio, 0, sample.audio.getNumSamples()))
    {
        errors.addUncoded ("Could not write " + file.getFullPathName());
        return false;
    }
    return true;
}

juce::String DemoBinFolder::metaDocument (const juce::String& instrumentName, const juce::String& type,
                                          const juce::String& subType, bool playsPatterns)
{
    juce::XmlElement meta ("Meta");
    meta.createNewChildElement ("Manufacturer")->addTextElement ("Glimmerack");
    meta.createNewChildElement ("Instrument")->addTextElement (instrumentName);
    meta.createNewChildElement ("Version")->addTextElement ("1.0");
    meta.createNewChildElement ("Type")->addTextElement (type);
    meta.createNewChildElement ("SubType")->addTextElement (subType);
    meta.createNewChildElement ("Properties")->setAttribute ("playsPatterns", playsPatterns ? "true" : "false");
    return meta.toString();
}

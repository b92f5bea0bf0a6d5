/*
 * Holds one bin's content in memory and turns it into either a folder of files (write) or a packed
 * bin built through SampleBinWriter (pack). Both paths encode samples as AIFF at the same bit
 * depth. A buffer sample is written into an in-memory AIFF and read back when packing, so the
 * packed frames equal the ones the folder's files would hold. A file sample is decoded from its
 * source only while it is being written. Every failure adds one uncoded message to the ErrorInfo,
 * and the first failure ends the operation.
 */
#include "DemoBinFolder.h"

#include "bins/FileAccessHelpers.h"
#include "bins/SampleBinWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

// Stored unchanged. write saves them with Unix line ends, and pack strips carriage returns, so
// both outputs hold the same text.
void DemoBinFolder::setDocuments (const juce::String& metaXml, const juce::String& setupXml, const juce::String& uiXml)
{
    meta = metaXml;
    setup = setupXml;
    ui = uiXml;
}

// The buffer is moved in, not copied. When the folder is written, the AIFF takes its channel count
// from this buffer and its rate from sampleRate.
void DemoBinFolder::addSample (const juce::String& name, juce::AudioBuffer<float> audio, int sampleRate)
{
    Sample sample;
    sample.name = name;
    sample.audio = std::move (audio);
    sample.sampleRate = sampleRate;
    samples.push_back (std::move (sample));
}

// Only the file and range are recorded here. The source is opened later, by write or pack, so an
// unreadable file shows up as an error at that point.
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
    // The old folder is removed first so that no file from an earlier build stays beside the new
    // ones. A folder that cannot be removed ends the write before anything new is written.
    if (folder.exists() && ! folder.deleteRecursively())
    {
        errors.addUncoded ("Could not replace " + folder.getFullPathName());
        return false;
    }
    auto samplesFolder = folder.getChildFile ("samples");
    auto imagesFolder = folder.getChildFile ("images");
    // createDirectory also creates the parent folder, which the deletion above removed.
    if (samplesFolder.createDirectory().failed() || imagesFolder.createDirectory().failed())
    {
        errors.addUncoded ("Could not create " + folder.getFullPathName());
        return false;
    }

    // The && chain stops at the first failure, so errors holds a single message, for the file that
    // failed. The loops below carry the same flag, so nothing after that file is attempted.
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
    // An invalid image fails before any encoding and gives the same message as a file that could
    // not be written.
    if (image.isValid() && juce::PNGImageFormat().writeImageToStream (image, png) && file.replaceWithData (png.getData(), png.getDataSize()))
        return true;
    errors.addUncoded ("Could not write " + file.getFullPathName());
    return false;
}

bool DemoBinFolder::pack (const juce::File& target, ErrorInfo& errors) const
{
    // Everything except the sample frames is encoded here, up front. The frames are supplied later
    // by the callbacks built below.
    SampleBinWriter::Content content;
    // The documents as the folder's files hold them: with Unix line ends.
    content.meta = meta.removeCharacters ("\r");
    content.setup = setup.removeCharacters ("\r");
    content.ui = ui.removeCharacters ("\r");
    juce::MemoryOutputStream iconPng;
    // A missing icon fails the pack, just as it fails write.
    if (! icon.isValid() || ! juce::PNGImageFormat().writeImageToStream (icon, iconPng))
    {
        errors.addUncoded ("Could not encode the icon");
        return false;
    }
    content.icon = iconPng.getMemoryBlock();
    for (auto& [name, image] : images)
    {
        juce::MemoryOutputStream png;
        if (! image.isValid() || ! juce::PNGImageFormat().writeImageToStream (image, png))
        {
            errors.addUncoded ("Could not encode the image " + name);
            return false;
        }
        content.images[name] = png.getMemoryBlock();
    }

    // Samples in name order, as packing a folder stores them; each source is opened once for its header
    // and again while its frames are written, so that only one file is open at a time.
    std::vector<const Sample*> byName;
    for (auto& sample : samples)
        byName.push_back (&sample);
    // stable_sort keeps samples that share a name in the order they were added.
    std::stable_sort (byName.begin(), byName.end(), [] (auto* a, auto* b) { return a->name < b->name; });
    for (auto* sample : byName)
    {
        auto reader = openSource (*sample, errors);
        if (reader == nullptr)
            return false;
        // For a file source the requested range length is stored. For a buffer, the in-memory AIFF
        // holds exactly the buffer, so the reader's length is used.
        const auto numFrames = sample->source != juce::File() ? sample->numFrames : reader->lengthInSamples;
        // The callback captures this and a pointer into samples. It is therefore usable only while
        // this folder exists and no sample is added to it.
        content.samples.push_back ({ sample->name, (int) reader->sampleRate, (int) reader->numChannels, depthOf (*sample), numFrames,
                                     [this, sample, numFrames] (juce::OutputStream& out) {
                                         ErrorInfo ignored;  // the file opened a moment ago; a failure here is a write failure
                                         auto frames = openSource (*sample, ignored);
                                         return frames != nullptr
                                                && SampleBinWriter::writeFrames (*frames, sample->startFrame, numFrames, depthOf (*sample), out);
                                     } });
    }
    return SampleBinWriter::pack (content, target, errors);
}

// A reader of the sample's audio: its source file, or its buffer as the AIFF file the folder would hold,
// in memory, so that both forms store the same values.
std::unique_ptr<juce::AudioFormatReader> DemoBinFolder::openSource (const Sample& sample, ErrorInfo& errors) const
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    // A default File means no source was set, so the sample is a buffer.
    if (sample.source != juce::File())
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        reader = FileAccessHelpers::openAudioFile (formats, sample.source);
        if (reader == nullptr)
            errors.addUncoded ("Could not read " + sample.source.getFullPathName());
        return reader;
    }
    juce::MemoryBlock aiff;
    // The writer inside writeAiff is destroyed before that call returns, which completes the AIFF
    // in the block; only then is the reader made. The input stream keeps its own copy, because
    // aiff goes out of scope on return.
    if (writeAiff (std::make_unique<juce::MemoryOutputStream> (aiff, false), sample))
        reader.reset (juce::AiffAudioFormat().createReaderFor (new juce::MemoryInputStream (aiff, true), true));
    if (reader == nullptr)
        errors.addUncoded ("Could not hold sample " + sample.name);
    return reader;
}

bool DemoBinFolder::writeAiff (const juce::File& file, const Sample& sample, ErrorInfo& errors) const
{
    std::unique_ptr<juce::AudioFormatReader> sourceReader;
    // Only a file sample needs a reader. A buffer sample is written straight from its audio.
    if (sample.source != juce::File())
    {
        sourceReader = openSource (sample, errors);
        if (sourceReader == nullptr)
            return false;
    }
    // createOutputStream may return null; the stream overload treats a null stream as a failure.
    if (! writeAiff (file.createOutputStream(), sample, sourceReader.get()))
    {
        errors.addUncoded ("Could not write " + file.getFullPathName());
        return false;
    }
    return true;
}

bool DemoBinFolder::writeAiff (std::unique_ptr<juce::OutputStream> stream, const Sample& sample, juce::AudioFormatReader* source) const
{
    // With a source, the file's own rate and channel count are used instead of the Sample's
    // fields.
    const auto rate = source != nullptr ? source->sampleRate : (double) sample.sampleRate;
    const auto channels = source != nullptr ? source->numChannels : (unsigned int) sample.audio.getNumChannels();
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (stream != nullptr)
        writer.reset (juce::AiffAudioFormat().createWriterFor (stream.get(), rate, channels, depthOf (sample), {}, 0));
    // On this path the stream is still owned by the unique_ptr here and is deleted on return.
    if (writer == nullptr)
        return false;
    stream.release();  // the writer owns it now
    // A file source writes only its requested range; a buffer is always written whole.
    return source != nullptr ? writer->writeFromAudioReader (*source, sample.startFrame, sample.numFrames)
                             : writer->writeFromAudioSampleBuffer (sample.audio, 0, sample.audio.getNumSamples());
}

juce::String DemoBinFolder::metaDocument (const juce::String& instrumentName, const juce::String& type,
                                          const juce::String& subType, bool playsPatterns,
                                          const juce::String& manufacturer)
{
    // Version is fixed at 1.0, and the flag is written as the word true or false.
    juce::XmlElement meta ("Meta");
    meta.createNewChildElement ("Manufacturer")->addTextElement (manufacturer);
    meta.createNewChildElement ("Instrument")->addTextElement (instrumentName);
    meta.createNewChildElement ("Version")->addTextElement ("1.0");
    meta.createNewChildElement ("Type")->addTextElement (type);
    meta.createNewChildElement ("SubType")->addTextElement (subType);
    meta.createNewChildElement ("Properties")->setAttribute ("playsPatterns", playsPatterns ? "true" : "false");
    return meta.toString();
}

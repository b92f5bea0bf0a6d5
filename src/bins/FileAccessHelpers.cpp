#include "FileAccessHelpers.h"

#include "PngImageDecoder.h"

#include "definitions/XmlReading.h"

namespace
{
// Larger image files are not read: the largest image that is decoded compresses to far less.
constexpr juce::int64 maxImageFileBytes = 256 * 1024 * 1024;
} // namespace

bool FileAccessHelpers::loadTextFromFile (const juce::String& path, juce::String& text)
{
    juce::FileInputStream stream { juce::File (path) };
    if (! stream.openedOk() || stream.getTotalLength() <= 0)
        return false;
    text = stream.readEntireStreamAsString();
    return true;
}

bool FileAccessHelpers::loadImageFromFile (const juce::String& path, juce::Image& image)
{
    // Keyed like the cache's own file loads: path and modification time.
    juce::File file (path);
    const auto key = file.hashCode64() + file.getLastModificationTime().toMilliseconds();
    auto cached = juce::ImageCache::getFromHashCode (key);
    if (cached.isValid())
    {
        image = cached;
        return true;
    }

    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || file.getSize() > maxImageFileBytes || ! file.loadFileAsData (bytes))
        return false;
    auto decoded = PngImageDecoder::decode (bytes.getData(), bytes.getSize());
    if (! decoded.isValid())
        return false;
    juce::ImageCache::addImageToCache (decoded, key);
    image = decoded;
    return true;
}

FileAccessHelpers::ImageBlock FileAccessHelpers::readImage (juce::InputStream& stream, juce::Image& image)
{
    const juce::int64 size = stream.readInt();
    if (size <= 0)
        return ImageBlock::absent;
    if (size > stream.getNumBytesRemaining())
        return ImageBlock::truncated;

    juce::MemoryBlock bytes;
    if (stream.readIntoMemoryBlock (bytes, (ssize_t) size) != (size_t) size)
        return ImageBlock::truncated;

    auto decoded = PngImageDecoder::decode (bytes.getData(), bytes.getSize());
    if (! decoded.isValid())
        return ImageBlock::undecodable;
    image = decoded;
    return ImageBlock::decoded;
}

std::unique_ptr<juce::XmlElement> FileAccessHelpers::parseXml (const juce::String& text)
{
    // The instrument documents' own guarded parse: it refuses what the XML parser cannot survive
    // (deep nesting, document types with their entities, markup on which it never returns).
    return XmlReading::parseDocument (text);
}

std::unique_ptr<juce::AudioFormatReader> FileAccessHelpers::openAudioFile (juce::AudioFormatManager& formats, const juce::File& file)
{
    if (auto* reader = formats.createReaderFor (file))
        return std::unique_ptr<juce::AudioFormatReader> (reader);
    if (auto stream = file.createInputStream())
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (std::move (stream)));
    return nullptr;
}

#include "FileAccessHelpers.h"

#include "definitions/XmlReading.h"

#include <cstring>

namespace
{
constexpr juce::uint8 pngSignature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
constexpr size_t pngHeaderBytes = 24; // signature, IHDR length and name, width, height

juce::uint32 bigEndian32 (const juce::uint8* bytes)
{
    return (juce::uint32 (bytes[0]) << 24) | (juce::uint32 (bytes[1]) << 16) | (juce::uint32 (bytes[2]) << 8) | juce::uint32 (bytes[3]);
}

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
    juce::File file (path);
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return false;

    juce::uint8 header[pngHeaderBytes] = {};
    auto headerBytes = stream.read (header, (int) sizeof (header));
    if (! hasAcceptableImageSize (header, (size_t) juce::jmax (0, headerBytes)))
        return false;

    auto loaded = juce::ImageCache::getFromFile (file);
    if (! loaded.isValid())
        return false;
    image = loaded;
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

    // Bins hold PNG images; other formats are not decoded, so that only one decoder sees bin data.
    juce::PNGImageFormat png;
    juce::MemoryInputStream pngStream (bytes, false);
    if (! hasAcceptableImageSize (bytes.getData(), bytes.getSize()) || ! png.canUnderstand (pngStream))
        return ImageBlock::undecodable;

    pngStream.setPosition (0);
    auto decoded = png.decodeImage (pngStream);
    if (! decoded.isValid())
        return ImageBlock::undecodable;
    image = decoded;
    return ImageBlock::decoded;
}

bool FileAccessHelpers::hasAcceptableImageSize (const void* data, size_t size)
{
    auto bytes = static_cast<const juce::uint8*> (data);
    if (size < sizeof (pngSignature) || memcmp (bytes, pngSignature, sizeof (pngSignature)) != 0)
        return true;
    if (size < pngHeaderBytes)
        return false;

    const juce::int64 width = bigEndian32 (bytes + 16);
    const juce::int64 height = bigEndian32 (bytes + 20);
    return width <= maxImageSide && height <= maxImageSide && width * height <= maxImagePixels;
}

std::unique_ptr<juce::XmlElement> FileAccessHelpers::parseXml (const juce::String& text)
{
    // The instrument documents' own guarded parse: it refuses what the XML parser cannot survive
    // (deep nesting, document types with their entities, markup on which it never returns).
    return XmlReading::parseDocument (text);
}

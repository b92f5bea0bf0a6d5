/*
 * File and stream loading for bins: regular-file checks, whole-file text, images, XML and audio
 * readers. Images share a pixel budget. Each successful decode or cache hit subtracts width times
 * height from pixelsLeft. An image whose PNG data reports more pixels than remain is refused as
 * overBudget before it is decoded.
 */
#include "FileAccessHelpers.h"

#include "PngImageDecoder.h"

#include "definitions/XmlReading.h"

#include <sys/stat.h>

namespace
{
// Larger image files are not read: the largest image that is decoded compresses to far less.
constexpr juce::int64 maxImageFileBytes = 256 * 1024 * 1024;

// Decodes PNG bytes when their header's pixels fit what is left, and takes them from it.
FileAccessHelpers::ImageBlock decodeWithinBudget (const juce::MemoryBlock& bytes, juce::Image& image, juce::int64& pixelsLeft)
{
    // The count is taken before decoding, so an image that declares too many pixels is turned away
    // without decoding. A negative count means the data could not be read as PNG.
    const auto pixels = PngImageDecoder::pixelCount (bytes.getData(), bytes.getSize());
    if (pixels < 0)
        return FileAccessHelpers::ImageBlock::undecodable;
    if (pixels > pixelsLeft)
        return FileAccessHelpers::ImageBlock::overBudget;

    auto decoded = PngImageDecoder::decode (bytes.getData(), bytes.getSize());
    if (! decoded.isValid())
        return FileAccessHelpers::ImageBlock::undecodable;
    // The budget is charged only after a successful decode; for example, 1000 left and a 20 by 30
    // image leave 400.
    pixelsLeft -= pixels;
    image = decoded;
    return FileAccessHelpers::ImageBlock::decoded;
}
}  // namespace

bool FileAccessHelpers::isRegularFile (const juce::File& file)
{
    struct stat info = {};
    // stat follows symbolic links, so a link to a regular file passes, while directories, devices
    // and pipes are refused.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool FileAccessHelpers::loadTextFromFile (const juce::String& path, juce::String& text)
{
    if (! isRegularFile (juce::File (path)))
        return false;
    juce::FileInputStream stream { juce::File (path) };
    // An empty file counts as a failure, and text is left unchanged.
    if (! stream.openedOk() || stream.getTotalLength() <= 0)
        return false;
    text = stream.readEntireStreamAsString();
    return true;
}

FileAccessHelpers::ImageBlock FileAccessHelpers::loadImageFromFile (const juce::String& path, juce::Image& image,
                                                                    juce::int64& pixelsLeft)
{
    // Keyed like the cache's own file loads: path and modification time.
    juce::File file (path);
    // The key changes when the file's modification time changes, so a rewritten file misses the
    // cache and is decoded again.
    const auto key = file.hashCode64() + file.getLastModificationTime().toMilliseconds();
    auto cached = juce::ImageCache::getFromHashCode (key);
    if (cached.isValid())
    {
        // Cache hits are charged too, so repeated loads of one image still count against the
        // budget.
        const auto pixels = (juce::int64) cached.getWidth() * cached.getHeight();
        if (pixels > pixelsLeft)
            return ImageBlock::overBudget;
        pixelsLeft -= pixels;
        image = cached;
        return ImageBlock::decoded;
    }

    juce::MemoryBlock bytes;
    // The size check comes before loadFileAsData, so an oversized file is never read into memory.
    if (! isRegularFile (file) || file.getSize() > maxImageFileBytes || ! file.loadFileAsData (bytes))
        return ImageBlock::absent;
    juce::Image decoded;
    const auto block = decodeWithinBudget (bytes, decoded, pixelsLeft);
    if (block != ImageBlock::decoded)
        return block;
    // Only images that decoded within budget enter the cache.
    juce::ImageCache::addImageToCache (decoded, key);
    image = decoded;
    return block;
}

FileAccessHelpers::ImageBlock FileAccessHelpers::readImage (juce::InputStream& stream, juce::Image& image,
                                                            juce::int64& pixelsLeft)
{
    // A 32-bit length prefix precedes the image bytes; zero or a negative value means there is no
    // image.
    const juce::int64 size = stream.readInt();
    if (size <= 0)
        return ImageBlock::absent;
    // The length is checked against what remains before any allocation, so a damaged prefix of,
    // say, 2 GB in a short stream reports truncated without reserving memory.
    if (size > stream.getNumBytesRemaining())
        return ImageBlock::truncated;

    juce::MemoryBlock bytes;
    if (stream.readIntoMemoryBlock (bytes, (ssize_t) size) != (size_t) size)
        return ImageBlock::truncated;
    return decodeWithinBudget (bytes, image, pixelsLeft);
}

std::unique_ptr<juce::XmlElement> FileAccessHelpers::parseXml (const juce::String& text)
{
    // The instrument documents' own guarded parse: it refuses what the XML parser cannot survive
    // (deep nesting, document types with their entities, markup on which it never returns).
    return XmlReading::parseDocument (text);
}

std::unique_ptr<juce::AudioFormatReader> FileAccessHelpers::openAudioFile (juce::AudioFormatManager& formats, const juce::File& file)
{
    // The format manager's file-based reader is tried first. When no format accepts the file, a
    // plain input stream on it is offered to the formats instead.
    if (auto* reader = formats.createReaderFor (file))
        return std::unique_ptr<juce::AudioFormatReader> (reader);
    if (auto stream = file.createInputStream())
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (std::move (stream)));
    return nullptr;
}
